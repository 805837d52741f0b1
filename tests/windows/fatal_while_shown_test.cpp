// A fatal error that strikes while the window is up, the way it would in real
// use: a heap request fails in the middle of a refresh, here the load label's
// copy of its new caption. The box reports the request's size, no refresh
// runs behind it, and dismissing it ends the program with -1. A user who
// closes the main window while the box is up changes none of that: the box
// stays until it is dismissed, and the end is still -1, never 0.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/windows/program_log.h"
#include "tests/windows/system_harness.h"
#include "tests/windows/window_probe.h"

namespace {

using systest::Count;
using systest::Dump;
using systest::Find;
using systest::Gbk;
using systest::LogEntry;

constexpr size_t kNone = static_cast<size_t>(-1);
constexpr int kBoxTextId = 0xFFFF;  // the static control of a message box

// The first tick after the window shows asks for, in this order: the
// sample (32 bytes), the load's digits "37" (3), the text "37 %" (5) and the
// load label's copy of it (5). The fourth request is the copy.
constexpr systest::MemoryRecord kRecord = {32, 37, 536870912, 268435456, 805306368, 402653184, 2147352576, 2013265920};
const wchar_t kFailingRequest[] = L"4";
// 运行时出错!, an empty line, 错误信息： and 分配 5 字节内存失败!
const wchar_t kBoxText[] =
    L"\u8FD0\u884C\u65F6\u51FA\u9519!\n\n\u9519\u8BEF\u4FE1\u606F\uFF1A\u5206\u914D 5 \u5B57\u8282\u5185\u5B58\u5931\u8D25!";

enum class CloseFirst { No, AltF4, CloseButton };

struct CloseCase {
  const char* name;
  CloseFirst close;
};

const CloseCase kCases[] = {
    {"DismissTheBox", CloseFirst::No},
    {"AltF4ToTheWindowThenDismiss", CloseFirst::AltF4},
    {"CloseButtonThenDismiss", CloseFirst::CloseButton},
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class FatalWhileShown : public ::testing::TestWithParam<CloseCase> {};

TEST_P(FatalWhileShown, BoxReportsTheRequestNoRefreshRunsAndTheEndIsMinus1) {
  const CloseCase& c = GetParam();
  systest::ScratchFile record("record");
  systest::ProgramLog log_file;
  systest::ChildProcess child;  // last: killed before the files go
  ASSERT_TRUE(record.Write(systest::RecordFileText(kRecord)));
  ASSERT_TRUE(child.Start(systest::TestBuildPath(), {{L"MEMSTATUS_TEST_RECORD", record.path()},
                                                     {L"MEMSTATUS_TEST_LOG", log_file.path()},
                                                     {L"MEMSTATUS_TEST_FAIL_ALLOC_AFTER_SHOWN", kFailingRequest}}))
      << child.error();
  HWND window = child.WaitForMainWindow();
  ASSERT_NE(nullptr, window) << Dump(log_file.Read());

  HWND box = child.WaitForWindow(L"#32770", nullptr);
  ASSERT_NE(nullptr, box) << "no error box\n" << Dump(log_file.Read());
  EXPECT_EQ(Gbk(L"\u9519\u8BEF"), systest::WindowTextA(box));  // 错误
  EXPECT_EQ(Gbk(kBoxText), systest::WindowTextA(GetDlgItem(box, kBoxTextId)));
  EXPECT_EQ(nullptr, GetWindow(box, GW_OWNER));

  // The fault struck in the first tick's refresh, after the window showed,
  // and that refresh never ended.
  std::vector<LogEntry> log = log_file.WaitForCount("fatal", 1, systest::kStateTimeoutMs);
  const size_t fatal = Find(log, "fatal");
  const size_t shown = Find(log, "window-shown");
  ASSERT_NE(kNone, fatal) << Dump(log);
  ASSERT_NE(kNone, shown) << Dump(log);
  EXPECT_LT(shown, fatal) << Dump(log);
  EXPECT_EQ(1u, Count(log, "refresh-begin", shown, fatal)) << Dump(log);
  EXPECT_EQ(0u, Count(log, "refresh-end", shown)) << Dump(log);

  // Two ticks reach the timer while the box is up, and neither runs a
  // refresh.
  log = log_file.WaitFor([&](const std::vector<LogEntry>& l) { return Count(l, "event-dropped", fatal) >= 2; },
                         systest::kStateTimeoutMs);
  EXPECT_GE(Count(log, "event-dropped", fatal), 2u) << "no tick reached the timer\n" << Dump(log);
  EXPECT_EQ(0u, Count(log, "refresh-begin", fatal)) << Dump(log);
  ASSERT_TRUE(child.Running());

  if (c.close != CloseFirst::No) {
    if (c.close == CloseFirst::AltF4) {
      ASSERT_TRUE(systest::PressKeys(window, {VK_MENU, VK_F4}));
    } else {
      POINT button = {};
      ASSERT_TRUE(probe::FindCloseButton(window, &button)) << "no close button in the caption bar";
      ASSERT_TRUE(systest::BringToForeground(window));
      ASSERT_TRUE(systest::ClickAt(button));
    }
    ASSERT_TRUE(systest::WaitUntil([&] { return !IsWindow(window); })) << "the window did not close\n"
                                                                       << Dump(log_file.Read());
    log = log_file.WaitFor([](const std::vector<LogEntry>& l) { return Find(l, "timer-stopped") != kNone; },
                           systest::kStateTimeoutMs);
    EXPECT_NE(kNone, Find(log, "close", fatal)) << Dump(log);
    EXPECT_NE(kNone, Find(log, "timer-stopped", fatal)) << Dump(log);
    // The box is the user's only news of the error: closing the window must
    // not take it away (the log below tells how it ended).
    ASSERT_TRUE(IsWindow(box) && IsWindowVisible(box)) << "the error box went away with the window\n"
                                                       << Dump(log_file.Read());
  }

  ASSERT_TRUE(systest::PressKey(box, VK_RETURN)) << "the box is not there to dismiss\n" << Dump(log_file.Read());
  DWORD exit_code = 0;
  ASSERT_TRUE(child.WaitForExit(systest::kExitTimeoutMs, &exit_code)) << "dismissing the box did not end it";
  EXPECT_EQ(0xFFFFFFFFu, exit_code);

  EXPECT_EQ(0, systest::TopLevelWindowsOf(child.pid())) << "windows of the program remain";
  log = log_file.Read();
  EXPECT_EQ(0u, Count(log, "refresh-begin", fatal)) << Dump(log);
  // The box ended because the user dismissed it (IDOK), not because a quit
  // message closed it; and the end came from the error report, not from the
  // message loop's exit.
  const size_t closed = Find(log, "box-closed");
  ASSERT_NE(kNone, closed) << Dump(log);
  EXPECT_EQ("1", log[closed].detail) << "the box was closed by something else than its OK\n" << Dump(log);
  EXPECT_EQ(kNone, Find(log, "exit")) << Dump(log);
}

INSTANTIATE_TEST_SUITE_P(Ways, FatalWhileShown, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
