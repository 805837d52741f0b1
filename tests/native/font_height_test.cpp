#include <gtest/gtest.h>

#include "app/font_height.h"

namespace {

struct HeightCase {
    const char* system;
    int dpi;
    int height;    // the GUI font's LOGFONT height at that DPI
    int expected;  // the same font's height at 96 dpi
};

// The default GUI fonts as the systems make them: Windows from a point size
// (8 points for an English system, 9 for a Chinese one), Wine by scaling
// its 96-dpi height with rounding.
const HeightCase kCases[] = {
    {"any system at 96 dpi", 96, -11, -11},
    {"any system at 96 dpi, cell height", 96, 16, 16},
    {"unknown DPI", 0, -15, -15},
    {"default size", 144, 0, 0},
    {"Windows, 8 points at 120 dpi", 120, -13, -11},
    {"Windows, 8 points at 144 dpi", 144, -16, -11},
    {"Windows, 9 points at 120 dpi", 120, -15, -12},
    {"Windows, 9 points at 144 dpi", 144, -18, -12},
    {"Windows, 8 points at 192 dpi", 192, -21, -11},
    {"Wine, -11 at 120 dpi", 120, -14, -11},
    {"Wine, -11 at 144 dpi", 144, -17, -11},
    {"Wine, -12 at 120 dpi", 120, -15, -12},
    {"Wine, -12 at 144 dpi", 144, -18, -12},
    {"cell height at 120 dpi", 120, 20, 16},
    {"cell height at 144 dpi", 144, 24, 16},
    {"a DPI below 96", 72, -9, -12},
};

TEST(FontHeight, TheGuiFontAtAnyDpiComesBackToIts96DpiHeight)
{
    for (const HeightCase& c : kCases)
        EXPECT_EQ(c.expected, FontHeightAt96Dpi(c.height, c.dpi)) << c.system;
}

}  // namespace
