#include "app/group_box.h"

GroupBox::~GroupBox()
{
    // Destroy the window while this object is still whole: by the time the
    // base destructor runs, the brush is gone and the messages of the
    // window's end would no longer reach this class.
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

bool GroupBox::Create(HWND parent, const ControlRecord& record, UINT_PTR childId, HFONT font)
{
    HWND hwnd = CreateWindowExA(0, "BUTTON", record.caption, WS_CHILD | WS_CLIPSIBLINGS | BS_GROUPBOX | BS_LEFT,
                                record.left, record.top, record.width, record.height, parent,
                                reinterpret_cast<HMENU>(childId), GetModuleHandleA(nullptr), nullptr);
    if (!hwnd)
        return false;
    AttachToControl(hwnd);
    SendMessageA(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return true;
}

HBRUSH GroupBox::BackgroundBrush()
{
    // The 3-D face colour is looked up at every paint; the brush follows it.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (!m_brush.Get() || m_brushColour != face) {
        m_brush.Reset(CreateSolidBrush(face));
        m_brushColour = face;
    }
    return m_brush.Get();
}

void GroupBox::FillBackground(HDC dc)
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, BackgroundBrush());
}

LRESULT GroupBox::ControlColours(HDC dc)
{
    // The caption's black stands on the 3-D face, so it takes the colour
    // the system pairs with the face: black on every standard scheme, white
    // on a dark high-contrast one.
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(BackgroundBrush());
}

LRESULT GroupBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        FillBackground(reinterpret_cast<HDC>(wParam));
        return 1;
    }
    return WindowBase::HandleMessage(message, wParam, lParam);
}
