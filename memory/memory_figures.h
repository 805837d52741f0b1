// The seven texts one memory sample becomes, and writing them into the
// labels. Every text is a new block from the allocator; the caller releases
// it with ReleaseBlock right after use.
#pragma once
#include <cstdint>

#include "memory/memory_status.h"

// FormatDecimal's text of the value, in a new block.
char* DecimalText(int64_t value);

// The load, one space and '%': 37 gives "37 %".
char* LoadPercentText(uint32_t load);

// Whole kilobytes, rounded down, of an unsigned 32-bit byte count.
char* KilobyteText(uint32_t bytes);

// Writes the seven captions of the main window from one sample.
void ShowMemoryFigures(const MemoryStatusRecord& sample);
