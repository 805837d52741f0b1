// The main window read as a screen reader reads it, from another process
// through Active Accessibility: the walk from the window's client object down
// through AccessibleChildren (every object's role, name, value, state and
// place, in reading order), hit testing, navigation, parents and the focus
// object, and objects held after the window has gone; a hundred walks that
// leave the program holding what it held; and the value-change events of
// the gauge, heard out of context.
//
// The program provides every object of the walk itself, so nothing here
// rests on the system's default objects (whose child-window objects answer
// E_NOTIMPL under Wine). Names come from the GBK captions through the ANSI
// code page, as the program converts them: the expected names are converted
// the same way, so they are Chinese under code page 936 and the same garbled
// characters as the captions under 1252.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/accessible_window.h"
#include "app/window_classes.h"
#include "tests/windows/accessible_reader.h"
#include "tests/windows/control_table.h"
#include "tests/windows/process_holdings.h"
#include "tests/windows/program_log.h"
#include "tests/windows/system_harness.h"

namespace {

using systest::ChildId;
using systest::ComApartment;
using systest::Describe;
using systest::Hex;
using systest::MemoryRecord;
using systest::Read;
using systest::Reading;
using systest::Ref;
using systest::Resolve;
using systest::RootObject;
using systest::Same;
using systest::Target;
using systest::Utf8;

struct WalkedNode {
    Target target;
    int depth;
    int parent;  // index in the walk, -1 for the root
};

// Depth first, in the order AccessibleChildren gives, as a screen reader's
// object navigation goes. *problems collects what failed on the way.
void WalkBelow(const Target& target, int depth, int index, std::vector<WalkedNode>* walk, std::string* problems)
{
    if (target.child != CHILDID_SELF)
        return;  // a simple element has no children
    long count = 0;
    HRESULT hr = target.object->get_accChildCount(&count);
    if (FAILED(hr)) {
        *problems += "get_accChildCount " + Hex(hr) + "; ";
        return;
    }
    if (count <= 0)
        return;
    std::vector<VARIANT> children(count);
    long got = 0;
    hr = AccessibleChildren(target.object.Get(), 0, count, children.data(), &got);
    if (FAILED(hr)) {
        *problems += "AccessibleChildren " + Hex(hr) + "; ";
        return;
    }
    for (long i = 0; i < got; ++i) {
        WalkedNode node{Target(), depth + 1, index};
        if (!Resolve(target, &children[i], &node.target)) {
            *problems += "a child that is neither an object nor a child id; ";
            continue;
        }
        walk->push_back(node);
        WalkBelow(node.target, depth + 1, static_cast<int>(walk->size()) - 1, walk, problems);
    }
}

std::vector<WalkedNode> Walk(HWND window, std::string* problems)
{
    std::vector<WalkedNode> walk;
    WalkedNode root{Target(), 0, -1};
    const HRESULT hr = RootObject(window, &root.target);
    if (FAILED(hr) || !root.target.object.Get()) {
        *problems += "AccessibleObjectFromWindow(OBJID_CLIENT) " + Hex(hr) + "; ";
        return walk;
    }
    walk.push_back(root);
    WalkBelow(root.target, 0, 0, &walk, problems);
    return walk;
}

std::wstring Decimal(unsigned long long n)
{
    return std::to_wstring(n);
}

// The figure as the window shows it: whole kilobytes of an unsigned count.
std::wstring Kilobytes(uint32_t bytes)
{
    return Decimal(bytes >> 10);
}

// The gauge's value as a progress bar gives it: the load label's number and
// "%" with no space ("61 %" shows as "61%").
std::wstring GaugeValue(uint32_t load)
{
    return std::to_wstring(load) + L"%";
}

std::string DescribeWalk(const std::vector<WalkedNode>& walk)
{
    std::string text;
    for (const WalkedNode& node : walk)
        text += std::string(2 * node.depth, ' ') + Describe(Read(node.target)) + "\n";
    return text;
}

// What the walk must give, in reading order.
enum class Place { Client, Row };
struct ExpectedNode {
    const char* what;  // for messages
    int depth;
    long role;
    const wchar_t* name;  // nullptr: the window's caption
    long state;
    Place place;
    uint32_t control;  // the layout's control whose window gives the place
};

// The records' fields as the rows below read them.
uint32_t Field(const MemoryRecord& r, int field)
{
    const uint32_t fields[] = {r.length,        r.load,          r.totalPhys,    r.availPhys,
                               r.totalPageFile, r.availPageFile, r.totalVirtual, r.availVirtual};
    return fields[field];
}
constexpr int kNoValue = -1;
constexpr int kLoadField = 1;

struct ExpectedRow {
    ExpectedNode node;
    int valueField;  // kNoValue, kLoadField (the gauge), or the figure's field
};

constexpr long kLeaf = STATE_SYSTEM_READONLY;
// The gauge is what a screen reader's focus lands on; it is focused while
// the window is the active one (the case brings it to the front first).
constexpr long kGauge = STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED;

const ExpectedRow kWalk[] = {
    {{"the window", 0, ROLE_SYSTEM_CLIENT, nullptr, STATE_SYSTEM_FOCUSABLE, Place::Client, 0}, kNoValue},
    {{"the gauge's group", 1, ROLE_SYSTEM_GROUPING, L"内存使用", 0, Place::Row, ids::kUsageGroup}, kNoValue},
    {{"the gauge", 2, ROLE_SYSTEM_PROGRESSBAR, L"内存使用", kGauge, Place::Row, ids::kUsageCanvas}, kLoadField},
    {{"the figures' group", 1, ROLE_SYSTEM_GROUPING, L"物理/虚拟内存(K)", 0, Place::Row, ids::kFiguresGroup}, kNoValue},
    {{"total physical", 2, ROLE_SYSTEM_STATICTEXT, L"总数", kLeaf, Place::Row, ids::kTotalPhysLabel}, 2},
    {{"available physical", 2, ROLE_SYSTEM_STATICTEXT, L"可用数", kLeaf, Place::Row, ids::kAvailPhysLabel}, 3},
    {{"total virtual", 2, ROLE_SYSTEM_STATICTEXT, L"虚拟总数", kLeaf, Place::Row, ids::kTotalVirtualLabel}, 6},
    {{"available virtual", 2, ROLE_SYSTEM_STATICTEXT, L"虚拟可用数", kLeaf, Place::Row, ids::kAvailVirtualLabel}, 7},
    {{"total paging file", 2, ROLE_SYSTEM_STATICTEXT, L"总分页数", kLeaf, Place::Row, ids::kTotalPageFileLabel}, 4},
    {{"available paging file", 2, ROLE_SYSTEM_STATICTEXT, L"可用分页数", kLeaf, Place::Row, ids::kAvailPageFileLabel},
     5},
};
constexpr int kWalkSize = static_cast<int>(sizeof kWalk / sizeof kWalk[0]);
constexpr int kRootNode = 0;
constexpr int kGaugeNode = 2;
constexpr int kFiguresGroupNode = 3;

// Every field distinct, and the load two digits, as a real one mostly is.
constexpr MemoryRecord kSample = {32, 61, 2146951168, 1073217536, 4293918720u, 3221225472u, 2147352576, 2013265920};

RECT ExpectedPlace(const ExpectedNode& node, HWND window, const std::vector<HWND>& rows)
{
    if (node.place == Place::Client)
        return systest::ClientRectOnScreen(window);
    const HWND control = rows[controls::RowOf(node.control)];
    return control ? systest::WindowRectOnScreen(control) : RECT{};
}

std::string ToString(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

POINT Centre(const RECT& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// accHitTest from the window's object down, as a screen reader follows the
// pointer: each object answers with the child under the point, until one
// answers with itself.
bool HitTest(const Target& root, POINT point, Target* found, std::string* why)
{
    Target at = root;
    for (int depth = 0; depth < 8; ++depth) {
        VARIANT answer;
        VariantInit(&answer);
        const HRESULT hr = at.object->accHitTest(point.x, point.y, &answer);
        if (hr != S_OK) {
            *why = "accHitTest " + Hex(hr) + " at depth " + std::to_string(depth);
            return false;
        }
        if (answer.vt == VT_I4 && answer.lVal == CHILDID_SELF) {
            *found = at;
            return true;
        }
        Target next;
        if (!Resolve(at, &answer, &next)) {
            *why = "accHitTest answered nothing at depth " + std::to_string(depth);
            return false;
        }
        if (next.child != CHILDID_SELF) {
            *found = next;
            return true;
        }
        at = next;
    }
    *why = "accHitTest never answered with the object itself";
    return false;
}

int IndexOf(const std::vector<WalkedNode>& walk, const Target& target)
{
    for (size_t i = 0; i < walk.size(); ++i)
        if (Same(walk[i].target, target))
            return static_cast<int>(i);
    return -1;
}

class ScreenReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result())) << Hex(m_com.Result());
        ASSERT_TRUE(m_program.StartShown(&m_window));
        m_rows = controls::ResolveRows(m_window);
        for (const ExpectedRow& want : kWalk) {
            if (want.node.place != Place::Row)
                continue;
            ASSERT_NE(nullptr, Row(want.node.control))
                << controls::Rows()[controls::RowOf(want.node.control)].name << " not found";
        }
        ASSERT_NE(nullptr, Row(ids::kLoadLabel)) << "the load label not found";
    }

    ComApartment m_com;
    systest::TestBuild m_program{kSample};
    HWND m_window = nullptr;
    std::vector<HWND> m_rows;

    HWND Row(uint32_t control) const { return m_rows[controls::RowOf(control)]; }
};

