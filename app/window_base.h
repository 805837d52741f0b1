// One C++ object per window. The object travels to CreateWindowExA as the
// creation parameter, is stored in the window at WM_NCCREATE, and every later
// message goes to its HandleMessage.
#pragma once
#include <windows.h>

class WindowBase {
public:
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    HWND Handle() const { return m_hwnd; }

protected:
    WindowBase() = default;
    // Destroys the window if it still exists, so no window outlives its object.
    virtual ~WindowBase();

    // Registers a class of this program's with the arrow cursor and no
    // background brush. A class that this process already registered counts
    // as success, so several objects of one kind can exist.
    static bool RegisterWindowClass(const char* className, UINT classStyle = 0);

    bool CreateWindowObject(DWORD exStyle, const char* className, const char* text, DWORD style, int x, int y,
                            int width, int height, HWND parent, UINT_PTR childId);

    // Default processing; derived windows handle what they need and call this.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
