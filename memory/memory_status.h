// The memory sample as the rest of the program reads it: the 32-byte,
// eight-field record that the 32-bit GlobalMemoryStatus fills in.
#pragma once
#include <cstdint>

struct MemoryStatusRecord {
    uint32_t dwLength;
    uint32_t dwMemoryLoad;
    uint32_t dwTotalPhys;
    uint32_t dwAvailPhys;
    uint32_t dwTotalPageFile;
    uint32_t dwAvailPageFile;
    uint32_t dwTotalVirtual;
    uint32_t dwAvailVirtual;
};
static_assert(sizeof(MemoryStatusRecord) == 32, "the sample record is 32 bytes");

// What the 64-bit GlobalMemoryStatus reports: the same fields, the byte counts
// pointer-sized. Only the x86-64 twin ever has one.
struct WideMemoryStatus {
    uint32_t length;
    uint32_t memoryLoad;
    uint64_t totalPhys;
    uint64_t availPhys;
    uint64_t totalPageFile;
    uint64_t availPageFile;
    uint64_t totalVirtual;
    uint64_t availVirtual;
};

// Packs a wide record into the 32-bit layout. A byte count above 0xFFFFFFFF
// becomes 0xFFFFFFFF, which is what the 32-bit function reports on overflow.
void PackWideMemoryStatus(const WideMemoryStatus& wide, MemoryStatusRecord* record);
