#include <string>

#include <gtest/gtest.h>

#include "app/error_text.h"
#include "tests/native/gbk.h"

namespace {

TEST(ErrorText, MessagesAreTheirGbkBytes)
{
    EXPECT_EQ(std::string(error_text::kBoxCaption), Gbk("错误"));
    EXPECT_EQ(std::string(error_text::kWindowLoadFailed), Gbk("载入启动窗口失败"));
    EXPECT_EQ(std::string(error_text::kAllocationFailed), Gbk("分配 %d 字节内存失败!"));
    EXPECT_EQ(std::string(error_text::kExportNotFound), Gbk("无法找到指定DLL库文件中的输出命令“%s”"));
}

TEST(ErrorText, SubstitutesTheFirstPlaceholderOnly)
{
    char buffer[128];
    SubstituteArgument(buffer, sizeof buffer, error_text::kAllocationFailed, "32");
    EXPECT_EQ(std::string(buffer), Gbk("分配 32 字节内存失败!"));
    SubstituteArgument(buffer, sizeof buffer, error_text::kExportNotFound, "GlobalMemoryStatus");
    EXPECT_EQ(std::string(buffer), Gbk("无法找到指定DLL库文件中的输出命令“GlobalMemoryStatus”"));
    SubstituteArgument(buffer, sizeof buffer, "%s and %s", "a");
    EXPECT_STREQ(buffer, "a and %s");
}

TEST(ErrorText, BoxTextOpensWithTheFixedLinesThenTheMessage)
{
    char buffer[256];
    ComposeErrorBoxText(buffer, sizeof buffer, error_text::kWindowLoadFailed);
    EXPECT_EQ(std::string(buffer), Gbk("运行时出错!\n\n错误信息：载入启动窗口失败"));
}

TEST(ErrorText, CutsToFitAndStaysTerminated)
{
    char small[8];
    EXPECT_EQ(SubstituteArgument(small, sizeof small, "abc%sdef", "123456789"), 7u);
    EXPECT_STREQ(small, "abc1234");
    EXPECT_EQ(ComposeErrorBoxText(small, sizeof small, "message"), 7u);
    EXPECT_EQ(small[7], '\0');
}

}  // namespace
