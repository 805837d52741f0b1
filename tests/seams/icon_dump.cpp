// The window's icons as the system hands them out, written once the window is
// first shown to the file MEMSTATUS_TEST_ICON_FILE names: the icon test reads
// their pixels there, since another process cannot draw them.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "app/decimal_text.h"
#include "app/gdi_owners.h"
#include "tests/seams/seam_settings.h"
#include "tests/windows/top_down_dib.h"

namespace {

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

    const BITMAPINFO info = systest::TopDown32(width, height);
    void* bits = nullptr;
    MemoryDC dc(nullptr);
    // Declared before the selection, so that it is put back before the
    // bitmap is deleted.
    GdiObject<HBITMAP> bitmap(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc.Get() || !bitmap.Get() || !bits)
        return;
    ScopedSelect selected(dc.Get(), bitmap.Get());
    GdiObject<HBRUSH> magenta(CreateSolidBrush(RGB(255, 0, 255)));
    RECT all = {0, 0, width, height};
    FillRect(dc.Get(), &all, magenta.Get());
    DrawIconEx(dc.Get(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const uint32_t* pixels = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            AppendHex(pixels[y * width + x] & 0xFFFFFF, 6);
            AppendText(x + 1 < width ? " " : "\n");
        }
    }
}

}  // namespace

void seams::DumpWindowIcons(HWND window)
{
    wchar_t path[MAX_PATH];
    if (!ReadSetting(L"MEMSTATUS_TEST_ICON_FILE", path, MAX_PATH))
        return;
    g_iconLength = 0;
    AppendWindowIcon(window, "small", ICON_SMALL, SM_CXSMICON, SM_CYSMICON);
    AppendWindowIcon(window, "big", ICON_BIG, SM_CXICON, SM_CYICON);
    AppendText("end\n");
    // Written beside the file and renamed over it, so that a reader sees all
    // of it or nothing.
    wchar_t staging[MAX_PATH + 8];
    std::size_t length = 0;
    for (const wchar_t* p = path; *p && length < MAX_PATH; ++p)
        staging[length++] = *p;
    for (const wchar_t* p = L".new"; *p; ++p)
        staging[length++] = *p;
    staging[length] = L'\0';
    HANDLE file = CreateFileW(staging, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, g_iconText, static_cast<DWORD>(g_iconLength), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(staging, path, MOVEFILE_REPLACE_EXISTING);
}
