// Every fatal path end to end, each in the test build with its fault
// injected: the error box and its texts read from outside, no refresh while
// the box is up, and exit code -1 once it is dismissed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/windows/program_log.h"
#include "tests/windows/system_harness.h"

namespace {

using systest::Count;
using systest::Dump;
using systest::Find;
using systest::Gbk;
using systest::LogEntry;
using systest::Positions;

constexpr size_t kNone = static_cast<size_t>(-1);
// The static control of a message box that holds its text: 0xFFFF on
// Windows and under Wine alike.
constexpr int kBoxTextId = 0xFFFF;

enum class Dismiss { Enter, ClickOk };

struct FatalCase {
  const char* name;
  const wchar_t* setting;  // the fault, as an environment variable
  const wchar_t* value;
  const wchar_t* message;  // what the box names as the error
  bool timer_ticks;        // the timer runs while the box is up
  Dismiss dismiss;
};

const FatalCase kFatalCases[] = {
    // The sample block of the first refresh, inside the created event.
    {"SampleAllocation", L"MEMSTATUS_TEST_FAIL_ALLOC", L"32",
     L"\u5206\u914D 32 \u5B57\u8282\u5185\u5B58\u5931\u8D25!",  // 分配 32 字节内存失败!
     true, Dismiss::Enter},
    {"NoLibraryExportsTheFunction", L"MEMSTATUS_TEST_FAIL_LOOKUP", L"1",
     // 无法找到指定DLL库文件中的输出命令“GlobalMemoryStatus”
     L"\u65E0\u6CD5\u627E\u5230\u6307\u5B9A"
     L"DLL\u5E93\u6587\u4EF6\u4E2D\u7684\u8F93\u51FA\u547D\u4EE4\u201CGlobalMemoryStatus\u201D",
     true, Dismiss::ClickOk},
    // The canvas is made before the timer; the last label after it.
    {"CanvasCannotBeCreated", L"MEMSTATUS_TEST_FAIL_CONTROL", L"16010004",
     L"\u8F7D\u5165\u542F\u52A8\u7A97\u53E3\u5931\u8D25",  // 载入启动窗口失败
     false, Dismiss::ClickOk},
    {"LastControlCannotBeCreated", L"MEMSTATUS_TEST_FAIL_CONTROL", L"16010035",
     L"\u8F7D\u5165\u542F\u52A8\u7A97\u53E3\u5931\u8D25", false, Dismiss::Enter},
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

class FatalError : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalError, BoxShowsTheMessageNoRefreshRunsAndDismissingEndsWithMinus1) {
  const FatalCase& fault = GetParam();
  systest::ProgramLog log_file;
  systest::ChildProcess child;
  ASSERT_TRUE(child.Start(systest::TestBuildPath(),
                          {{L"MEMSTATUS_TEST_LOG", log_file.path()}, {fault.setting, fault.value}}))
      << child.error();

  HWND box = child.WaitForWindow(L"#32770", nullptr);
  ASSERT_NE(nullptr, box) << "no error box\n" << Dump(log_file.Read());
  EXPECT_EQ(Gbk(L"\u9519\u8BEF"), systest::WindowTextA(box));  // 错误
  // 运行时出错!, an empty line, 错误信息： and the message.
  EXPECT_EQ(Gbk(std::wstring(L"\u8FD0\u884C\u65F6\u51FA\u9519!\n\n\u9519\u8BEF\u4FE1\u606F\uFF1A") + fault.message),
            systest::WindowTextA(GetDlgItem(box, kBoxTextId)));
  HWND ok = GetDlgItem(box, IDOK);
  ASSERT_NE(nullptr, ok);
  EXPECT_TRUE(IsWindowVisible(ok));
  EXPECT_EQ(nullptr, GetWindow(box, GW_OWNER));
  // Every fault strikes before the window is first shown, and it never is.
  EXPECT_EQ(nullptr, child.FindWindowOfProcess(systest::kMainWindowClass, nullptr));

  // Where the timer runs, two of its ticks must reach it and be dropped
  // while the box is up; where it was never made, nothing can tick.
  const std::vector<LogEntry> log = log_file.WaitFor([&](const std::vector<LogEntry>& l) {
    const size_t at = Find(l, "fatal");
    return at != kNone && (!fault.timer_ticks || Count(l, "event-dropped", at) >= 2);
  });
  ASSERT_TRUE(child.Running()) << "the program ended before its box was dismissed";
  const size_t fatal = Find(log, "fatal");
  ASSERT_NE(kNone, fatal) << Dump(log);
  EXPECT_EQ(0u, Count(log, "refresh-begin", fatal)) << Dump(log);
  EXPECT_EQ(kNone, Find(log, "window-shown")) << Dump(log);
  if (fault.timer_ticks)
    EXPECT_GE(Count(log, "event-dropped", fatal), 2u) << "ticks should reach the timer and be dropped\n" << Dump(log);
  else
    EXPECT_EQ(0u, Count(log, "refresh-begin")) << Dump(log);

  if (std::wstring(fault.setting) == L"MEMSTATUS_TEST_FAIL_LOOKUP") {
    // Every library of the list is asked, in order, and none is kept.
    std::vector<std::string> tried;
    for (size_t i : Positions(log, "library-tried")) tried.push_back(log[i].detail);
    const std::vector<std::string> all = {"Kernel32.dll", "Gdi32.dll",  "User32.dll",
                                          "Advapi32.dll", "Mpr.dll",    "Shell32.dll"};
    EXPECT_EQ(all, tried) << Dump(log);
    EXPECT_EQ(kNone, Find(log, "bound")) << Dump(log);
  }

  if (fault.dismiss == Dismiss::Enter) {
    ASSERT_TRUE(systest::PressKey(box, VK_RETURN));
  } else {
    const RECT r = systest::WindowRectOnScreen(ok);
    ASSERT_TRUE(systest::ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  }
  DWORD exit_code = 0;
  ASSERT_TRUE(child.WaitForExit(systest::kExitTimeoutMs, &exit_code)) << "dismissing the box did not end it";
  EXPECT_EQ(0xFFFFFFFFu, exit_code);

  EXPECT_EQ(0, systest::TopLevelWindowsOf(child.pid())) << "windows of the program remain";
  const std::vector<LogEntry> final_log = log_file.Read();
  EXPECT_EQ(0u, Count(final_log, "refresh-begin", fatal)) << Dump(final_log);
}

INSTANTIATE_TEST_SUITE_P(Faults, FatalError, ::testing::ValuesIn(kFatalCases),
                         [](const ::testing::TestParamInfo<FatalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
