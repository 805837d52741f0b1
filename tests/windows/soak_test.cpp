// Soak: the program refreshes thousands of times, driven from outside through
// its refresh timer, and must come out of it holding exactly what it held
// before: the same GDI objects of every kind, USER objects, kernel handles
// and private bytes. A pen, brush, DC or text buffer leaked once per refresh
// shows as thousands of extra objects or hundreds of kilobytes; one GDI
// object leaked every thousand refreshes still shows as ten. Handles and
// private bytes are read once they have settled, and may differ by the
// system's small share (SettleCounts, HandleSlack).
//
// MEMSTATUS_SOAK_REFRESHES sets the number of refreshes after the warm-up
// (10000 by default; the benchmark script runs 100000).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/window_classes.h"
#include "tests/windows/control_table.h"
#include "tests/windows/system_harness.h"

namespace {

// The refresh timer is a hidden child window of this class; a WM_TIMER with
// its timer identifier runs one refresh, exactly like a tick.
constexpr WPARAM kTimerId = 1000;
constexpr int kWarmUpRefreshes = 300;
constexpr int kDefaultRefreshes = 10000;

// ---------------------------------------------------------------------------
// What a process holds, read from outside. Each count first asks the
// documented function; Wine answers some of them with 0 (not implemented),
// and a live GUI process never truly has 0, so then the same quantity is
// read another way.

// Wine keeps every process's GDI objects in a table of 65536 entries of 24
// bytes that the process's PEB points to (the layout Windows uses for its
// shared GDI table); an entry in use has a non-zero type. The upper half of
// an object's handle is kept in the entry: its low seven bits are the kind
// of object, the same numbers on Windows and under Wine.
struct GdiHandleEntry {
    uint64_t object;
    uint32_t owner;
    uint16_t upper;
    uint8_t type;
    uint8_t flags;
    uint64_t userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24, "one GDI table entry is 24 bytes");
constexpr size_t kGdiTableEntries = 0x10000;
#ifdef _WIN64
constexpr size_t kPebGdiTableOffset = 0xF8;  // PEB.GdiSharedHandleTable
#else
constexpr size_t kPebGdiTableOffset = 0x94;
#endif

template <typename Function>
Function NtdllFunction(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// The kinds of GDI object, by their number in the handle.
std::string KindName(int kind)
{
    switch (kind) {
    case 0x01:
        return "DC";
    case 0x04:
        return "region";
    case 0x05:
        return "bitmap";
    case 0x08:
        return "palette";
    case 0x0A:
        return "font";
    case 0x10:
        return "brush";
    case 0x30:
        return "pen";
    case 0x41:
        return "memory DC";
    case 0x50:
        return "extended pen";
    }
    char text[16];
    std::snprintf(text, sizeof text, "kind 0x%02X", kind);
    return text;
}
constexpr int kRegionKind = 0x04;

// GDI objects by kind. Regions are left out: they are the window manager's.
// Each paint holds its update region as a region object while it runs, so a
// reading that falls into any paint of the program (its own timer goes on
// ticking and repainting its labels during the soak) sees one more region
// than a reading a moment later. Measured under Wine: of 400 readings taken
// right after a refresh 16 saw one region more, of 400 taken at any moment
// 2 did, and none saw another kind change. Such a region, there at the
// reading before the soak and gone at the one after, is what once made the
// total fall by one. The program itself makes no regions.
struct GdiCounts {
    long total = -1;            // every kind, regions included
    std::map<int, long> kinds;  // regions left out; empty when unknown
};

// Read from the process's table (Wine); false when it cannot be read.
bool GdiTableCounts(HANDLE process, GdiCounts* counts)
{
    using QueryInformationProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    auto query = NtdllFunction<QueryInformationProcess>("NtQueryInformationProcess");
    PROCESS_BASIC_INFORMATION basic = {};
    ULONG length = 0;
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0)
        return false;
    uintptr_t table = 0;
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<const char*>(basic.PebBaseAddress) + kPebGdiTableOffset, &table,
                           sizeof table, &read) ||
        !table)
        return false;
    std::vector<GdiHandleEntry> entries(kGdiTableEntries);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(),
                           entries.size() * sizeof(GdiHandleEntry), &read))
        return false;
    counts->total = 0;
    counts->kinds.clear();
    for (const GdiHandleEntry& entry : entries) {
        if (entry.type == 0)
            continue;
        ++counts->total;
        const int kind = entry.upper & 0x7F;
        if (kind != kRegionKind)
            ++counts->kinds[kind];
    }
    return true;
}

