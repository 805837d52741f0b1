// A group box: the system's "BUTTON" group box, made opaque. A group box
// does not paint its interior, and under a parent with WS_CLIPCHILDREN that
// interior would stay unpainted, so this one erases its own background.
#pragma once
#include <windows.h>

#include "app/layout.h"

class GroupBox {
public:
    GroupBox() = default;
    ~GroupBox();
    GroupBox(const GroupBox&) = delete;
    GroupBox& operator=(const GroupBox&) = delete;

    // Created hidden, WS_CHILD | WS_CLIPSIBLINGS | BS_GROUPBOX | BS_LEFT,
    // with its caption in `font`, which the window owns and keeps for the
    // group box's lifetime.
    bool Create(HWND parent, const ControlRecord& record, UINT_PTR childId, HFONT font);
    HWND Handle() const { return m_hwnd; }

    // The answer to WM_CTLCOLORSTATIC / WM_CTLCOLORBTN that the group box
    // sends its parent: the system's text colour of 3-D faces (black on
    // every standard scheme) on the 3-D face colour.
    LRESULT ControlColours(HDC dc);

    // The group box object behind a window, or null for any other window.
    static GroupBox* FromHandle(HWND hwnd);

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void FillBackground(HDC dc);
    HBRUSH BackgroundBrush();
    void Unlink();

    HWND m_hwnd = nullptr;
    WNDPROC m_systemProc = nullptr;
    HBRUSH m_brush = nullptr;
    COLORREF m_brushColour = 0;
    GroupBox* m_next = nullptr;  // the next live group box
};