TEST_F(ScreenReader, WalkReadsEveryObjectInReadingOrderAndPointsAtTheControls)
{
    SYSTEST_ASSERT_SENT(systest::BringToForeground(m_window));
    std::string problems;
    const std::vector<WalkedNode> walk = Walk(m_window, &problems);
    EXPECT_EQ("", problems);
    ASSERT_EQ(static_cast<size_t>(kWalkSize), walk.size()) << DescribeWalk(walk);

    // The load label shows the number the gauge's value is made of.
    const std::string loadText = systest::WindowTextA(Row(ids::kLoadLabel));
    EXPECT_EQ(std::to_string(kSample.load) + " %", loadText);

    for (int i = 0; i < kWalkSize; ++i) {
        const ExpectedNode& want = kWalk[i].node;
        SCOPED_TRACE(want.what);
        const Reading got = Read(walk[i].target);
        EXPECT_EQ("", got.problems);
        EXPECT_EQ(want.depth, walk[i].depth);
        EXPECT_EQ(want.role, got.role);
        const std::wstring name = want.name ? systest::GbkAsThisSystemReadsIt(want.name)
                                            : systest::CaptionAsThisSystemReadsIt();
        EXPECT_EQ(Utf8(name), Utf8(got.name));
        if (kWalk[i].valueField == kNoValue) {
            EXPECT_FALSE(got.hasValue) << Utf8(got.value);
        } else {
            const uint32_t field = Field(kSample, kWalk[i].valueField);
            const std::wstring value = kWalk[i].valueField == kLoadField ? GaugeValue(field) : Kilobytes(field);
            EXPECT_TRUE(got.hasValue);
            EXPECT_EQ(Utf8(value), Utf8(got.value));
            // As shown: the figure's own label, the load label without its space.
            if (want.place == Place::Row && want.control != ids::kUsageCanvas) {
                EXPECT_EQ(systest::WindowTextA(Row(want.control)), Utf8(got.value));
            }
        }
        EXPECT_EQ(want.state, got.state) << std::hex << got.state;
        const RECT place = ExpectedPlace(want, m_window, m_rows);
        EXPECT_TRUE(EqualRect(&place, &got.place))
            << "at " << ToString(got.place) << ", the control at " << ToString(place);
    }

    // Each object's parent is the one above it in the walk; the window's
    // client object hangs below the window's own object.
    for (int i = 0; i < kWalkSize; ++i) {
        SCOPED_TRACE(kWalk[i].node.what);
        Ref<IDispatch> parent;
        const HRESULT hr = walk[i].target.object->get_accParent(parent.Out());
        ASSERT_EQ(S_OK, hr) << Hex(hr);
        ASSERT_NE(nullptr, parent.Get());
        VARIANT answer;
        answer.vt = VT_DISPATCH;
        answer.pdispVal = parent.Get();
        parent.Get()->AddRef();
        Target resolved;
        ASSERT_TRUE(Resolve(walk[i].target, &answer, &resolved));
        if (i == kRootNode) {
            // The system's object of the window itself. Wine 8 answers most
            // of its questions with E_NOTIMPL; its window it does give.
            HWND of = nullptr;
            EXPECT_EQ(S_OK, WindowFromAccessibleObject(resolved.object.Get(), &of));
            EXPECT_EQ(m_window, of);
            VARIANT role;
            VariantInit(&role);
            const HRESULT roleHr = resolved.object->get_accRole(ChildId(CHILDID_SELF), &role);
            if (roleHr != E_NOTIMPL) {
                EXPECT_EQ(S_OK, roleHr) << Hex(roleHr);
                EXPECT_EQ(ROLE_SYSTEM_WINDOW, role.vt == VT_I4 ? role.lVal : -1);
            }
        } else {
            EXPECT_EQ(walk[i].parent, IndexOf(walk, resolved)) << Describe(Read(resolved));
        }
    }

    // The focus object: the gauge, so that on activation the load is read.
    Target focused;
    std::string why;
    ASSERT_TRUE(systest::FocusObject(walk[kRootNode].target, &focused, &why)) << why;
    EXPECT_EQ(kGaugeNode, IndexOf(walk, focused)) << Describe(Read(focused));

    // Hit testing at each figure's centre, the gauge's, and a point of the
    // window that no control covers (between the two groups).
    struct HitCase {
        const char* what;
        POINT point;
        int node;
    };
    const RECT client = systest::ClientRectOnScreen(m_window);
    const RECT usage = systest::WindowRectOnScreen(Row(ids::kUsageGroup));
    const RECT figures = systest::WindowRectOnScreen(Row(ids::kFiguresGroup));
    std::vector<HitCase> hits = {
        {"the gauge", Centre(systest::WindowRectOnScreen(Row(ids::kUsageCanvas))), kGaugeNode},
        {"between the groups", {(usage.right + figures.left) / 2, (client.top + client.bottom) / 2}, kRootNode},
    };
    for (int i = kFiguresGroupNode + 1; i < kWalkSize; ++i)
        hits.push_back({kWalk[i].node.what, Centre(systest::WindowRectOnScreen(Row(kWalk[i].node.control))), i});
    for (const HitCase& hit : hits) {
        SCOPED_TRACE(hit.what);
        Target found;
        ASSERT_TRUE(HitTest(walk[kRootNode].target, hit.point, &found, &why)) << why;
        EXPECT_EQ(hit.node, IndexOf(walk, found)) << Describe(Read(found));
    }

    // Navigation among siblings and to the first and last child.
    struct NavigateCase {
        int from;
        long direction;
        int to;  // -1: nothing there
    };
    const NavigateCase moves[] = {
        {kRootNode, NAVDIR_FIRSTCHILD, 1},
        {kRootNode, NAVDIR_LASTCHILD, kFiguresGroupNode},
        {1, NAVDIR_NEXT, kFiguresGroupNode},
        {kFiguresGroupNode, NAVDIR_PREVIOUS, 1},
        {1, NAVDIR_PREVIOUS, -1},
        {kFiguresGroupNode, NAVDIR_NEXT, -1},
        {1, NAVDIR_FIRSTCHILD, kGaugeNode},
        {1, NAVDIR_LASTCHILD, kGaugeNode},
        {kGaugeNode, NAVDIR_NEXT, -1},
        {kFiguresGroupNode, NAVDIR_FIRSTCHILD, 4},
        {kFiguresGroupNode, NAVDIR_LASTCHILD, 9},
        {4, NAVDIR_NEXT, 5},
        {8, NAVDIR_NEXT, 9},
        {9, NAVDIR_PREVIOUS, 8},
        {9, NAVDIR_NEXT, -1},
        {4, NAVDIR_PREVIOUS, -1},
        {9, NAVDIR_FIRSTCHILD, -1},
    };
    for (const NavigateCase& move : moves) {
        SCOPED_TRACE(std::string(kWalk[move.from].node.what) + ", direction " + std::to_string(move.direction));
        VARIANT answer;
        VariantInit(&answer);
        const HRESULT hr = walk[move.from].target.object->accNavigate(move.direction,
                                                                      ChildId(walk[move.from].target.child), &answer);
        ASSERT_TRUE(SUCCEEDED(hr)) << Hex(hr);
        Target reached;
        if (!Resolve(walk[move.from].target, &answer, &reached)) {
            EXPECT_EQ(-1, move.to) << "reached nothing";
            continue;
        }
        EXPECT_EQ(move.to, IndexOf(walk, reached)) << Describe(Read(reached));
    }

    // Objects still held once the window has gone answer with an error, and
    // the program ends as usual: exit code 0, no crash.
    systest::CloseWithEsc(m_program.Child(), m_window);
    for (int i : {kRootNode, kGaugeNode, kWalkSize - 1}) {
        SCOPED_TRACE(std::string(kWalk[i].node.what) + ", held after the window has gone");
        BSTR text = nullptr;
        const HRESULT hr = walk[i].target.object->get_accValue(ChildId(CHILDID_SELF), &text);
        EXPECT_TRUE(FAILED(hr)) << Hex(hr);
        SysFreeString(text);
    }
}

