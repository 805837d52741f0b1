// Many copies at once: each copy is a whole program of its own. Nothing may
// make the second copy differ from the first: no shared file, mutex or
// setting, no class registration that fails because another process already
// made it. Each shows its own window with live figures and each closes on
// its own Esc with exit code 0, leaving the others running.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/window_classes.h"
#include "tests/windows/control_table.h"
#include "tests/windows/system_harness.h"

namespace {

constexpr int kCopies = 10;

struct LiveTexts {
    std::string load;                  // "<n> %"
    std::vector<std::string> figures;  // the six kilobyte figures
};

BOOL CALLBACK CollectLiveText(HWND child, LPARAM param)
{
    if (!systest::SameClass(child, window_class::kLabel))
        return TRUE;
    auto* texts = reinterpret_cast<LiveTexts*>(param);
    const std::string text = systest::WindowTextA(child);
    if (controls::ParseLoad(text))
        texts->load = text;
    else if (controls::ParseFigure(text))
        texts->figures.push_back(text);
    return TRUE;
}

LiveTexts ReadLiveTexts(HWND window)
{
    LiveTexts texts;
    EnumChildWindows(window, CollectLiveText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

TEST(ManyCopies, TenAtOnceEachShowItsOwnLiveWindowAndCloseOnItsOwnEsc)
{
    // All ten are started before any is looked at, so their start-ups overlap.
    std::vector<std::unique_ptr<systest::ChildProcess>> copies;
    for (int i = 0; i < kCopies; ++i) {
        copies.push_back(std::make_unique<systest::ChildProcess>());
        ASSERT_TRUE(copies.back()->Start(systest::ProductPath())) << "copy " << i << ": " << copies.back()->Error();
    }

    std::vector<HWND> windows;
    std::set<HWND> distinct;
    for (int i = 0; i < kCopies; ++i) {
        HWND window = copies[i]->WaitForMainWindow();
        ASSERT_NE(nullptr, window) << "copy " << i << " showed no window (exit code " << copies[i]->ExitCode() << ")";
        windows.push_back(window);
        distinct.insert(window);
    }
    EXPECT_EQ(static_cast<size_t>(kCopies), distinct.size()) << "two copies answered with the same window";

    // Every copy has refreshed its own figures: a load "<n> %" and six figures.
    for (int i = 0; i < kCopies; ++i) {
        const LiveTexts texts = ReadLiveTexts(windows[i]);
        EXPECT_FALSE(texts.load.empty()) << "copy " << i << " shows no load";
        EXPECT_EQ(6u, texts.figures.size()) << "copy " << i << " shows " << texts.figures.size() << " figures";
    }

    // Closing one copy ends that copy only, with exit code 0; the ones not yet
    // closed keep running.
    for (int i = 0; i < kCopies; ++i) {
        SYSTEST_ASSERT_SENT(systest::PressKey(windows[i], VK_ESCAPE)) << "could not send Esc to copy " << i;
        DWORD exitCode = 1;
        ASSERT_TRUE(copies[i]->WaitForExit(systest::kExitTimeoutMs, &exitCode)) << "Esc did not end copy " << i;
        EXPECT_EQ(0u, exitCode) << "copy " << i;
        for (int j = i + 1; j < kCopies; ++j)
            EXPECT_TRUE(copies[j]->Running()) << "closing copy " << i << " ended copy " << j;
    }
}

}  // namespace
