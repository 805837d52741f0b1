// The test build's event log: one line "<tick count> <event> <detail>" per
// event, appended to the file MEMSTATUS_TEST_LOG names. The system tests
// read these lines; their format is what the tests parse.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "app/decimal_text.h"
#include "app/test_seams.h"
#include "app/window_classes.h"
#include "tests/seams/seam_settings.h"

namespace {

BOOL CALLBACK FindTimerWindow(HWND hwnd, LPARAM found)
{
    char name[32];
    if (GetClassNameA(hwnd, name, sizeof name) && lstrcmpA(name, window_class::kTimer) == 0) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

void SeamLog(const char* event, const char* detail)
{
    wchar_t path[MAX_PATH];
    if (!seams::ReadSetting(L"MEMSTATUS_TEST_LOG", path, MAX_PATH))
        return;
    char line[256];
    std::size_t length = FormatDecimal(line, GetTickCount());
    auto append = [&](const char* text) {
        line[length++] = ' ';
        while (*text && length < sizeof line - 2)
            line[length++] = *text++;
    };
    append(event);
    if (*detail)
        append(detail);
    line[length++] = '\n';

    // Opened and closed for every line so that a reader outside sees each
    // event at once, and the file survives an abrupt end of the process.
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written;
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

void SeamLogNumber(const char* event, uint32_t number)
{
    char digits[kDecimalBufferSize];
    FormatDecimal(digits, number);
    SeamLog(event, digits);
}

void SeamLogTickPending(void* timerWindow)
{
    // A question to the queue, not a clock: it holds however late this
    // process runs. PM_NOREMOVE leaves the tick where it is.
    MSG message;
    const bool pending = PeekMessageA(&message, static_cast<HWND>(timerWindow), WM_TIMER, WM_TIMER,
                                      PM_NOREMOVE | PM_NOYIELD) != FALSE;
    SeamLog("tick-pending", pending ? "yes" : "no");
}

void SeamWindowShown(void* window)
{
    HWND hwnd = static_cast<HWND>(window);
    seams::StartCountingRequestsAfterShown();
    // Whether the timer's first tick is already due tells from when it
    // counts: ticks are never early, so one counted from this showing
    // cannot have fallen due yet, while one counted from the timer's
    // creation has once the first refresh took longer than an interval.
    HWND timer = nullptr;
    EnumChildWindows(hwnd, FindTimerWindow, reinterpret_cast<LPARAM>(&timer));
    if (timer)
        SeamLogTickPending(timer);
    else
        SeamLog("tick-pending", "no-timer");
    seams::DumpWindowIcons(hwnd);
}