// After a warm-up walk (the first one loads the accessibility libraries and
// sets COM up in the program), a hundred more leave every count of the
// program as it was. A reference the program kept for each walk, a window
// or a buffer made per question, shows as a hundred or more.
//
// COM answers another process's calls on threads of its own, which it
// starts as the calls come (under Wine up to three, each with 3 MiB of
// stack) and ends again when they have long been idle; when the walks make
// it start one, the private bytes may grow by that thread's share and no
// more, even when the thread has ended again by the last reading (under a
// busy machine a walk run grew by two 64 KiB steps with as many threads at
// the end as at the start). So the threads are counted after every walk,
// and the most that ran at once is what the walks made COM start.
constexpr SIZE_T kThreadStackShare = 4 * 1024 * 1024;

TEST_F(ScreenReader, AHundredWalksLeaveObjectsHandlesAndMemoryUnchanged)
{
    const DWORD pid = m_program.Child().Pid();
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    ASSERT_NE(nullptr, process);
    auto walkOnce = [&](std::string* problems) {
        std::vector<WalkedNode> walk = Walk(m_window, problems);
        for (const WalkedNode& node : walk)
            Read(node.target);
        return walk.size();
    };
    // The program at rest: it has answered a message, drawn everything, and
    // the counts have stopped moving.
    auto readAtRest = [&](systest::Holdings* holdings, long* threads) {
        DWORD_PTR result = 0;
        ASSERT_TRUE(systest::SendAndWait(m_window, WM_NULL, 0, 0, &result));
        ASSERT_TRUE(systest::WaitForPaintsDone(m_window));
        *holdings = systest::ReadHoldings(process, pid);
        systest::SettleCounts(process, pid, holdings);
        *threads = systest::Threads(pid);
    };

    std::string problems;
    ASSERT_EQ(static_cast<size_t>(kWalkSize), walkOnce(&problems)) << problems;
    systest::Holdings before = {};
    long threadsBefore = 0;
    ASSERT_NO_FATAL_FAILURE(readAtRest(&before, &threadsBefore));
    ASSERT_GT(before.user, 0) << "no USER count could be read";
    ASSERT_GT(before.handles, 0) << "no handle count could be read";
    ASSERT_GT(before.privateBytes, 0u) << "no private bytes could be read";
    ASSERT_GT(threadsBefore, 0) << "no thread count could be read";

    const DWORD start = GetTickCount();
    long threadsAtMost = threadsBefore;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(static_cast<size_t>(kWalkSize), walkOnce(&problems)) << "walk " << i + 1 << ": " << problems;
        const long threads = systest::Threads(pid);
        if (threads > threadsAtMost)
            threadsAtMost = threads;
    }
    const DWORD elapsed = GetTickCount() - start;
    systest::Holdings after = {};
    long threadsAfter = 0;
    ASSERT_NO_FATAL_FAILURE(readAtRest(&after, &threadsAfter));
    if (threadsAfter > threadsAtMost)
        threadsAtMost = threadsAfter;
    CloseHandle(process);
    std::printf("screen reader: 100 walks in %lu ms; before: %s, %ld threads; after: %s, %ld threads, %ld at most\n",
                static_cast<unsigned long>(elapsed), systest::Describe(before).c_str(), threadsBefore,
                systest::Describe(after).c_str(), threadsAfter, threadsAtMost);

    EXPECT_EQ("", systest::GdiChanges(before.gdi, after.gdi));
    EXPECT_EQ(before.user, after.user) << "USER objects changed";
    EXPECT_EQ(before.handles, after.handles) << "kernel handles changed";
    const long newThreads = threadsAtMost - threadsBefore;
    // A hundred walks are some six thousand calls: a leak in any of them
    // shows far beyond the system's share (the same as the soak's).
    EXPECT_LE(after.privateBytes, before.privateBytes + newThreads * kThreadStackShare + systest::kPrivateBytesSlack)
        << "private bytes grew from " << before.privateBytes << " to " << after.privateBytes << " with " << newThreads
        << " new threads";
    systest::CloseWithEsc(m_program.Child(), m_window);
}