// Windows counts a process's GDI objects itself, and there the update region
// of a paint is the system's, not the process's; Wine answers 0 and keeps
// the objects in the process's own table, read then by kind.
GdiCounts GdiObjects(HANDLE process)
{
    GdiCounts counts;
    if (const DWORD count = GetGuiResources(process, GR_GDIOBJECTS)) {
        counts.total = static_cast<long>(count);
        return counts;
    }
    GdiTableCounts(process, &counts);
    return counts;
}

// The GDI objects the program owns agree in two readings.
bool SameOwnedObjects(const GdiCounts& a, const GdiCounts& b)
{
    return a.kinds.empty() || b.kinds.empty() ? a.total == b.total : a.kinds == b.kinds;
}

// What differs between two readings, kind by kind (or the totals where no
// kinds are known); empty when nothing does.
std::string GdiChanges(const GdiCounts& before, const GdiCounts& after)
{
    if (before.kinds.empty() || after.kinds.empty())
        return before.total == after.total
                   ? ""
                   : "GDI objects " + std::to_string(before.total) + " -> " + std::to_string(after.total);
    std::map<int, std::pair<long, long>> both;
    for (const auto& kv : before.kinds)
        both[kv.first].first = kv.second;
    for (const auto& kv : after.kinds)
        both[kv.first].second = kv.second;
    std::string changes;
    for (const auto& kv : both)
        if (kv.second.first != kv.second.second)
            changes += KindName(kv.first) + " " + std::to_string(kv.second.first) + " -> " +
                       std::to_string(kv.second.second) + "; ";
    return changes;
}

std::string Describe(const GdiCounts& counts)
{
    std::string text = std::to_string(counts.total);
    if (counts.kinds.empty())
        return text;
    text += " (";
    for (const auto& kv : counts.kinds)
        text += KindName(kv.first) + " " + std::to_string(kv.second) + ", ";
    return text + "regions aside)";
}

// Windows are the USER objects a GUI program makes; with no count from the
// system, every window of the process is counted: top-level, children at
// any depth, and message-only windows.
BOOL CALLBACK CountChild(HWND, LPARAM counter)
{
    ++*reinterpret_cast<long*>(counter);
    return TRUE;
}

struct WindowCount {
    DWORD pid;
    long count;
};

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM param)
{
    auto* counting = reinterpret_cast<WindowCount*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == counting->pid) {
        ++counting->count;
        EnumChildWindows(hwnd, CountChild, reinterpret_cast<LPARAM>(&counting->count));
    }
    return TRUE;
}

long UserObjects(HANDLE process, DWORD pid)
{
    DWORD count = GetGuiResources(process, GR_USEROBJECTS);
    if (count)
        return static_cast<long>(count);
    WindowCount counting = {pid, 0};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&counting));
    for (HWND hwnd = nullptr; (hwnd = FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr)) != nullptr;)
        CountTopLevel(hwnd, reinterpret_cast<LPARAM>(&counting));
    return counting.count;
}

// The system's handle list (SystemExtendedHandleInformation), one entry per
// handle of every process.
struct SystemHandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG access;
    USHORT creatorBackTrace;
    USHORT objectType;
    ULONG attributes;
    ULONG reserved;
};
struct SystemHandleList {
    ULONG_PTR count;
    ULONG_PTR reserved;
    SystemHandleEntry entries[1];
};
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr NTSTATUS kStatusInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);

