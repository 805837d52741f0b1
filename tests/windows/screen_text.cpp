#include "tests/windows/screen_text.h"

namespace screentext {

CellInk RenderCell(const std::string& gbk, COLORREF text, COLORREF background)
{
    CellInk cell;
    // Room on the left and right for glyphs that reach outside their cell.
    constexpr int kMargin = 16, kWidth = 400, kHeight = 48;
    systest::DibSection canvas(kWidth, kHeight);
    if (!canvas.Valid())
        return cell;
    {
        ScopedSelect font(canvas.Dc(), systest::ProgramFont());
        SIZE extent = {};
        GetTextExtentPoint32A(canvas.Dc(), gbk.data(), static_cast<int>(gbk.size()), &extent);
        cell.advance = extent.cx;
        RECT all = {0, 0, kWidth, kHeight};
        GdiObject<HBRUSH> brush(CreateSolidBrush(background));
        FillRect(canvas.Dc(), &all, brush.Get());
        SetTextColor(canvas.Dc(), text);
        SetBkMode(canvas.Dc(), TRANSPARENT);
        TextOutA(canvas.Dc(), kMargin, 8, gbk.data(), static_cast<int>(gbk.size()));
        GdiFlush();
    }

    int lastInk = -1;
    std::vector<bool> columns(kWidth - kMargin, false);
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y)
            if (canvas.At(x, y) != background) {
                if (x < kMargin)
                    break;  // ink left of the cell: not expected here
                columns[x - kMargin] = true;
                lastInk = x - kMargin;
                break;
            }
    columns.resize(lastInk + 1);
    cell.ink = columns;
    return cell;
}

InkSpan InkOnScreen(const systest::Screenshot& shot, const RECT& area, COLORREF background)
{
    InkSpan span;
    for (int x = area.left; x < area.right; ++x)
        for (int y = area.top; y < area.bottom; ++y) {
            const COLORREF c = shot.At(x, y);
            if (c != CLR_INVALID && c != background) {
                if (span.first < 0)
                    span.first = x - area.left;
                span.last = x - area.left;
                break;
            }
        }
    return span;
}

InkSpan InkInBox(const CellInk& cell, int start, int width)
{
    InkSpan span;
    for (int c = 0; c < static_cast<int>(cell.ink.size()); ++c) {
        const int x = start + c;
        if (!cell.ink[c] || x < 0 || x >= width)
            continue;
        if (span.first < 0)
            span.first = x;
        span.last = x;
    }
    return span;
}

std::string ToString(const InkSpan& span)
{
    if (span.first < 0)
        return "no ink";
    return "columns " + std::to_string(span.first) + " to " + std::to_string(span.last);
}

}  // namespace screentext
