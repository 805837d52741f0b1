#include "tests/windows/screen_text.h"

namespace screentext {

CellInk RenderCell(const std::string& gbk, COLORREF text, COLORREF background) {
  CellInk cell;
  // Room on the left and right for glyphs that reach outside their cell.
  constexpr int kMargin = 16, kWidth = 400, kHeight = 48;
  BITMAPINFO bi = systest::TopDown32(kWidth, kHeight);
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = dc ? CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return cell;
  }
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  HGDIOBJ old_font = SelectObject(dc, systest::ProgramFont());
  SIZE extent = {};
  GetTextExtentPoint32A(dc, gbk.data(), static_cast<int>(gbk.size()), &extent);
  cell.advance = extent.cx;

  RECT all = {0, 0, kWidth, kHeight};
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, kMargin, 8, gbk.data(), static_cast<int>(gbk.size()));
  GdiFlush();

  const uint32_t* px = static_cast<const uint32_t*>(bits);
  const uint32_t back = (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
  int last_ink = -1;
  std::vector<bool> columns(kWidth - kMargin, false);
  for (int x = 0; x < kWidth; ++x)
    for (int y = 0; y < kHeight; ++y)
      if ((px[y * kWidth + x] & 0xFFFFFF) != back) {
        if (x < kMargin) break;  // ink left of the cell: not expected here
        columns[x - kMargin] = true;
        last_ink = x - kMargin;
        break;
      }
  columns.resize(last_ink + 1);
  cell.ink = columns;

  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return cell;
}

InkSpan InkOnScreen(const systest::Screenshot& shot, const RECT& area, COLORREF background) {
  InkSpan span;
  for (int x = area.left; x < area.right; ++x)
    for (int y = area.top; y < area.bottom; ++y) {
      const COLORREF c = shot.At(x, y);
      if (c != CLR_INVALID && c != background) {
        if (span.first < 0) span.first = x - area.left;
        span.last = x - area.left;
        break;
      }
    }
  return span;
}

InkSpan InkInBox(const CellInk& cell, int start, int width) {
  InkSpan span;
  for (int c = 0; c < static_cast<int>(cell.ink.size()); ++c) {
    const int x = start + c;
    if (!cell.ink[c] || x < 0 || x >= width) continue;
    if (span.first < 0) span.first = x;
    span.last = x;
  }
  return span;
}

std::string ToString(const InkSpan& span) {
  if (span.first < 0) return "no ink";
  return "columns " + std::to_string(span.first) + " to " + std::to_string(span.last);
}

}  // namespace screentext
