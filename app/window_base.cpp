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

bool WindowBase::CreateWindowObject(DWORD exStyle, const char* className, const char* text, DWORD style, int x,
                                    int y, int width, int height, HWND parent, UINT_PTR childId)
{
    CreateWindowExA(exStyle, className, text, style, x, y, width, height, parent, reinterpret_cast<HMENU>(childId),
                    GetModuleHandleA(nullptr), this);
    // m_hwnd was set at WM_NCCREATE; a window whose creation failed later on
    // has already been destroyed and cleared it again.
    return m_hwnd != nullptr;
}

LRESULT WindowBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(m_hwnd, message, wParam, lParam);
}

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
    }
    return result;
}
