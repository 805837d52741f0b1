#include "app/message_loop.h"

#include <windows.h>

#include "app/main_window.h"
#include "app/test_seams.h"

int RunMessageLoop()
{
    MSG msg;
    // GetMessageA answers -1 on an invalid call; with a null window filter
    // that cannot happen, but it must not be taken for a message either.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // The test build notes every key it takes from the queue, so that a
        // test can tell a key that was handled and ignored from one that has
        // not arrived yet.
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
            SeamLogNumber("key-down", static_cast<uint32_t>(msg.wParam));
        else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
            SeamLogNumber("key-up", static_cast<uint32_t>(msg.wParam));
        // The window sees each key before it is dispatched (Esc closes it).
        if (PreDispatchMessage(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
