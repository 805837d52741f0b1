// Where a text stands on the screen: the columns its ink covers inside a
// label, and the columns the same text covers when the test process renders
// it with the program's font, measured from the start of its cell.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/windows/system_harness.h"

namespace screentext {

// A text rendered once in the program's font, in the given colours, from the
// left end of its cell (x = 0). advance is the cell's width as
// GetTextExtentPoint32A gives it; ink[c] tells whether column c of the cell
// (c may run past advance: a glyph can overhang) holds any pixel that differs
// from the background.
struct CellInk {
    int advance = 0;
    std::vector<bool> ink;
};
CellInk RenderCell(const std::string& gbk, COLORREF text, COLORREF background);

// First and last column (counted from area.left) of the screen rectangle area
// that hold a pixel other than background; first is -1 when there is none.
struct InkSpan {
    int first = -1, last = -1;
    bool operator==(const InkSpan& o) const { return first == o.first && last == o.last; }
};
InkSpan InkOnScreen(const systest::Screenshot& shot, const RECT& area, COLORREF background);

// The span the cell's ink covers when its cell starts at column start of a
// box width columns wide that clips it.
InkSpan InkInBox(const CellInk& cell, int start, int width);

std::string ToString(const InkSpan& span);

}  // namespace screentext
