#include "app/allocator.h"

#include <windows.h>

#include "app/decimal_text.h"
#include "app/error_text.h"
#include "app/fatal_error.h"
#include "app/test_seams.h"

void* AllocateBlock(std::size_t bytes)
{
    // No flags: blocks are not zeroed, and a failure comes back as null
    // rather than as a structured exception.
    void* block = SeamFailsAllocation(bytes) ? nullptr : HeapAlloc(GetProcessHeap(), 0, bytes);
    if (!block) {
        char count[kDecimalBufferSize];
        FormatDecimal(count, static_cast<int64_t>(bytes));
        char message[128];
        SubstituteArgument(message, sizeof message, error_text::kAllocationFailed, count);
        ReportFatalError(message);
    }
    return block;
}

void ReleaseBlock(void* block)
{
    if (block)
        HeapFree(GetProcessHeap(), 0, block);
}
