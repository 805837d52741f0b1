// What the test build's seams share: their instructions, read from
// environment variables, and the hand-over between the seams' files.
// Wide functions throughout, so that a file path outside the ANSI code page
// (a temp folder under a Chinese user name on an English system) arrives
// whole; the program's own texts stay ANSI.
//
// No seam takes memory from the program's allocator: the tests count the
// program's heap requests (MEMSTATUS_TEST_FAIL_ALLOC_AFTER_SHOWN), and a
// seam's own request would move the one they mean.
#pragma once
#include <windows.h>

#include <cstdint>

namespace seams {

// An environment variable's value; false when it is not set or does not fit.
bool ReadSetting(const wchar_t* name, wchar_t* buffer, DWORD capacity);

// An environment variable holding an unsigned number in `base` (10 or 16,
// with or without "0x"); false when it is not set.
bool ReadNumberSetting(const wchar_t* name, uint32_t* value, unsigned base = 10);

// The unsigned number at p after any white space, in `base`; p ends up after
// its last digit. No digits read as 0.
uint32_t ParseUnsigned(const char*& p, unsigned base);

// fault_injection.cpp: counting for MEMSTATUS_TEST_FAIL_ALLOC_AFTER_SHOWN
// starts now.
void StartCountingRequestsAfterShown();

// icon_dump.cpp: writes the window's icons to MEMSTATUS_TEST_ICON_FILE, if
// that is set.
void DumpWindowIcons(HWND window);

}  // namespace seams
