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

// Counting for MEMSTATUS_TEST_FAIL_ALLOC_AFTER_SHOWN starts once the window
// has been shown.
bool g_windowShown = false;
uint32_t g_requestsSinceShown = 0;

// Room for both icons as text: at most 32 x 32 pixels of seven characters.
char g_iconText[12 * 1024];
std::size_t g_iconLength = 0;

void AppendText(const char* text)
{
    while (*text && g_iconLength + 1 < sizeof g_iconText)
        g_iconText[g_iconLength++] = *text++;
    g_iconText[g_iconLength] = '\0';
}

void AppendHex(uint32_t value, int digits)
{
    static const char kHex[] = "0123456789ABCDEF";
    char text[9];
    for (int i = 0; i < digits; ++i)
        text[i] = kHex[(value >> (4 * (digits - 1 - i))) & 0xF];
    text[digits] = '\0';
    AppendText(text);
}

void AppendNumber(uint32_t value)
{
    char digits[kDecimalBufferSize];
    FormatDecimal(digits, value);
    AppendText(digits);
}

// One of the window's icons as the system hands it out (WM_GETICON), drawn at
// the size it is shown at over magenta, which the program's icon never uses:
// "<name> <width> <height>" and one line of RRGGBB values per row, or
// "<name> none" when the window has no such icon.
void AppendWindowIcon(HWND window, const char* name, WPARAM which, int widthMetric, int heightMetric)
{
    AppendText(name);
    HICON icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, which, 0));
    const int width = GetSystemMetrics(widthMetric);
    const int height = GetSystemMetrics(heightMetric);
    if (!icon || width <= 0 || height <= 0 || width > 32 || height > 32) {
        AppendText(" none\n");
        return;
    }
    AppendText(" ");
    AppendNumber(static_cast<uint32_t>(width));
    AppendText(" ");
    AppendNumber(static_cast<uint32_t>(height));
    AppendText("\n");

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc && bitmap && bits) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, magenta);
        DeleteObject(magenta);
        DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
        GdiFlush();
        const uint32_t* pixels = static_cast<const uint32_t*>(bits);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                AppendHex(pixels[y * width + x] & 0xFFFFFF, 6);
                AppendText(x + 1 < width ? " " : "\n");
            }
        }
        SelectObject(dc, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
}

BOOL CALLBACK FindTimerWindow(HWND hwnd, LPARAM found)
{
    char name[32];
    if (GetClassNameA(hwnd, name, sizeof name) && lstrcmpA(name, "MemStatusTimer") == 0) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

bool SeamFailsAllocation(std::size_t bytes)
{
    uint32_t failing;
    if (g_windowShown && ReadNumberSetting("MEMSTATUS_TEST_FAIL_ALLOC_AFTER_SHOWN", &failing) &&
        ++g_requestsSinceShown == failing)
        return true;
    // Only once events are let through, so that the failure strikes inside a
    // refresh (the first one runs from the created event) and not while the
    // window's own objects are being made.
    return WindowEventGate().Allows() && ReadNumberSetting("MEMSTATUS_TEST_FAIL_ALLOC", &failing) && failing == bytes;
}

void SeamWindowShown(void* window)
{
    g_windowShown = true;
    // Whether the timer's first tick is already due tells from when it
    // counts: ticks are never early, so one counted from this showing
    // cannot have fallen due yet, while one counted from the timer's
    // creation has once the first refresh took longer than an interval.
    HWND timer = nullptr;
    EnumChildWindows(static_cast<HWND>(window), FindTimerWindow, reinterpret_cast<LPARAM>(&timer));
    if (timer)
        SeamLogTickPending(timer);
    else
        SeamLog("tick-pending", "no-timer");
    char path[MAX_PATH];
    if (!ReadSetting("MEMSTATUS_TEST_ICON_FILE", path, sizeof path))
        return;
    HWND hwnd = static_cast<HWND>(window);
    g_iconLength = 0;
    AppendWindowIcon(hwnd, "small", ICON_SMALL, SM_CXSMICON, SM_CYSMICON);
    AppendWindowIcon(hwnd, "big", ICON_BIG, SM_CXICON, SM_CYICON);
    AppendText("end\n");
    // Written beside the file and renamed over it, so that a reader sees all
    // of it or nothing.
    char staging[MAX_PATH + 8];
    std::size_t length = 0;
    for (const char* p = path; *p && length < MAX_PATH; ++p)
        staging[length++] = *p;
    const char kSuffix[] = ".new";
    for (const char* p = kSuffix; *p; ++p)
        staging[length++] = *p;
    staging[length] = '\0';
    HANDLE file = CreateFileA(staging, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, g_iconText, static_cast<DWORD>(g_iconLength), &written, nullptr);
    CloseHandle(file);
    MoveFileExA(staging, path, MOVEFILE_REPLACE_EXISTING);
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

void SeamLogTickPending(void* timerWindow)
{
    // A question to the queue, not a clock: it holds however late this
    // process runs. PM_NOREMOVE leaves the tick where it is.
    MSG message;
    const bool pending = PeekMessageA(&message, static_cast<HWND>(timerWindow), WM_TIMER, WM_TIMER,
                                      PM_NOREMOVE | PM_NOYIELD) != FALSE;
    SeamLog("tick-pending", pending ? "yes" : "no");
}

void SeamLogSystemMenu(void* window)
{
    // The system menu's items are given their final states (greyed or not)
    // before the menu shows, so by the time it waits for input this is what
    // the user sees. A menu of another process cannot be read from outside
    // under Wine, hence the log.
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
