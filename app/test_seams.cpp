#include "app/test_seams.h"

#include <windows.h>

#include "app/window_layer.h"
#include "memory/memory_figures.h"
#include "memory/memory_status.h"

namespace {

// Reads an environment variable into buffer; false when it is not set.
bool ReadSetting(const char* name, char* buffer, DWORD capacity)
{
    DWORD length = GetEnvironmentVariableA(name, buffer, capacity);
    return length > 0 && length < capacity;
}

uint32_t ParseUnsigned(const char*& p, unsigned base)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    uint32_t value = 0;
    for (;; ++p) {
        unsigned digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        value = value * base + digit;
    }
    return value;
}

bool ReadNumberSetting(const char* name, uint32_t* value, unsigned base = 10)
{
    char text[64];
    if (!ReadSetting(name, text, sizeof text))
        return false;
    const char* p = text;
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    *value = ParseUnsigned(p, base);
    return true;
}

} // namespace

bool SeamFailsAllocation(std::size_t bytes)
{
    // Only once events are let through, so that the failure strikes inside a
    // refresh (the first one runs from the created event) and not while the
    // window's own objects are being made.
    uint32_t failing;
    return WindowEvents().Allows() && ReadNumberSetting("MEMSTATUS_TEST_FAIL_ALLOC", &failing) && failing == bytes;
}

bool SeamFailsLookup()
{
    char text[8];
    return ReadSetting("MEMSTATUS_TEST_FAIL_LOOKUP", text, sizeof text);
}

bool SeamFailsControl(uint32_t controlId)
{
    uint32_t failing;
    return ReadNumberSetting("MEMSTATUS_TEST_FAIL_CONTROL", &failing, 16) && failing == controlId;
}

void SeamReplaceSample(MemoryStatusRecord* sample)
{
    char path[MAX_PATH];
    if (!ReadSetting("MEMSTATUS_TEST_RECORD", path, sizeof path))
        return;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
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
        field = ParseUnsigned(p, 10);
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
    if (ReadNumberSetting("MEMSTATUS_TEST_REFRESH_SLEEP_MS", &milliseconds))
        Sleep(milliseconds);
}

void SeamLog(const char* event, const char* detail)
{
    char path[MAX_PATH];
    if (!ReadSetting("MEMSTATUS_TEST_LOG", path, sizeof path))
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
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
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