long HandleListCount(DWORD pid)
{
    using QuerySystemInformation = NTSTATUS(NTAPI*)(ULONG, void*, ULONG, ULONG*);
    auto query = NtdllFunction<QuerySystemInformation>("NtQuerySystemInformation");
    if (!query)
        return -1;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ULONG needed = 0;
        NTSTATUS status = query(kSystemExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                                &needed);
        if (status == kStatusInfoLengthMismatch && buffer.size() < (64u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0)
            return -1;
        break;
    }
    const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
    long count = 0;
    for (ULONG_PTR i = 0; i < list->count; ++i)
        if (list->entries[i].processId == pid)
            ++count;
    return count;
}

long KernelHandles(HANDLE process, DWORD pid)
{
    DWORD count = 0;
    if (GetProcessHandleCount(process, &count) && count)
        return static_cast<long>(count);
    return HandleListCount(pid);
}

// Private bytes: committed memory that belongs to the process alone. Where
// the system reports no figure, the committed private regions of its address
// space are added up, which is what the figure means.
SIZE_T PrivateBytes(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters) &&
        counters.PrivateUsage)
        return counters.PrivateUsage;
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region;
    const char* address = nullptr;
    while (VirtualQueryEx(process, address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address)
            break;
        address = next;
    }
    return total;
}

// Resident memory (Wine reads it from the process's Unix side). It goes on
// the soak line for the benchmark script, which judges its growth; pages
// come and go with the machine's paging, so this test does not compare it.
SIZE_T WorkingSet(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.WorkingSetSize : 0;
}

struct Holdings {
    GdiCounts gdi;
    long user;
    long handles;
    SIZE_T privateBytes;
    SIZE_T workingSet;
};

Holdings ReadHoldings(HANDLE process, DWORD pid)
{
    return {GdiObjects(process), UserObjects(process, pid), KernelHandles(process, pid), PrivateBytes(process),
            WorkingSet(process)};
}

std::string Describe(const Holdings& h)
{
    return "GDI " + Describe(h.gdi) + ", USER " + std::to_string(h.user) + ", handles " + std::to_string(h.handles) +
           ", private bytes " + std::to_string(h.privateBytes) + ", working set " + std::to_string(h.workingSet);
}

// ---------------------------------------------------------------------------

int RefreshesToRun()
{
    const char* text = std::getenv("MEMSTATUS_SOAK_REFRESHES");
    int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : kDefaultRefreshes;
}

// The windows a refresh touches: the timer child that runs it and the
// labels whose captions it rewrites.
struct Target {
    HWND mainWindow;
    HWND timer;
    std::vector<HWND> labels;
};

BOOL CALLBACK CollectLabel(HWND child, LPARAM param)
{
    if (systest::SameClass(child, window_class::kLabel))
        reinterpret_cast<Target*>(param)->labels.push_back(child);
    return TRUE;
}

bool FindTarget(HWND mainWindow, Target* target)
{
    target->mainWindow = mainWindow;
    target->timer = FindWindowExA(mainWindow, nullptr, window_class::kTimer, nullptr);
    target->labels.clear();
    EnumChildWindows(mainWindow, CollectLabel, reinterpret_cast<LPARAM>(target));
    return target->timer && !target->labels.empty();
}

// Bounds of one refresh. Generous: on a busy machine a healthy program can
// be held up for many seconds (another program starting, both cores taken),
// and only a program that has stopped working runs them out.
constexpr DWORD kAnswerTimeoutMs = 60000;
constexpr DWORD kPaintTimeoutMs = 60000;