// ---------------------------------------------------------------------------
// Value-change events, heard out of context as a screen reader hears them.
struct HeardEvent {
    HWND hwnd;
    LONG object;
    LONG child;
};
DWORD g_listenedPid = 0;
std::vector<HeardEvent> g_heard;

void CALLBACK HearEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (event == EVENT_OBJECT_VALUECHANGE && pid && pid == g_listenedPid)
        g_heard.push_back({hwnd, object, child});
}

// Out-of-context events arrive through this thread's message queue.
void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

struct LoadStep {
    const char* what;
    MemoryRecord record;
    int events;  // how many the step must raise
};

// The refresh timer's identifier: a WM_TIMER with it runs one refresh,
// exactly like a tick.
constexpr WPARAM kTimerId = 1000;

// Fed one after another to one running program, which starts with the
// first record.
constexpr MemoryRecord kStart = {0, 40, 1024, 2048, 4096, 8192, 16384, 32768};
const LoadStep kSteps[] = {
    {"the first percent again", kStart, 0},
    {"one percent more", {0, 41, 1024, 2048, 4096, 8192, 16384, 32768}, 1},
    {"every figure changed, the percent not", {0, 41, 2048, 4096, 8192, 16384, 32768, 65536}, 0},
    {"the full load", {0, 100, 2048, 4096, 8192, 16384, 32768, 65536}, 1},
    {"past 100", {0, 4294967295u, 2048, 4096, 8192, 16384, 32768, 65536}, 1},
    {"down to one digit", {0, 7, 2048, 4096, 8192, 16384, 32768, 65536}, 1},
    {"the same again", {0, 7, 1024, 1024, 1024, 1024, 1024, 1024}, 0},
};

