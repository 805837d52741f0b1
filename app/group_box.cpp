#include "app/group_box.h"

namespace {
// The group boxes whose windows exist, so that FromHandle finds the object
// behind a window without asking the window manager. A window property
// would do the same, but reading it is a round trip to the window manager,
// and a group box is looked up on every message it gets and on every colour
// request it sends: dozens of times while the window is built and shown.
// Only our own live windows are on the list, so another window is never
// taken for a group box.
GroupBox* g_firstGroupBox = nullptr;
} // namespace

GroupBox::~GroupBox()
{
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    // Normally done at WM_NCDESTROY; no object may stay listed once gone.
    Unlink();
    if (m_brush)
        DeleteObject(m_brush);
}

bool GroupBox::Create(HWND parent, const ControlRecord& record, UINT_PTR childId, HFONT font)
{
    m_hwnd = CreateWindowExA(0, "BUTTON", record.caption, WS_CHILD | WS_CLIPSIBLINGS | BS_GROUPBOX | BS_LEFT,
                             record.left, record.top, record.width, record.height, parent,
                             reinterpret_cast<HMENU>(childId), GetModuleHandleA(nullptr), nullptr);
    if (!m_hwnd)
        return false;
    m_next = g_firstGroupBox;
    g_firstGroupBox = this;
    m_systemProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GroupBox::SubclassProc)));
    SendMessageA(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return true;
}

GroupBox* GroupBox::FromHandle(HWND hwnd)
{
    for (GroupBox* box = g_firstGroupBox; box; box = box->m_next) {
        if (box->m_hwnd == hwnd)
            return box;
    }
    return nullptr;
}

void GroupBox::Unlink()
{
    for (GroupBox** link = &g_firstGroupBox; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
    m_next = nullptr;
}

HBRUSH GroupBox::BackgroundBrush()
{
    // The 3-D face colour is looked up at every paint; the brush follows it.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (!m_brush || m_brushColour != face) {
        if (m_brush)
            DeleteObject(m_brush);
        m_brush = CreateSolidBrush(face);
        m_brushColour = face;
    }
    return m_brush;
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

LRESULT CALLBACK GroupBox::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    GroupBox* self = FromHandle(hwnd);
    if (!self)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    const WNDPROC systemProc = self->m_systemProc;
    switch (message) {
    case WM_ERASEBKGND:
        self->FillBackground(reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_NCDESTROY:
        self->Unlink();
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc));
        self->m_hwnd = nullptr;
        break;
    }
    return CallWindowProcA(systemProc, hwnd, message, wParam, lParam);
}
