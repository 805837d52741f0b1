// The 32-bit exe that the build ships, run itself (under user-mode emulation
// on the test machines), seen from outside: its window, the control tree, the
// texts, Esc, and the fatal path of the 32-bit test build. The x86-64 twin is
// tested in depth elsewhere; here the point is that the shipped bytes behave
// the same. The emulated memory counters are garbage, so live texts are
// checked for their shape only.
//
// scripts/test.sh runs these tests (names contain "I686") in a pass of their
// own, under a 1024x768 desktop, and points MEMSTATUS_I686_EXE and
// MEMSTATUS_I686_TEST_EXE at build/i686/memstatus.exe and memstatus_test.exe.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/windows/control_table.h"
#include "tests/windows/system_harness.h"
#include "tests/windows/window_probe.h"

namespace {

using probe::Place;
using namespace controls;

// A 32-bit start under emulation takes about a minute, once ten: wait long,
// but never without bound.
constexpr DWORD kEmulatedWindowTimeoutMs = 180000;
constexpr DWORD kEmulatedExitTimeoutMs = 60000;

std::wstring EnvPath(const wchar_t* name) {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(name, buf, MAX_PATH * 2);
  return n > 0 && n < MAX_PATH * 2 ? std::wstring(buf, n) : std::wstring();
}

// Both 32-bit programs start together when the suite starts: under emulation
// each takes about a minute to show a window, and they can take it side by
// side. Each test then takes over its own child, so that the child is killed
// (with a screenshot on failure) when that test ends.
class I686Product : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    suite_start_tick_ = GetTickCount();
    const std::wstring product = EnvPath(L"MEMSTATUS_I686_EXE");
    const std::wstring test_build = EnvPath(L"MEMSTATUS_I686_TEST_EXE");
    // Starting a 32-bit process returns only once the emulated loader has
    // come up (about a minute), so each start gets its own thread.
    std::string errors[2];
    std::thread starters[2];
    if (!test_build.empty()) {
      fatal_ = std::make_unique<systest::ChildProcess>();
      starters[0] = std::thread([&] {
        if (!fatal_->Start(test_build, {{L"MEMSTATUS_TEST_FAIL_LOOKUP", L"1"}})) errors[0] = fatal_->error();
      });
    }
    if (!product.empty()) {
      product_ = std::make_unique<systest::ChildProcess>();
      starters[1] = std::thread([&] {
        if (!product_->Start(product)) errors[1] = product_->error();
      });
    }
    for (std::thread& t : starters)
      if (t.joinable()) t.join();
    start_error_ = errors[0] + (errors[0].empty() || errors[1].empty() ? "" : "; ") + errors[1];
  }
  static void TearDownTestSuite() {
    fatal_.reset();
    product_.reset();
  }

  void SetUp() override {
    ASSERT_EQ(936u, GetACP()) << "the ANSI code page must be GBK (run with LC_ALL=zh_CN.UTF-8)";
    ASSERT_TRUE(start_error_.empty()) << start_error_;
  }

  static std::unique_ptr<systest::ChildProcess> product_;
  static std::unique_ptr<systest::ChildProcess> fatal_;
  static std::string start_error_;
  static DWORD suite_start_tick_;
};

std::unique_ptr<systest::ChildProcess> I686Product::product_;
std::unique_ptr<systest::ChildProcess> I686Product::fatal_;
std::string I686Product::start_error_;
DWORD I686Product::suite_start_tick_ = 0;

// First, so that its box is gone before the other test sends keys: a box that
// pops up later could take the foreground and swallow the Esc.
TEST_F(I686Product, FailedLookupShowsErrorBoxAndEndsWithMinus1) {
  std::unique_ptr<systest::ChildProcess> child = std::move(fatal_);
  ASSERT_NE(nullptr, child) << "MEMSTATUS_I686_TEST_EXE is not set";
  HWND box = child->WaitForWindow(L"#32770", nullptr, kEmulatedWindowTimeoutMs);
  ASSERT_NE(nullptr, box) << "no error box within " << kEmulatedWindowTimeoutMs / 1000 << " s";
  RecordProperty("seconds_to_box", static_cast<int>((GetTickCount() - suite_start_tick_) / 1000));
  EXPECT_EQ("\xB4\xED\xCE\xF3", systest::WindowTextA(box))  // 错误 in GBK
      << probe::Escaped(systest::WindowTextA(box));
  EXPECT_TRUE(child->Running()) << "the program must wait for the box";

  ASSERT_TRUE(systest::PressKey(box, VK_RETURN));
  DWORD exit_code = 0;
  ASSERT_TRUE(child->WaitForExit(kEmulatedExitTimeoutMs, &exit_code)) << "still running after Enter on the box";
  EXPECT_EQ(0xFFFFFFFFu, exit_code) << std::hex << exit_code;
}

TEST_F(I686Product, WindowControlsTextsAndEscClosingWithExitCode0) {
  std::unique_ptr<systest::ChildProcess> child = std::move(product_);
  ASSERT_NE(nullptr, child) << "MEMSTATUS_I686_EXE is not set";
  ASSERT_TRUE(systest::DesktopSizeIs(1024, 768)) << "this test expects a 1024x768 desktop";
  HWND window = child->WaitForMainWindow(kEmulatedWindowTimeoutMs);
  ASSERT_NE(nullptr, window) << "no main window within " << kEmulatedWindowTimeoutMs / 1000 << " s";
  // Kept in the XML report: the start-up time under emulation is worth watching.
  RecordProperty("seconds_to_window", static_cast<int>((GetTickCount() - suite_start_tick_) / 1000));

  EXPECT_EQ(std::string(systest::kCaptionGbk), systest::WindowTextA(window))
      << probe::Escaped(systest::WindowTextA(window));
  EXPECT_TRUE(probe::SameClass(window, L"MemStatusWindow")) << systest::Narrow(systest::ClassName(window));
  EXPECT_EQ((Place{353, 307, 318, 154}), probe::PlaceInParent(window))
      << probe::ToString(probe::PlaceInParent(window));

  std::vector<HWND> handles = ResolveRows(window);
  for (int parent : {kMain, kUsageGroup, kFiguresGroup}) {
    const std::string parent_name = parent == kMain ? "MainWindow" : kRows[parent].name;
    HWND parent_hwnd = parent == kMain ? window : handles[parent];
    if (!parent_hwnd) {
      ADD_FAILURE() << parent_name << " not found";
      continue;
    }
    EXPECT_EQ(ExpectedChildren(parent), ActualChildren(parent_hwnd, parent))
        << "children of " << parent_name << ", topmost first";
  }
  for (int i = 0; i < kRowCount; ++i) {
    if (!handles[i]) continue;  // already reported above
    const std::string problem = CaptionProblem(kRows[i], systest::WindowTextA(handles[i]));
    EXPECT_TRUE(problem.empty()) << kRows[i].name << ": " << problem;
  }

  ASSERT_TRUE(systest::PressKey(window, VK_ESCAPE));
  DWORD exit_code = 0;
  ASSERT_TRUE(child->WaitForExit(kEmulatedExitTimeoutMs, &exit_code)) << "still running after Esc";
  EXPECT_EQ(0u, exit_code) << std::hex << exit_code;
}

}  // namespace
