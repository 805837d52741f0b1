#include "app/refresh_cycle.h"

#include <windows.h>
#include <cstring>

#include "app/allocator.h"
#include "app/error_text.h"
#include "app/fatal_error.h"
#include "app/test_seams.h"
#include "memory/memory_figures.h"
#include "memory/memory_status.h"
#include "memory/usage_gauge.h"

namespace {

// The exact calling convention matters: on x86 a pointer without WINAPI
// would leave the callee's arguments on the stack after every call, which
// the x86-64 build (one convention only) could never show.
typedef void(WINAPI* GlobalMemoryStatusFunction)(LPMEMORYSTATUS);

const char kFunctionName[] = "GlobalMemoryStatus";

// Only the function's name is known, not its library, so the usual system
// libraries are searched in this order.
const char* const kSystemLibraries[] = {
    "Kernel32.dll", "Gdi32.dll", "User32.dll", "Advapi32.dll", "Mpr.dll", "Shell32.dll",
};

struct MemoryStatusBinding {
    HMODULE library;
    GlobalMemoryStatusFunction function;
};

MemoryStatusBinding g_binding;

// Bound by name at the first call, not linked at build time. The library that
// exports the function stays loaded until clean-up.
GlobalMemoryStatusFunction BoundMemoryStatusFunction()
{
    if (g_binding.function)
        return g_binding.function;

    for (const char* name : kSystemLibraries) {
        HMODULE library = LoadLibraryA(name);
        if (!library)
            continue;
        SeamLog("library-tried", name);
        FARPROC address = SeamFailsLookup() ? nullptr : GetProcAddress(library, kFunctionName);
        if (address) {
            g_binding.library = library;
            g_binding.function = reinterpret_cast<GlobalMemoryStatusFunction>(reinterpret_cast<void*>(address));
            SeamLog("bound", name);
            return g_binding.function;
        }
        FreeLibrary(library);
    }

    char message[160];
    SubstituteArgument(message, sizeof message, error_text::kExportNotFound, kFunctionName);
    ReportFatalError(message);
}

}  // namespace

void TakeMemorySample(MemoryStatusRecord* sample)
{
    GlobalMemoryStatusFunction globalMemoryStatus = BoundMemoryStatusFunction();
#if defined(_WIN64)
    // x86-64 twin only: its MEMORYSTATUS has pointer-sized byte counts, so it
    // calls the function with a record of its own and packs the result into
    // the 32-byte layout that the rest of the program reads, saturating as
    // the 32-bit function does on overflow.
    MEMORYSTATUS wide;
    std::memset(&wide, 0, sizeof wide);
    globalMemoryStatus(&wide);
    const WideMemoryStatus unpacked = {wide.dwLength,       wide.dwMemoryLoad,    wide.dwTotalPhys,
                                       wide.dwAvailPhys,    wide.dwTotalPageFile, wide.dwAvailPageFile,
                                       wide.dwTotalVirtual, wide.dwAvailVirtual};
    PackWideMemoryStatus(unpacked, sample);
#else
    static_assert(sizeof(MEMORYSTATUS) == sizeof(MemoryStatusRecord), "the 32-bit record is filled in place");
    globalMemoryStatus(reinterpret_cast<LPMEMORYSTATUS>(sample));
#endif
}

void RefreshDisplay()
{
    SeamLog("refresh-begin");
    // The sample is the refresh's first heap request and its only one of 32
    // bytes: the system test FatalError.SampleAllocation fails "the 32-byte
    // request", and FatalWhileShown counts requests from here
    // (LoadPercentText).
    // The function is given a record that is zero throughout, its length
    // field included; it fills the record in.
    auto* sample = static_cast<MemoryStatusRecord*>(AllocateBlock(sizeof(MemoryStatusRecord)));
    std::memset(sample, 0, sizeof *sample);
    TakeMemorySample(sample);
    SeamReplaceSample(sample);

    ShowMemoryFigures(*sample);
    DrawUsageGauge(sample->dwMemoryLoad, ids::kMainWindow, ids::kUsageCanvas, colour::kBrightGreen, colour::kDarkGreen);

    ReleaseBlock(sample);
    SeamSlowRefresh();
    SeamLog("refresh-end");
}

void RunRoutine(Routine routine)
{
    switch (routine) {
    case Routine::CreationHandler:
        // The window's creation handler does nothing but the first refresh,
        // so that the first figures are in place before the window is seen.
        RefreshDisplay();
        break;
    case Routine::RefreshDisplay:
        RefreshDisplay();
        break;
    }
}

void ReleaseMemoryStatusFunction()
{
    if (g_binding.library)
        FreeLibrary(g_binding.library);
    g_binding = MemoryStatusBinding();
}