// The labels repaint in the program's own message loop once the refresh has
// returned: wait until none of them has anything left to paint, so that
// every cycle paints as well as draws (sending the next tick at once would
// starve the paints, which come last in the queue). The paints usually
// follow within a millisecond, so the wait first only yields, then sleeps.
bool WaitForPaints(const Target& target)
{
    const DWORD start = GetTickCount();
    for (int looks = 0;; ++looks) {
        bool pending = false;
        for (HWND label : target.labels)
            if (GetUpdateRect(label, nullptr, FALSE)) {
                pending = true;
                break;
            }
        if (!pending)
            return true;
        if (GetTickCount() - start > kPaintTimeoutMs)
            return false;
        if (looks < 200)
            SwitchToThread();
        else
            Sleep(1);
    }
}

// One refresh exactly as a tick runs it, then its label repaints. The
// message is sent without SMTO_ABORTIFHUNG: with it the window system gives
// up at once on a program that has not asked for a message for five
// seconds, which a busy machine can cause in a healthy program. On failure
// *why says which half failed.
bool RefreshOnce(const Target& target, std::string* why)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(target.timer, WM_TIMER, kTimerId, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result)) {
        *why = "the timer window did not answer within " + std::to_string(kAnswerTimeoutMs / 1000) + " s (error " +
               std::to_string(GetLastError()) + ")";
        return false;
    }
    if (!WaitForPaints(target)) {
        *why = "the labels were not repainted within " + std::to_string(kPaintTimeoutMs / 1000) + " s";
        return false;
    }
    return true;
}

// Runs count refreshes; *slowestMs (when given) is the longest one took,
// answer and repaints together.
bool RefreshMany(const Target& target, int count, DWORD* slowestMs = nullptr)
{
    std::string why;
    for (int i = 0; i < count; ++i) {
        const DWORD start = GetTickCount();
        const bool done = RefreshOnce(target, &why);
        if (slowestMs && GetTickCount() - start > *slowestMs)
            *slowestMs = GetTickCount() - start;
        if (!done) {
            ADD_FAILURE() << "refresh " << i + 1 << " of " << count << ": " << why << "; the window "
                          << (IsWindow(target.mainWindow) ? "still exists" : "is gone");
            return false;
        }
    }
    return true;
}

// What the program holds while it rests: no refresh under way (it has just
// answered a message, and a refresh dispatches none) and no paint left to
// do. Its own timer still ticks once a second and may start a refresh right
// after, so readings are taken until two in a row agree.
bool ReadAtRest(HANDLE process, DWORD pid, const Target& target, Holdings* holdings)
{
    Holdings last = {};
    for (int reading = 0; reading < 20; ++reading) {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(target.mainWindow, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result) ||
            !systest::WaitForPaintsDone(target.mainWindow))
            return false;
        const Holdings now = ReadHoldings(process, pid);
        if (reading > 0 && SameOwnedObjects(now.gdi, last.gdi)) {
            *holdings = now;
            return true;
        }
        last = now;
    }
    return false;
}

// Kernel handles and private bytes are the process's, but not all of them
// are the program's doing: on Windows the loader's worker threads and the
// input and text services come and go in every GUI process, each with a
// handle or two and a stack or a heap page, for a while after a burst of
// work. So after the program has come to rest, these two are read again
// until they stop moving (three readings in a row, a quarter of a second
// apart, agree), for at most ten seconds. Under Wine they hold still at once.
void SettleCounts(HANDLE process, DWORD pid, Holdings* holdings)
{
    int steady = 1;
    const DWORD start = GetTickCount();
    while (steady < 3 && GetTickCount() - start < 10000) {
        Sleep(250);
        const long handles = KernelHandles(process, pid);
        const SIZE_T privateBytes = PrivateBytes(process);
        if (handles == holdings->handles && privateBytes == holdings->privateBytes) {
            ++steady;
        } else {
            steady = 1;
            holdings->handles = handles;
            holdings->privateBytes = privateBytes;
        }
    }
}

