// The seven texts one memory sample becomes, and writing them into the
// labels. Every text is a new block from the allocator; the caller releases
// it with ReleaseBlock right after use.
#pragma once
#include <cstddef>
#include <cstdint>

#include "memory/memory_status.h"

// Longest decimal text of a 64-bit integer, sign and terminating zero included.
constexpr std::size_t kDecimalBufferSize = 21;

// Base 10, a leading '-' for negative values, no grouping or padding, the
// same under every locale. Writes the terminating zero; returns the length.
std::size_t FormatDecimal(char* buffer, int64_t value);

char* DecimalText(int64_t value);

// The load, one space and '%': 37 gives "37 %".
char* LoadPercentText(uint32_t load);

// Whole kilobytes, rounded down, of an unsigned 32-bit byte count.
char* KilobyteText(uint32_t bytes);

// Writes the seven captions of the main window from one sample.
void ShowMemoryFigures(const MemoryStatusRecord& sample);
