// The header of a 32-bit DIB section whose first row in memory is the top
// one: pixels 0x00RRGGBB, row by row from the top left. Written here once
// for every piece of test code that reads pixels back: the tests' support
// library, the test build's icon dump and the benchmark's screen grab, which
// link nothing of each other's.
#pragma once

#include <windows.h>

namespace systest {

inline BITMAPINFO TopDown32(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace systest
