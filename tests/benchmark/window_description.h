// A window and all its descendants as text, read from outside the process
// that owns them: one line per window, each child after its parent and the
// children of one parent in stacking order (topmost first), with class and
// class style, styles, child identifier, place on the screen, visibility,
// font and text. The figures change from one launch to the next, so only
// their shape is kept. Two programs that show the same window give the same
// lines; the benchmark and a system test use it to hold the plain window to
// the program's.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace window_description {

inline bool IsDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

inline std::string TextShape(const std::string& text)
{
    if (IsDigits(text))
        return "<figure>";
    if (text.size() >= 3 && text.compare(text.size() - 2, 2, " %") == 0 && IsDigits(text.substr(0, text.size() - 2)))
        return "<n> %";
    return text;
}

inline void DescribeWindow(HWND hwnd, int depth, std::vector<std::string>* lines)
{
    char className[64] = {};
    GetClassNameA(hwnd, className, sizeof className);
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    RECT r;
    GetWindowRect(hwnd, &r);
    DWORD_PTR font = 0;
    SendMessageTimeoutA(hwnd, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 5000, &font);
    char line[512];
    std::snprintf(line, sizeof line,
                  "%*s%s class style %lx, style %lx, ex-style %lx, id %ld, (%ld,%ld)-(%ld,%ld), %s, %s, \"%s\"",
                  depth * 2, "", className, static_cast<unsigned long>(GetClassLongPtrA(hwnd, GCL_STYLE)),
                  static_cast<unsigned long>(GetWindowLongPtrA(hwnd, GWL_STYLE)),
                  static_cast<unsigned long>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)),
                  static_cast<long>(GetWindowLongPtrA(hwnd, GWLP_ID)), r.left, r.top, r.right, r.bottom,
                  IsWindowVisible(hwnd) ? "visible" : "hidden",
                  reinterpret_cast<HGDIOBJ>(font) == GetStockObject(DEFAULT_GUI_FONT) ? "GUI font" : "own font",
                  TextShape(text).c_str());
    lines->push_back(line);
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        DescribeWindow(child, depth + 1, lines);
}

inline std::vector<std::string> DescribeTree(HWND top)
{
    std::vector<std::string> lines;
    DescribeWindow(top, 0, &lines);
    return lines;
}

}  // namespace window_description
