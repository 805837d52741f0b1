// Closing the main window through the real input path (SendInput, as a user
// types or clicks): Esc alone, Alt+F4 and the close button end the program
// with exit code 0; Esc with Shift, Ctrl or Alt held leaves the window open.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/windows/system_harness.h"
#include "tests/windows/window_probe.h"

namespace {

struct KeyCase {
  const char* name;
  WORD modifier;  // 0: none
  WORD key;
  bool closes;
};

const KeyCase kKeyCases[] = {
    {"Esc", 0, VK_ESCAPE, true},
    {"ShiftEsc", VK_SHIFT, VK_ESCAPE, false},
    {"CtrlEsc", VK_CONTROL, VK_ESCAPE, false},
    {"AltEsc", VK_MENU, VK_ESCAPE, false},
    {"AltF4", VK_MENU, VK_F4, true},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class WindowKeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WindowKeysTest, ClosesOnlyOnItsKeys) {
  const KeyCase& c = GetParam();
  systest::ChildProcess child;
  ASSERT_TRUE(child.Start(systest::ProductPath())) << child.error();
  HWND window = child.WaitForMainWindow();
  ASSERT_NE(nullptr, window);
  systest::Settle(300);

  const bool sent = c.modifier ? probe::PressWithModifierHeld(window, c.modifier, c.key)
                               : systest::PressKey(window, c.key);
  ASSERT_TRUE(sent) << "could not send the keys";

  DWORD exit_code = 0;
  if (c.closes) {
    ASSERT_TRUE(child.WaitForExit(systest::kExitTimeoutMs, &exit_code)) << "the window did not close";
    EXPECT_EQ(0u, exit_code);
    return;
  }

  systest::Settle(1000);
  ASSERT_TRUE(child.Running()) << "the program ended, exit code " << child.ExitCode();
  EXPECT_TRUE(IsWindow(window) && IsWindowVisible(window)) << "the window is gone";
  // Still listening: Esc alone closes it now, so the keys above did arrive
  // at a window that takes keys.
  ASSERT_TRUE(systest::PressKey(window, VK_ESCAPE));
  ASSERT_TRUE(child.WaitForExit(systest::kExitTimeoutMs, &exit_code)) << "Esc alone no longer closes it";
  EXPECT_EQ(0u, exit_code);
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowKeysTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(WindowCloseButton, ClickEndsWithExitCode0) {
  systest::ChildProcess child;
  ASSERT_TRUE(child.Start(systest::ProductPath())) << child.error();
  HWND window = child.WaitForMainWindow();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(systest::BringToForeground(window));
  systest::Settle(300);

  POINT button = {};
  ASSERT_TRUE(probe::FindCloseButton(window, &button)) << "the caption bar has no close button";
  ASSERT_TRUE(systest::ClickAt(button));
  DWORD exit_code = 0;
  ASSERT_TRUE(child.WaitForExit(systest::kExitTimeoutMs, &exit_code)) << "the click did not close the window";
  EXPECT_EQ(0u, exit_code);
}

}  // namespace
