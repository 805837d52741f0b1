// The decimal text of an integer, written without allocating: the figures
// of the memory display and the byte count of the allocation-failure report
// both use it, and the report must not allocate.
#pragma once
#include <cstddef>
#include <cstdint>

// Longest decimal text of a 64-bit integer, sign and terminating zero included.
constexpr std::size_t kDecimalBufferSize = 21;

// Base 10, a leading '-' for negative values, no grouping or padding, the
// same under every locale. Writes the terminating zero; returns the length.
std::size_t FormatDecimal(char* buffer, int64_t value);
