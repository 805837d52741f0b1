// Pixels for the Windows tests: what the screen shows, read once through one
// capture, and the 32-bit top-down DIB section that every test draws into
// when it renders a text or an icon itself to compare with the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/gdi_owners.h"
#include "tests/windows/top_down_dib.h"

namespace systest {

// A DIB pixel (0x00RRGGBB) as a COLORREF (0x00BBGGRR).
COLORREF FromDib(uint32_t pixel);

// A pixel of text in `ink`: anti-aliasing blends the letters' edges into
// the ground, their cores stay near the ink (with black ink: dark enough).
bool NearInk(COLORREF pixel, COLORREF ink);

// A 32-bit top-down DIB section selected into a memory DC of its own, for
// drawing into and reading back. The selection is undone before the bitmap
// is deleted, and the bitmap before the DC.
class DibSection {
public:
    DibSection(int width, int height);
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    // False when the DC or the bitmap could not be made.
    bool Valid() const { return m_bits != nullptr; }
    HDC Dc() const { return m_dc.Get(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The pixels, 0x00RRGGBB with the top row first, and one of them as a
    // COLORREF; call GdiFlush() after drawing and before reading.
    const uint32_t* Bits() const { return static_cast<const uint32_t*>(m_bits); }
    COLORREF At(int x, int y) const;

private:
    int m_width;
    int m_height;
    void* m_bits = nullptr;
    MemoryDC m_dc;
    GdiObject<HBITMAP> m_bitmap;
    ScopedSelect m_selection;
};

// A copy of part of the screen, 32-bit pixels 0x00RRGGBB, top row first.
struct Screenshot {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    // Pixel at screen coordinates, as COLORREF (0x00BBGGRR), or CLR_INVALID.
    COLORREF At(int screenX, int screenY) const;
    // Number of pixels in the screen rectangle r for which pred(COLORREF) holds.
    template <class Pred>
    int Count(const RECT& r, Pred pred) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = At(x, y);
                if (c != CLR_INVALID && pred(c))
                    ++n;
            }
        return n;
    }
    bool SavePng(const std::wstring& path) const;
    bool SaveBmp(const std::wstring& path) const;
};

// The screen as it shows now: a rectangle of it, all of it, or a window's
// outer rectangle. Empty when the rectangle is empty or cannot be read.
Screenshot CaptureRect(const RECT& screenRect);
Screenshot CaptureScreen();
Screenshot CaptureWindow(HWND hwnd);

}  // namespace systest
