// A group box: the system's "BUTTON" group box, made opaque. A group box
// does not paint its interior, and under a parent with WS_CLIPCHILDREN that
// interior would stay unpainted, so this one erases its own background.
#pragma once
#include <windows.h>

#include "app/gdi_owners.h"
#include "app/layout.h"
#include "app/window_base.h"

class GroupBox : public WindowBase {
public:
    GroupBox() = default;
    ~GroupBox() override;

    // Created hidden, WS_CHILD | WS_CLIPSIBLINGS | BS_GROUPBOX | BS_LEFT,
    // with its caption in `font`, which the window owns and keeps for the
    // group box's lifetime. The system's control draws the frame and the
    // caption; this object only erases and answers the colour request.
    bool Create(HWND parent, const ControlRecord& record, UINT_PTR childId, HFONT font);

    // The answer to WM_CTLCOLORSTATIC / WM_CTLCOLORBTN that the group box
    // sends its parent: the system's text colour of 3-D faces (black on
    // every standard scheme) on the 3-D face colour.
    LRESULT ControlColours(HDC dc);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillBackground(HDC dc);
    HBRUSH BackgroundBrush();

    GdiObject<HBRUSH> m_brush;
    COLORREF m_brushColour = 0;
};
