// Seams for the test build only. The shipped program compiles every one of
// them to nothing; the test build (MEMSTATUS_TEST_SEAMS) links their
// definitions from tests/seams/ and reads its instructions from environment
// variables:
//   MEMSTATUS_TEST_RECORD      file of eight unsigned numbers that replace
//                              each sample (read anew at every refresh)
//   MEMSTATUS_TEST_FAIL_ALLOC  a request of exactly this many bytes fails
//                              once events run (inside a refresh)
//   MEMSTATUS_TEST_FAIL_ALLOC_AFTER_SHOWN  the Nth request (1 the first)
//                              after the window was first shown fails
//   MEMSTATUS_TEST_FAIL_LOOKUP no library exports the memory function
//   MEMSTATUS_TEST_FAIL_CONTROL  hex identifier of a control whose
//                              creation fails
//   MEMSTATUS_TEST_REFRESH_SLEEP_MS  each refresh takes this much longer
//   MEMSTATUS_TEST_LOG         file that receives one line per event
//   MEMSTATUS_TEST_ICON_FILE   file that receives the pixels of the window's
//                              small and large icons once it is shown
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
// The window has just been shown for the first time; logs "tick-pending"
// for its timer as below.
void SeamWindowShown(void* window);
// Logs "tick-pending yes" when a tick of this timer window has fallen due and
// waits in the queue, else "tick-pending no".
void SeamLogTickPending(void* timerWindow);
// The user is in the window's system menu and the menu waits for input:
// logs "menu-idle", one "menu-item <command> <on|grey> <key>" per item, and
// "menu-end".
void SeamLogSystemMenu(void* window);
// Appends "<tick count> <event> <detail>" to the log file, if one is set.
void SeamLog(const char* event, const char* detail = "");
void SeamLogNumber(const char* event, uint32_t number);
#else
inline bool SeamFailsAllocation(std::size_t)
{
    return false;
}
inline bool SeamFailsLookup()
{
    return false;
}
inline bool SeamFailsControl(uint32_t)
{
    return false;
}
inline void SeamReplaceSample(MemoryStatusRecord*) {}
inline void SeamSlowRefresh() {}
inline void SeamWindowShown(void*) {}
inline void SeamLogTickPending(void*) {}
inline void SeamLogSystemMenu(void*) {}
inline void SeamLog(const char*, const char* = "") {}
inline void SeamLogNumber(const char*, uint32_t) {}
#endif