TEST(ScreenReaderEvents, TheGaugeAnnouncesEachChangeOfThePercentOnce)
{
    ComApartment com;
    ASSERT_TRUE(SUCCEEDED(com.Result())) << Hex(com.Result());
    g_heard.clear();
    g_listenedPid = 0;
    // Hooked before the program starts, so the first refresh is heard too.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, HearEvent, 0, 0,
                                         WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(nullptr, hook);
    systest::TestBuild program(kStart);
    ASSERT_TRUE(program.Start(systest::EnvVars(), systest::StartWait::No)) << program.Child().Error();
    g_listenedPid = program.Child().Pid();
    HWND window = nullptr;
    ASSERT_TRUE(systest::WaitUntil(
        [&] {
            PumpMessages();
            return (window = program.Child().FindWindowOfProcess(window_class::kMainWindow)) != nullptr &&
                   IsWindowVisible(window);
        },
        systest::kWindowTimeoutMs))
        << "no main window";

    // Each step is shown by a refresh run as a tick runs it: a WM_TIMER
    // sent to the hidden timer window returns once the refresh has ended
    // and the program has announced what it announces (the event is queued
    // for this thread by then). A tick of the program's own that shows the
    // step first is heard the same way, and the sent one then finds the
    // percent unchanged. The log shows each refresh's end.
    HWND timer = FindWindowExA(window, nullptr, window_class::kTimer, nullptr);
    ASSERT_NE(nullptr, timer);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(systest::SendAndWait(window, WM_NULL, 0, 0, &answer));
    PumpMessages();
    EXPECT_EQ(0u, g_heard.size()) << "the first refresh and the ticks after it announce nothing";

    for (const LoadStep& step : kSteps) {
        SCOPED_TRACE(step.what);
        g_heard.clear();
        ASSERT_TRUE(program.SetRecord(step.record));
        const size_t ended = systest::Count(program.Log().Read(), "refresh-end");
        ASSERT_TRUE(systest::SendAndWait(timer, WM_TIMER, kTimerId, 0, &answer));
        const std::vector<systest::LogEntry> log = program.Log().WaitFor(
            [&](const std::vector<systest::LogEntry>& l) { return systest::Count(l, "refresh-end") > ended; });
        ASSERT_GT(systest::Count(log, "refresh-end"), ended) << systest::Dump(log);
        PumpMessages();
        ASSERT_EQ(static_cast<size_t>(step.events), g_heard.size());
        for (const HeardEvent& heard : g_heard) {
            EXPECT_EQ(window, heard.hwnd);
            EXPECT_EQ(OBJID_CLIENT, heard.object);
            Ref<IAccessible> object;
            VARIANT child;
            VariantInit(&child);
            const HRESULT hr = AccessibleObjectFromEvent(heard.hwnd, static_cast<DWORD>(heard.object),
                                                         static_cast<DWORD>(heard.child), object.Out(), &child);
            ASSERT_EQ(S_OK, hr) << Hex(hr);
            Target target;
            target.object = object;
            ASSERT_TRUE(Resolve(target, &child, &target));
            const Reading reading = Read(target);
            EXPECT_EQ(ROLE_SYSTEM_PROGRESSBAR, reading.role) << Describe(reading);
            EXPECT_EQ(Utf8(GaugeValue(step.record.load)), Utf8(reading.value)) << Describe(reading);
        }
    }
    UnhookWinEvent(hook);
    systest::CloseWithEsc(program.Child(), window);
}

}  // namespace
