#include "memory/memory_status.h"

namespace {

uint32_t Saturate(uint64_t value)
{
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

}  // namespace

void PackWideMemoryStatus(const WideMemoryStatus& wide, MemoryStatusRecord* record)
{
    record->dwLength = wide.length;
    record->dwMemoryLoad = wide.memoryLoad;
    record->dwTotalPhys = Saturate(wide.totalPhys);
    record->dwAvailPhys = Saturate(wide.availPhys);
    record->dwTotalPageFile = Saturate(wide.totalPageFile);
    record->dwAvailPageFile = Saturate(wide.availPageFile);
    record->dwTotalVirtual = Saturate(wide.totalVirtual);
    record->dwAvailVirtual = Saturate(wide.availVirtual);
}
