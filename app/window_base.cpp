#include "app/window_base.h"

WindowBase::~WindowBase()
{
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

bool WindowBase::RegisterWindowClass(const char* className, UINT classStyle)
{
    WNDCLASSA wc = {};
    wc.style = classStyle;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = nullptr;
    wc.lpszClassName = className;
    if (RegisterClassA(&wc))
        return true;
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool WindowBase::CreateWindowObject(DWORD exStyle, const char* className, const char* text, DWORD style, int x, int y,
                                    int width, int height, HWND parent, UINT_PTR childId)
{
    CreateWindowExA(exStyle, className, text, style, x, y, width, height, parent, reinterpret_cast<HMENU>(childId),
                    GetModuleHandleA(nullptr), this);
    // m_hwnd was set at WM_NCCREATE; a window whose creation failed later on
    // has already been destroyed and cleared it again.
    return m_hwnd != nullptr;
}

void WindowBase::AttachToControl(HWND hwnd)
{
    // The same mapping as WM_NCCREATE gives a window of our own classes, so
    // WindowProc finds this object for either kind. GWLP_USERDATA belongs to
    // the application for the system's controls too; they keep their own
    // state in their window extra bytes.
    m_hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_systemProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowBase::WindowProc)));
}

LRESULT WindowBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_systemProc)
        return CallWindowProcA(m_systemProc, m_hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(m_hwnd, &ps))
            PaintContent(dc, ps.rcPaint);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(m_hwnd, &client);
        PaintContent(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    }
    return DefWindowProcA(m_hwnd, message, wParam, lParam);
}

void WindowBase::PaintContent(HDC, const RECT&) {}

LRESULT CALLBACK WindowBase::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowBase* self;
    if (message == WM_NCCREATE) {
        self = static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<WindowBase*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    if (!self)
        return DefWindowProcA(hwnd, message, wParam, lParam);

    LRESULT result = self->HandleMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->m_hwnd = nullptr;
        self->m_systemProc = nullptr;
    }
    return result;
}
