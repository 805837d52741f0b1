// Closing the main window through the real input path (SendInput, as a user
// types or clicks): Esc alone, Alt+F4 and the close button end the program
// with exit code 0; Esc with Shift, Ctrl or Alt held leaves the window open.
// The keys go to the test build, which logs the keys it handles; the close
// button to the shipped build.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/windows/program_log.h"
#include "tests/windows/system_harness.h"
#include "tests/windows/window_probe.h"

namespace {

using systest::kNotFound;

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

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowKeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WindowKeysTest, ClosesOnlyOnItsKeys)
{
    const KeyCase& c = GetParam();
    if (c.modifier == VK_CONTROL && c.key == VK_ESCAPE && !probe::OnPrivateDesktop())
        GTEST_SKIP() << probe::SharedDesktopReason("Ctrl+Esc", "opens the Start menu");
    // The test build notes each key it takes from its queue, so a key that was
    // handled and ignored can be told from one that has not arrived yet.
    systest::TestBuild program;
    HWND window = nullptr;
    ASSERT_TRUE(program.StartShown(&window));
    systest::ChildProcess& child = program.Child();
    const systest::ProgramLog& log = program.Log();

    SYSTEST_ASSERT_SENT(c.modifier ? systest::PressWithModifierHeld(window, c.modifier, c.key)
                                   : systest::PressKey(window, c.key));

    DWORD exitCode = 0;
    if (c.closes) {
        ASSERT_TRUE(child.WaitForExit(systest::kExitTimeoutMs, &exitCode)) << "the window did not close";
        EXPECT_EQ(0u, exitCode);
        EXPECT_NE(kNotFound, systest::Find(log.Read(), "close")) << systest::Dump(log.Read());
        return;
    }

    // The key's release comes after its press in the queue: once the program
    // has taken the release, it has handled the press. A close (wrong here)
    // ends the wait at once.
    const std::string key = std::to_string(c.key);
    const std::vector<systest::LogEntry> entries = log.WaitFor(
        [&](const std::vector<systest::LogEntry>& l) {
            for (const systest::LogEntry& e : l)
                if ((e.event == "key-up" && e.detail == key) || e.event == "close")
                    return true;
            return false;
        },
        systest::kStateTimeoutMs);
    size_t pressed = kNotFound;
    for (size_t i = 0; i < entries.size() && pressed == kNotFound; ++i)
        if (entries[i].event == "key-down" && entries[i].detail == key)
            pressed = i;
    ASSERT_NE(kNotFound, pressed) << "the key never reached the program\n" << systest::Dump(entries);
    EXPECT_EQ(kNotFound, systest::Find(entries, "close", pressed)) << systest::Dump(entries);
    ASSERT_TRUE(child.Running()) << "the program ended, exit code " << child.ExitCode();
    EXPECT_TRUE(IsWindow(window) && IsWindowVisible(window)) << "the window is gone";
    // Still listening: Esc alone closes it now, so the keys above did arrive
    // at a window that takes keys.
    SYSTEST_ASSERT_SENT(systest::PressKey(window, VK_ESCAPE));
    ASSERT_TRUE(child.WaitForExit(systest::kExitTimeoutMs, &exitCode)) << "Esc alone no longer closes it";
    EXPECT_EQ(0u, exitCode);
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowKeysTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(WindowCloseButton, ClickEndsWithExitCode0)
{
    systest::ChildProcess child;
    ASSERT_TRUE(child.Start(systest::ProductPath())) << child.Error();
    HWND window = child.WaitForMainWindow();
    ASSERT_NE(nullptr, window);

    POINT button = {};
    ASSERT_TRUE(probe::FindCloseButton(window, &button)) << "the caption bar has no close button";
    SYSTEST_ASSERT_SENT(systest::ClickAt(button));
    DWORD exitCode = 0;
    ASSERT_TRUE(child.WaitForExit(systest::kExitTimeoutMs, &exitCode)) << "the click did not close the window";
    EXPECT_EQ(0u, exitCode);
}

}  // namespace