// What may still differ once the counts have settled, for the system's
// share: fewer handles than one leaked every 1,000 refreshes would add (so
// such a leak is caught), and 64 KiB of private memory (a stack's or heap's
// growth by the system's threads; a text buffer leaked on every refresh
// adds far more over thousands). GDI and USER objects are compared exactly:
// one GDI object leaked every 1,000 refreshes shows as ten of its kind.
long HandleSlack(int refreshes)
{
    const long perThousand = refreshes / 1000;
    return perThousand > 4 ? 4 : (perThousand > 0 ? perThousand - 1 : 0);
}
constexpr SIZE_T kPrivateBytesSlack = 64 * 1024;

// The load label's caption, "<n> %", proves that refreshes still reach it.
bool ShowsLoad(HWND mainWindow)
{
    struct Search {
        bool found;
    } search = {false};
    EnumChildWindows(
        mainWindow,
        [](HWND child, LPARAM param) -> BOOL {
            if (controls::ParseLoad(systest::WindowTextA(child))) {
                reinterpret_cast<Search*>(param)->found = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The shipped code itself: a tick sent from outside needs no test seam.
TEST(SoakTest, ThousandsOfRefreshesLeaveObjectsHandlesAndMemoryUnchanged)
{
    systest::ChildProcess child;
    ASSERT_TRUE(child.Start(systest::ProductPath())) << child.Error();
    HWND window = child.WaitForMainWindow();
    ASSERT_NE(nullptr, window);
    Target target;
    ASSERT_TRUE(FindTarget(window, &target)) << "no timer window or no labels";

    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, child.Pid());
    ASSERT_NE(nullptr, process);

    // The warm-up lets whatever the first refreshes set up once (font caches,
    // the bound library, DC caches) settle before the counting starts.
    ASSERT_TRUE(RefreshMany(target, kWarmUpRefreshes));
    Holdings before = {};
    ASSERT_TRUE(ReadAtRest(process, child.Pid(), target, &before)) << "the program never came to rest";
    SettleCounts(process, child.Pid(), &before);
    ASSERT_GT(before.gdi.total, 0) << "no GDI count could be read";
    ASSERT_GT(before.user, 0) << "no USER count could be read";
    ASSERT_GT(before.handles, 0) << "no handle count could be read";
    ASSERT_GT(before.privateBytes, 0u) << "no private bytes could be read";

    const int refreshes = RefreshesToRun();
    const DWORD start = GetTickCount();
    DWORD slowest = 0;
    ASSERT_TRUE(RefreshMany(target, refreshes, &slowest));
    const DWORD elapsed = GetTickCount() - start;
    Holdings after = {};
    ASSERT_TRUE(ReadAtRest(process, child.Pid(), target, &after)) << "the program never came to rest";
    SettleCounts(process, child.Pid(), &after);
    CloseHandle(process);

    std::printf("soak: %d refreshes in %lu ms (%.3f ms each, slowest %lu ms); before: %s; after: %s\n", refreshes,
                elapsed, static_cast<double>(elapsed) / refreshes, static_cast<unsigned long>(slowest),
                Describe(before).c_str(), Describe(after).c_str());
    EXPECT_EQ("", GdiChanges(before.gdi, after.gdi)) << "GDI objects changed over " << refreshes << " refreshes";
    EXPECT_EQ(before.user, after.user) << "USER objects changed";
    const long handleSlack = HandleSlack(refreshes);
    EXPECT_LE(after.handles - before.handles, handleSlack)
        << "kernel handles grew from " << before.handles << " to " << after.handles << " (the system's share may be "
        << handleSlack << ")";
    EXPECT_GE(after.handles - before.handles, -handleSlack)
        << "kernel handles fell from " << before.handles << " to " << after.handles;
    EXPECT_LE(after.privateBytes, before.privateBytes + kPrivateBytesSlack)
        << "private bytes grew from " << before.privateBytes << " to " << after.privateBytes
        << " (the system's share may be " << kPrivateBytesSlack << ")";

    // Still alive, still showing refreshed figures, and it closes as usual.
    EXPECT_TRUE(ShowsLoad(window));
    systest::CloseWithEsc(child, window);
}

}  // namespace
