// An off-screen picture of a window's client area: a bitmap compatible with
// the screen that drawing goes into and painting copies from.
#pragma once
#include <windows.h>

#include <memory>

#include "app/gdi_owners.h"

// Fill the rectangle (0, 0, width, height) of `dc` with a brush, or with a
// solid brush of `colour` made for the fill, by a pattern copy, whatever pen,
// brush or mix mode is selected.
void FillWithBrush(HDC dc, int width, int height, HBRUSH brush);
void FillSolid(HDC dc, int width, int height, COLORREF colour);

// A memory device context with a buffer's bitmap selected, for as long as it
// lives. Get() is null when the buffer has no bitmap or no DC could be made.
class BufferDC {
public:
    BufferDC(HBITMAP bitmap, HDC reference);
    BufferDC(const BufferDC&) = delete;
    BufferDC& operator=(const BufferDC&) = delete;

    HDC Get() const { return m_ready ? m_dc.Get() : nullptr; }

private:
    MemoryDC m_dc;
    ScopedSelect m_selection;  // undone before m_dc is deleted
    bool m_ready;
};

// The buffer keeps its bitmap selected into a DC of its own for its whole
// life: a canvas draws every command into it, and making and deleting a
// memory DC per command would cost more than the drawing.
class BackBuffer {
public:
    BackBuffer() = default;
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // Makes the buffer the size of a client area (each dimension at least 1).
    // A new buffer starts in the background colour; on a resize the part of
    // the old picture that fits is kept at the top left. False, with the old
    // buffer untouched, when no bitmap or DC can be made.
    bool Resize(int clientWidth, int clientHeight, COLORREF background);

    // Copies the part of `update` that lies inside both the client area and
    // the buffer to the same place in `target`.
    void Paint(HDC target, const RECT& update, int clientWidth, int clientHeight) const;

    void Free();

    // The DC to draw into; null while there is no buffer.
    HDC DC() const { return m_dc ? m_dc->Get() : nullptr; }
    HBITMAP Bitmap() const { return m_bitmap.Get(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    // Declared before the DC, so that the DC (and its selection of the
    // bitmap) is gone before the bitmap is deleted.
    GdiObject<HBITMAP> m_bitmap;
    std::unique_ptr<BufferDC> m_dc;
    int m_width = 0;
    int m_height = 0;
};
