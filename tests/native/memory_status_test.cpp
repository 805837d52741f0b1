#include <gtest/gtest.h>

#include "memory/memory_status.h"

namespace {

TEST(PackWideMemoryStatus, KeepsFieldOrderAndSaturatesAboveFourGigabytes)
{
    const WideMemoryStatus wide = {
        0, 42, 0x1'0000'0000ull, 0xFFFFFFFFull, 0x2'5000'0000ull, 123, 0x7FFE'0000ull, 0x7FFF'FFFF'FFFFull};
    MemoryStatusRecord record;
    PackWideMemoryStatus(wide, &record);
    EXPECT_EQ(record.dwLength, 0u);
    EXPECT_EQ(record.dwMemoryLoad, 42u);
    EXPECT_EQ(record.dwTotalPhys, 0xFFFFFFFFu);  // exactly 2^32
    EXPECT_EQ(record.dwAvailPhys, 0xFFFFFFFFu);  // the largest that fits
    EXPECT_EQ(record.dwTotalPageFile, 0xFFFFFFFFu);
    EXPECT_EQ(record.dwAvailPageFile, 123u);
    EXPECT_EQ(record.dwTotalVirtual, 0x7FFE0000u);
    EXPECT_EQ(record.dwAvailVirtual, 0xFFFFFFFFu);
}

TEST(MemoryStatusRecord, HasTheThirtyTwoByteLayout)
{
    EXPECT_EQ(offsetof(MemoryStatusRecord, dwLength), 0u);
    EXPECT_EQ(offsetof(MemoryStatusRecord, dwMemoryLoad), 4u);
    EXPECT_EQ(offsetof(MemoryStatusRecord, dwTotalPhys), 8u);
    EXPECT_EQ(offsetof(MemoryStatusRecord, dwAvailPhys), 12u);
    EXPECT_EQ(offsetof(MemoryStatusRecord, dwTotalPageFile), 16u);
    EXPECT_EQ(offsetof(MemoryStatusRecord, dwAvailPageFile), 20u);
    EXPECT_EQ(offsetof(MemoryStatusRecord, dwTotalVirtual), 24u);
    EXPECT_EQ(offsetof(MemoryStatusRecord, dwAvailVirtual), 28u);
}

}  // namespace
