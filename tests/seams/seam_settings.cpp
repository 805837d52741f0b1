#include "tests/seams/seam_settings.h"

namespace seams {

bool ReadSetting(const wchar_t* name, wchar_t* buffer, DWORD capacity)
{
    const DWORD length = GetEnvironmentVariableW(name, buffer, capacity);
    return length > 0 && length < capacity;
}

bool ReadNumberSetting(const wchar_t* name, uint32_t* value, unsigned base)
{
    wchar_t wide[64];
    if (!ReadSetting(name, wide, sizeof wide / sizeof wide[0]))
        return false;
    // Digits are ASCII; anything else ends the number as it would in text.
    char text[64];
    for (int i = 0;; ++i) {
        text[i] = wide[i] < 0x80 ? static_cast<char>(wide[i]) : '?';
        if (!wide[i])
            break;
    }
    const char* p = text;
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    *value = ParseUnsigned(p, base);
    return true;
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

}  // namespace seams
