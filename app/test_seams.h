// Seams for the test build only. The shipped program compiles every one of
// them to nothing; the test build (MEMSTATUS_TEST_SEAMS) reads its
// instructions from environment variables:
//   MEMSTATUS_TEST_RECORD      file of eight unsigned numbers that replace
//                              each sample (read anew at every refresh)
//   MEMSTATUS_TEST_FAIL_ALLOC  a request of exactly this many bytes fails
//                              once events run (inside a refresh)
//   MEMSTATUS_TEST_FAIL_LOOKUP no library exports the memory function
//   MEMSTATUS_TEST_FAIL_CONTROL  hex identifier of a control whose
//                              creation fails
//   MEMSTATUS_TEST_REFRESH_SLEEP_MS  each refresh takes this much longer
//   MEMSTATUS_TEST_LOG         file that receives one line per event
#pragma once
#include <cstddef>
#include <cstdint>

struct MemoryStatusRecord;

#ifdef MEMSTATUS_TEST_SEAMS
bool SeamFailsAllocation(std::size_t bytes);
bool SeamFailsLookup();
bool SeamFailsControl(uint32_t controlId);
void SeamReplaceSample(MemoryStatusRecord* sample);
void SeamSlowRefresh();
// Appends "<tick count> <event> <detail>" to the log file, if one is set.
void SeamLog(const char* event, const char* detail = "");
void SeamLogNumber(const char* event, uint32_t number);
#else
inline bool SeamFailsAllocation(std::size_t) { return false; }
inline bool SeamFailsLookup() { return false; }
inline bool SeamFailsControl(uint32_t) { return false; }
inline void SeamReplaceSample(MemoryStatusRecord*) {}
inline void SeamSlowRefresh() {}
inline void SeamLog(const char*, const char* = "") {}
inline void SeamLogNumber(const char*, uint32_t) {}
#endif
