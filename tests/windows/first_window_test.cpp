// The first system test: the program starts, its window with the caption
// appears (on every system whose code page gives the caption's bytes back,
// whatever characters it makes of them), and Esc, sent through the real
// input path, ends it with exit code 0.
#include <gtest/gtest.h>

#include <string>

#include "tests/windows/system_harness.h"

namespace {

class FirstWindowTest : public ::testing::TestWithParam<bool> {
protected:
    std::wstring Exe() const { return GetParam() ? systest::TestBuildPath() : systest::ProductPath(); }
};

TEST_P(FirstWindowTest, CaptionAppearsAndEscEndsWithExitCode0)
{
    SYSTEST_SKIP_UNLESS_GBK_READS_BACK({systest::kCaptionGbk});
    systest::ChildProcess child;
    ASSERT_TRUE(child.Start(Exe())) << child.Error();
    HWND window = child.WaitForMainWindow();
    ASSERT_NE(nullptr, window) << "no main window from " << systest::Narrow(Exe());

    // Found by its caption through both the ANSI (GBK bytes) and the Unicode
    // API. The bytes are the program's own on every system; as characters
    // they are Vexlo内存监控显示 under code page 936, and under another code
    // page whatever that code page makes of the same bytes.
    const std::wstring caption = systest::CaptionAsThisSystemReadsIt();
    if (GetACP() == 936) {
        EXPECT_TRUE(caption == systest::kCaptionW);
    }
    EXPECT_EQ(window, FindWindowA(nullptr, systest::kCaptionGbk));
    EXPECT_EQ(window, FindWindowW(nullptr, caption.c_str()));
    EXPECT_EQ(std::string(systest::kCaptionGbk), systest::WindowTextA(window));
    EXPECT_TRUE(systest::WindowTextW(window) == caption)
        << "caption read as " << systest::Narrow(systest::WindowTextW(window));
    EXPECT_TRUE(IsWindowVisible(window));

    // A picture for the artifacts, once the window has painted.
    EXPECT_TRUE(systest::WaitForPaintsDone(window));
    systest::SaveScreenshot(systest::CurrentTestName());

    systest::CloseWithEsc(child, window);
}

INSTANTIATE_TEST_SUITE_P(Builds, FirstWindowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TestBuild" : "Product");
                         });

}  // namespace
