#include "app/message_loop.h"

#include <windows.h>

#include "app/main_window.h"

int RunMessageLoop()
{
    MSG msg;
    // GetMessageA answers -1 on an invalid call; with a null window filter
    // that cannot happen, but it must not be taken for a message either.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // The window sees each key before it is dispatched (Esc closes it).
        if (PreDispatchMessage(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
