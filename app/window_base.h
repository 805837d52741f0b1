// One C++ object per window. The object travels to CreateWindowExA as the
// creation parameter, is stored in the window at WM_NCCREATE, and every later
// message goes to its HandleMessage. A system control (the group box) is
// attached after its creation instead and keeps the system's procedure for
// what it does not handle itself.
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

    // Makes an existing window of a system class (created without this
    // object as its parameter) send its messages to this object; the
    // system's procedure stays behind for the default processing.
    void AttachToControl(HWND hwnd);

    // Default processing; derived windows handle what they need and call
    // this. A window of the program's own classes paints here, through
    // PaintContent; an attached system control goes to the system's
    // procedure for everything, painting included.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Draws the window's content into `dc`: the area to paint of WM_PAINT,
    // or the whole client area for WM_PRINTCLIENT. A window with nothing to
    // show (the hidden timer) keeps this empty default.
    virtual void PaintContent(HDC dc, const RECT& area);

    HWND m_hwnd = nullptr;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_systemProc = nullptr;  // attached system controls only
};
