// The window's system menu as the user sees it, written to the event log
// while the menu waits for input: a menu of another process cannot be read
// from outside under Wine.
#include <windows.h>

#include <cstddef>

#include "app/decimal_text.h"
#include "app/test_seams.h"

void SeamLogSystemMenu(void* window)
{
    // The system menu's items are given their final states (greyed or not)
    // before the menu shows, so by the time it waits for input this is what
    // the user sees.
    HMENU menu = GetSystemMenu(static_cast<HWND>(window), FALSE);
    SeamLog("menu-idle");
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text - 1;
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info) || (info.fType & MFT_SEPARATOR))
            continue;
        // The key that chooses the item: the character after its '&'.
        char key[2] = {'-', '\0'};
        for (const char* p = text; *p; ++p) {
            if (p[0] == '&' && p[1] && p[1] != '&') {
                key[0] = p[1];
                break;
            }
        }
        char detail[64];
        std::size_t length = FormatDecimal(detail, info.wID);
        const char* state = (info.fState & (MFS_GRAYED | MFS_DISABLED)) ? " grey " : " on ";
        for (const char* p = state; *p; ++p)
            detail[length++] = *p;
        detail[length++] = key[0];
        detail[length] = '\0';
        SeamLog("menu-item", detail);
    }
    SeamLog("menu-end");
}
