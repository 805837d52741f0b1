// Start-up, the message loop and shutdown.
#include <windows.h>

#include "app/error_text.h"
#include "app/fatal_error.h"
#include "app/layout.h"
#include "app/message_loop.h"
#include "app/refresh_cycle.h"
#include "app/test_seams.h"
#include "app/window_layer.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    SeamLog("start");
    if (!BuildWindow(ids::kMainWindow))
        ReportFatalError(error_text::kWindowLoadFailed);

    int exitCode = 0;
    if (WindowExists(ids::kMainWindow))
        exitCode = RunMessageLoop();

    // Clean-up: no event reaches a routine any more, and the library the
    // memory function came from is released.
    WindowEventGate().CloseForGood();
    ReleaseMemoryStatusFunction();
    SeamLogNumber("exit", static_cast<uint32_t>(exitCode));
    return exitCode;
}
