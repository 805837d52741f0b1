#include "memory/memory_figures.h"

#include <cstring>

#include "app/layout.h"
#include "app/allocator.h"
#include "app/window_layer.h"

std::size_t FormatDecimal(char* buffer, int64_t value)
{
    // Built by hand rather than with printf so that no locale can add
    // grouping or change the digits.
    char digits[kDecimalBufferSize];
    std::size_t count = 0;
    // Work on the magnitude as unsigned so that the most negative value
    // does not overflow when negated.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    std::size_t length = 0;
    if (value < 0)
        buffer[length++] = '-';
    while (count > 0)
        buffer[length++] = digits[--count];
    buffer[length] = '\0';
    return length;
}

char* DecimalText(int64_t value)
{
    char digits[kDecimalBufferSize];
    const std::size_t length = FormatDecimal(digits, value);
    char* text = static_cast<char*>(AllocateBlock(length + 1));
    std::memcpy(text, digits, length + 1);
    return text;
}

char* LoadPercentText(uint32_t load)
{
    static const char kSuffix[] = " %";
    char* number = DecimalText(load);
    const std::size_t numberLength = std::strlen(number);
    char* text = static_cast<char*>(AllocateBlock(numberLength + sizeof kSuffix));
    std::memcpy(text, number, numberLength);
    std::memcpy(text + numberLength, kSuffix, sizeof kSuffix);
    ReleaseBlock(number);
    return text;
}

char* KilobyteText(uint32_t bytes)
{
    // Byte counts are read as unsigned: a commit limit past 4 GB comes back
    // as 0xFFFFFFFF or another value above 2^31, and a signed reading would
    // show it as negative kilobytes. For unsigned values the floor of
    // bytes / 1024 is exactly the shift.
    return DecimalText(bytes >> 10);
}

namespace {

struct FigureField {
    uint32_t MemoryStatusRecord::*field;
    uint32_t labelId;
};

// The order in which the captions are written; it is not the order of the
// record's fields, where the paging file comes before the virtual space.
const FigureField kFigureFields[] = {
    {&MemoryStatusRecord::dwTotalPhys, ids::kTotalPhysLabel},
    {&MemoryStatusRecord::dwAvailPhys, ids::kAvailPhysLabel},
    {&MemoryStatusRecord::dwTotalVirtual, ids::kTotalVirtualLabel},
    {&MemoryStatusRecord::dwAvailVirtual, ids::kAvailVirtualLabel},
    {&MemoryStatusRecord::dwTotalPageFile, ids::kTotalPageFileLabel},
    {&MemoryStatusRecord::dwAvailPageFile, ids::kAvailPageFileLabel},
};

} // namespace

void ShowMemoryFigures(const MemoryStatusRecord& sample)
{
    // One caption text alive at a time: each is released as soon as its
    // label has taken a copy.
    char* text = LoadPercentText(sample.dwMemoryLoad);
    WriteTextProperty(ids::kMainWindow, ids::kLoadLabel, prop::kCaption, text);
    ReleaseBlock(text);

    for (const FigureField& figure : kFigureFields) {
        text = KilobyteText(sample.*figure.field);
        WriteTextProperty(ids::kMainWindow, figure.labelId, prop::kCaption, text);
        ReleaseBlock(text);
    }
}
