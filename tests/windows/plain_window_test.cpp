// The plain window (tests/benchmark/plain_window.cpp) is the benchmark's
// yardstick for start-up and memory, and it measures something only while it
// shows this program's very window. The two are started one after the other
// and read from outside: the same tree of windows (classes, styles, places,
// stacking, fonts, texts) and the same pixels everywhere except where the
// figures and the gauge, which follow the machine's memory, are drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_classes.h"
#include "tests/benchmark/window_description.h"
#include "tests/windows/system_harness.h"

namespace {

std::wstring PlainWindowPath()
{
    return systest::ExeDir() + L"memstatus_plain_window_test.exe";
}

struct Seen {
    std::vector<std::string> tree;
    systest::Screenshot picture;
    std::vector<RECT> changing;  // screen rectangles of the figures and the gauge
};

BOOL CALLBACK CollectChanging(HWND child, LPARAM param)
{
    const std::string shape = window_description::TextShape(systest::WindowTextA(child));
    if (systest::SameClass(child, window_class::kCanvas) || shape == "<figure>" || shape == "<n> %")
        reinterpret_cast<Seen*>(param)->changing.push_back(systest::WindowRectOnScreen(child));
    return TRUE;
}

bool InAny(const std::vector<RECT>& rects, int x, int y)
{
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// The first pixel where the two screenshots differ outside the rectangles
// skip, as "(x, y)"; empty when they agree (and cover the same place).
std::string FirstDifference(const systest::Screenshot& a, const systest::Screenshot& b, const std::vector<RECT>& skip,
                            int* count = nullptr)
{
    if (a.left != b.left || a.top != b.top || a.width != b.width || a.height != b.height)
        return "the place";
    std::string first;
    int differing = 0;
    for (int y = a.top; y < a.top + a.height; ++y)
        for (int x = a.left; x < a.left + a.width; ++x) {
            if (InAny(skip, x, y) || a.At(x, y) == b.At(x, y))
                continue;
            if (differing++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    if (count)
        *count = differing;
    return first;
}

// Starts the exe, waits until its window shows the first figures and has
// nothing left to paint, reads it, and closes it with Esc (exit code 0).
void Look(const std::wstring& exe, Seen* seen)
{
    systest::ChildProcess child;
    ASSERT_TRUE(child.Start(exe)) << child.Error();
    HWND window = child.WaitForMainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(systest::WaitForPaintsDone(window)) << "the window never finished painting";
    seen->tree = window_description::DescribeTree(window);
    EnumChildWindows(window, CollectChanging, reinterpret_cast<LPARAM>(seen));
    // The paint reaches the screen a moment after it is done: under Wine once
    // messages are processed, on Windows once the desktop window manager has
    // composed the screen. Screenshots are taken until two in a row agree
    // outside the parts that follow the memory: the picture has arrived.
    systest::Screenshot last;
    const bool still = systest::WaitUntil([&] {
        systest::Screenshot shot = systest::CaptureWindow(window);
        const bool same = !shot.empty() && FirstDifference(shot, last, seen->changing).empty();
        last = std::move(shot);
        return same;
    });
    ASSERT_TRUE(still) << "the window's picture never held still";
    seen->picture = last;
    systest::CloseWithEsc(child, window);
}

TEST(PlainWindowTest, ShowsTheProgramsOwnWindow)
{
    SYSTEST_SKIP_UNLESS_REAL_PIXELS();
    Seen program, plain;
    ASSERT_NO_FATAL_FAILURE(Look(systest::ProductPath(), &program));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(Look(PlainWindowPath(), &plain));
    if (IsSkipped())
        return;

    // The top-level window and its 17 controls.
    EXPECT_EQ(18u, program.tree.size());
    EXPECT_EQ(program.tree, plain.tree);
    // Seven labels with figures and the canvas follow the machine's memory.
    EXPECT_EQ(8u, program.changing.size());

    const systest::Screenshot& a = program.picture;
    const systest::Screenshot& b = plain.picture;
    ASSERT_EQ(std::make_pair(a.left, a.top), std::make_pair(b.left, b.top));
    ASSERT_EQ(std::make_pair(a.width, a.height), std::make_pair(b.width, b.height));
    int differing = 0;
    const std::string first = FirstDifference(a, b, program.changing, &differing);
    EXPECT_EQ(0, differing) << "pixels differ outside the figures and the gauge, the first at " << first;
}

}  // namespace
