#include "app/fatal_error.h"

#include <windows.h>

#include "app/error_text.h"
#include "app/refresh_cycle.h"
#include "app/test_seams.h"
#include "app/window_layer.h"

void ReportFatalError(const char* message)
{
    // First, so that no tick dispatched by the box's own message loop can
    // run a refresh behind it.
    WindowEventGate().CloseForGood();
    SeamLog("fatal");

    char text[512];
    ComposeErrorBoxText(text, sizeof text, message);
    const int answer = MessageBoxA(nullptr, text, error_text::kBoxCaption, MB_OK | MB_ICONERROR);
    // IDOK when the user dismissed the box; 0 when something else ended it.
    SeamLogNumber("box-closed", static_cast<uint32_t>(answer));

    ReleaseMemoryStatusFunction();
    ExitProcess(static_cast<UINT>(-1));
}
