#include "memory/back_buffer.h"

void FillWithBrush(HDC dc, int width, int height, HBRUSH brush)
{
    ScopedSelect selection(dc, brush);
    // PATCOPY paints the brush as it is: the ROP2 mix mode only governs pens
    // and the fills of shapes, so a clear looks the same in every draw mode.
    PatBlt(dc, 0, 0, width, height, PATCOPY);
}

void FillSolid(HDC dc, int width, int height, COLORREF colour)
{
    GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    if (brush.Get())
        FillWithBrush(dc, width, height, brush.Get());
}

BufferDC::BufferDC(HBITMAP bitmap, HDC reference)
    : m_dc(reference), m_selection(m_dc.Get(), bitmap), m_ready(bitmap && m_dc.Get())
{}

bool BackBuffer::Resize(int clientWidth, int clientHeight, COLORREF background)
{
    int width = clientWidth > 1 ? clientWidth : 1;
    int height = clientHeight > 1 ? clientHeight : 1;
    if (m_dc && width == m_width && height == m_height)
        return true;

    // The bitmap must be compatible with the screen: one made from a memory
    // DC would be monochrome.
    WindowDC screen(nullptr);
    if (!screen.Get())
        return false;
    GdiObject<HBITMAP> fresh(CreateCompatibleBitmap(screen.Get(), width, height));
    if (!fresh.Get())
        return false;
    std::unique_ptr<BufferDC> target(new BufferDC(fresh.Get(), screen.Get()));
    if (!target->Get())
        return false;
    FillSolid(target->Get(), width, height, background);
    if (HDC source = DC()) {
        int keepWidth = width < m_width ? width : m_width;
        int keepHeight = height < m_height ? height : m_height;
        BitBlt(target->Get(), 0, 0, keepWidth, keepHeight, source, 0, 0, SRCCOPY);
    }
    // The old DC goes first, which frees the old bitmap from its selection,
    // so that `fresh` can delete that bitmap when it goes out of scope.
    m_dc.reset();
    m_bitmap.Swap(fresh);
    m_dc.swap(target);
    m_width = width;
    m_height = height;
    return true;
}

void BackBuffer::Paint(HDC target, const RECT& update, int clientWidth, int clientHeight) const
{
    RECT area = {0, 0, clientWidth < m_width ? clientWidth : m_width,
                 clientHeight < m_height ? clientHeight : m_height};
    HDC source = DC();
    if (!source || !IntersectRect(&area, &area, &update))
        return;
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, source, area.left, area.top,
           SRCCOPY);
}

void BackBuffer::Free()
{
    m_dc.reset();
    m_bitmap.Reset();
    m_width = 0;
    m_height = 0;
}
