// The canvas: a child window that keeps its picture in a back buffer and
// draws every command into that buffer and onto the screen at once.
#pragma once
#include <windows.h>
#include <cstdint>

#include "app/gdi_owners.h"
#include "app/window_base.h"
#include "memory/back_buffer.h"

struct CanvasSettings {
    bool clientEdge;            // WS_EX_CLIENTEDGE
    uint32_t backgroundColour;  // 0x00BBGGRR
    int32_t drawMode;           // 0..15, SetROP2 mode + 1
    uint32_t penColour;
    uint32_t brushColour;
};

class DrawingSurface : public WindowBase {
public:
    DrawingSurface() = default;
    ~DrawingSurface() override;

    // Creates the canvas hidden (WS_CHILD | WS_CLIPSIBLINGS) at the given
    // outer place and size. The settings and the design size are kept from
    // here on, also when creation fails.
    bool Create(HWND parent, int left, int top, int width, int height, UINT_PTR childId,
                const CanvasSettings& settings);

    // Outer size, edge included; the design size while no window exists.
    int32_t Width() const;
    int32_t Height() const;

    void SetDrawMode(int32_t mode);  // clamped to 0..15
    void SetPenColour(uint32_t colour);
    void SetBrushColour(uint32_t colour);

    void Clear();
    void DrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // The GDI objects the canvas owns, for tests: the back buffer to read
    // the picture with GetDIBits, and all three to see that none outlives
    // the window.
    HBITMAP BackBufferBitmap() const;
    HPEN Pen() const { return m_pen.Get(); }
    HBRUSH Brush() const { return m_brush.Get(); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Copies the picture from the back buffer; nothing else is painted.
    void PaintContent(HDC dc, const RECT& area) override;

private:
    struct Command {
        bool clear;
        RECT rect;  // normalised; rectangles only
    };

    bool MakeBackBuffer();
    void Run(const Command& command);
    void DrawOn(HDC dc, const Command& command, int width, int height) const;
    void FreeObjects();

    CanvasSettings m_settings = {};
    int m_designWidth = 0;
    int m_designHeight = 0;
    GdiObject<HPEN> m_pen;
    GdiObject<HBRUSH> m_brush;
    GdiObject<HBRUSH> m_background;  // for clears
    BackBuffer m_backBuffer;
};
