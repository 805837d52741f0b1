// What a real machine will not do on request: a chosen memory sample, a
// failed allocation, control creation or function lookup, a slow refresh.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "app/test_seams.h"
#include "app/window_layer.h"
#include "memory/memory_status.h"
#include "tests/seams/seam_settings.h"

namespace {

// Counting for MEMSTATUS_TEST_FAIL_ALLOC_AFTER_SHOWN starts once the window
// has been shown.
bool g_counting = false;
uint32_t g_requestsSinceShown = 0;

}  // namespace

void seams::StartCountingRequestsAfterShown()
{
    g_counting = true;
}

bool SeamFailsAllocation(std::size_t bytes)
{
    uint32_t failing;
    if (g_counting && seams::ReadNumberSetting(L"MEMSTATUS_TEST_FAIL_ALLOC_AFTER_SHOWN", &failing) &&
        ++g_requestsSinceShown == failing)
        return true;
    // Only once events are let through, so that the failure strikes inside a
    // refresh (the first one runs from the created event) and not while the
    // window's own objects are being made.
    return WindowEventGate().Allows() && seams::ReadNumberSetting(L"MEMSTATUS_TEST_FAIL_ALLOC", &failing) &&
           failing == bytes;
}

bool SeamFailsLookup()
{
    wchar_t text[8];
    return seams::ReadSetting(L"MEMSTATUS_TEST_FAIL_LOOKUP", text, sizeof text / sizeof text[0]);
}

bool SeamFailsControl(uint32_t controlId)
{
    uint32_t failing;
    return seams::ReadNumberSetting(L"MEMSTATUS_TEST_FAIL_CONTROL", &failing, 16) && failing == controlId;
}

void SeamReplaceSample(MemoryStatusRecord* sample)
{
    wchar_t path[MAX_PATH];
    if (!seams::ReadSetting(L"MEMSTATUS_TEST_RECORD", path, MAX_PATH))
        return;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    char text[512];
    DWORD read = 0;
    ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
    text[read] = '\0';

    uint32_t fields[8];
    const char* p = text;
    for (uint32_t& field : fields)
        field = seams::ParseUnsigned(p, 10);
    sample->dwLength = fields[0];
    sample->dwMemoryLoad = fields[1];
    sample->dwTotalPhys = fields[2];
    sample->dwAvailPhys = fields[3];
    sample->dwTotalPageFile = fields[4];
    sample->dwAvailPageFile = fields[5];
    sample->dwTotalVirtual = fields[6];
    sample->dwAvailVirtual = fields[7];
}

void SeamSlowRefresh()
{
    uint32_t milliseconds;
    if (seams::ReadNumberSetting(L"MEMSTATUS_TEST_REFRESH_SLEEP_MS", &milliseconds))
        Sleep(milliseconds);
}
