#include "app/error_text.h"

namespace error_text {
const char kBoxCaption[] = "\xB4\xED\xCE\xF3";
const char kWindowLoadFailed[] = "\xD4\xD8\xC8\xEB\xC6\xF4\xB6\xAF\xB4\xB0\xBF\xDA\xCA\xA7\xB0\xDC";
const char kAllocationFailed[] = "\xB7\xD6\xC5\xE4 %d \xD7\xD6\xBD\xDA\xC4\xDA\xB4\xE6\xCA\xA7\xB0\xDC!";
const char
    kExportNotFound[] = "\xCE\xDE\xB7\xA8\xD5\xD2\xB5\xBD\xD6\xB8\xB6\xA8"
                        "DLL\xBF\xE2\xCE\xC4\xBC\xFE\xD6\xD0\xB5\xC4\xCA\xE4\xB3\xF6\xC3\xFC\xC1\xEE\xA1\xB0%s\xA1\xB1";
}  // namespace error_text

namespace {

const char kOpeningLine[] = "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!";    // 运行时出错!
const char kMessageHeading[] = "\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA";  // 错误信息：

// Appends text at buffer[length], keeping room for the terminating zero.
std::size_t Append(char* buffer, std::size_t capacity, std::size_t length, const char* text)
{
    while (*text && length + 1 < capacity)
        buffer[length++] = *text++;
    buffer[length] = '\0';
    return length;
}

}  // namespace

std::size_t SubstituteArgument(char* buffer, std::size_t capacity, const char* pattern, const char* argument)
{
    if (capacity == 0)
        return 0;
    std::size_t length = 0;
    buffer[0] = '\0';
    bool substituted = false;
    for (const char* p = pattern; *p && length + 1 < capacity; ++p) {
        if (!substituted && p[0] == '%' && (p[1] == 'd' || p[1] == 's')) {
            length = Append(buffer, capacity, length, argument);
            substituted = true;
            ++p;
            continue;
        }
        buffer[length++] = *p;
        buffer[length] = '\0';
    }
    return length;
}

std::size_t ComposeErrorBoxText(char* buffer, std::size_t capacity, const char* message)
{
    if (capacity == 0)
        return 0;
    buffer[0] = '\0';
    std::size_t length = Append(buffer, capacity, 0, kOpeningLine);
    length = Append(buffer, capacity, length, "\n\n");
    length = Append(buffer, capacity, length, kMessageHeading);
    return Append(buffer, capacity, length, message);
}
