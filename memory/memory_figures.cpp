#include "memory/memory_figures.h"

#include <cstring>

#include "app/allocator.h"
#include "app/decimal_text.h"
#include "app/layout.h"
#include "app/window_layer.h"

char* DecimalText(int64_t value)
{
    char digits[kDecimalBufferSize];
    const std::size_t length = FormatDecimal(digits, value);
    char* text = static_cast<char*>(AllocateBlock(length + 1));
    std::memcpy(text, digits, length + 1);
    return text;
}

// Two blocks, in this order: the digits, then the joined text; the digits go
// back once the join exists. A test counts on that order: the system test
// FatalWhileShown fails the fourth heap request after the window is
// first shown (the sample, these two blocks, then the load label's copy of
// the text) and expects the error box to name the copy's 5 bytes. Another
// order or number of blocks here must change that test's kFailingRequest;
// the native case LoadPercentText.AsksForTheDigitsThenTheJoinedTextThen-
// ReleasesTheDigits fails first and says so.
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

}  // namespace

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
