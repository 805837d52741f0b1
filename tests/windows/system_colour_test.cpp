// The program started under a face colour other than the usual one, as on a
// desktop with another theme or with high contrast: every part of the window
// that has the face colour shows the colour of the system it runs on.
#include <gtest/gtest.h>

#include <string>

#include "tests/windows/face_colour.h"
#include "tests/windows/system_harness.h"

namespace {

TEST(SystemColours, StartedUnderAnotherFaceColourEveryPartShowsIt)
{
    SYSTEST_SKIP_UNLESS_REAL_PIXELS();
    const COLORREF usual = GetSysColor(COLOR_BTNFACE);
    const COLORREF colour = facecolour::ColoursOtherThan(usual).front();
    facecolour::FaceColourGuard guard(colour);
    ASSERT_EQ(colour, GetSysColor(COLOR_BTNFACE)) << "the system did not take the colour";

    systest::ChildProcess child;
    ASSERT_TRUE(child.Start(systest::ProductPath())) << child.Error();
    HWND window = child.WaitForMainWindow();
    ASSERT_NE(nullptr, window);
    SYSTEST_ASSERT_SENT(systest::BringToForeground(window));

    // The paint reaches the screen a moment after the program's paint
    // messages are done: look until the screen is right, within the bound.
    std::string problems = "no screenshot";
    systest::WaitUntil([&] {
        if (!systest::WaitForPaintsDone(window))
            return false;
        const systest::Screenshot shot = systest::CaptureWindow(window);
        problems = shot.empty() ? "no screenshot" : facecolour::Problems(window, shot, colour, usual);
        return problems.empty();
    });
    EXPECT_EQ("", problems) << "face colour " << facecolour::Hex(colour) << ", usual " << facecolour::Hex(usual);

    systest::CloseWithEsc(child, window);
}

}  // namespace
