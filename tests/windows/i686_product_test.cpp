// The 32-bit exe that the build ships, run itself, seen from outside: its
// window, the control tree, the texts, Esc, and the fatal path of the 32-bit
// test build. The x86-64 twin is tested in depth elsewhere; here the point is
// that the shipped bytes behave the same. On Windows the 32-bit exe runs
// natively. Under Wine on the test machines it runs through user-mode
// emulation, where a start is slow and the memory counters are garbage; so
// live texts are checked for their shape only, and every wait is long (but
// bounded).
//
// The build passes the two exes in MEMSTATUS_I686_EXE and
// MEMSTATUS_I686_TEST_EXE (the i686 tree is a build of its own, so there is
// no default beside this exe). The tests' names contain "I686", so that a
// run can take them or leave them out as a group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_classes.h"
#include "tests/windows/accessible_reader.h"
#include "tests/windows/control_table.h"
#include "tests/windows/files.h"
#include "tests/windows/system_harness.h"
#include "tests/windows/window_probe.h"

namespace {

using probe::Place;
using namespace controls;

// A 32-bit start under emulation takes seconds with the address space that
// tests/wine/wine.sh gives qemu. Without it (a run by hand, say) a start
// took a minute on a quiet machine and up to five on a busy one, and ending
// was slow too: at a load of seven, the 32-bit program still ran 60 s after
// its error box was dismissed. So wait long, but never without bound.
constexpr DWORD kEmulatedWindowTimeoutMs = 600000;
constexpr DWORD kEmulatedExitTimeoutMs = 300000;

// The path in the environment variable, or empty with a message that says
// what to set.
std::wstring ExePath(const wchar_t* variable, const char* what, std::string* problem)
{
    const std::wstring path = systest::EnvironmentVariable(variable);
    if (path.empty())
        *problem = systest::Narrow(variable) + " is not set: it must name " + what +
                   " of the i686 build (CMake passes it to these tests; by hand, set it to the full path)";
    return path;
}

// Each test starts only the program it needs. Were both started at once, a
// fatal-error box that pops up late (slow emulation can delay it by
// minutes) could take the foreground from the other program's window and
// swallow the Esc sent to it. With one program per test that cannot happen, and the
// tests may run in any order or each in a process of its own.
class I686Product : public ::testing::Test {
protected:
    // Starts the exe; under emulation that alone is slow, since
    // CreateProcess returns only once the emulated loader has come up.
    void Start(const wchar_t* variable, const char* what, const systest::EnvVars& env = {})
    {
        std::string problem;
        const std::wstring exe = ExePath(variable, what, &problem);
        ASSERT_TRUE(problem.empty()) << problem;
        m_startTick = GetTickCount();
        ASSERT_TRUE(m_child.Start(exe, env)) << m_child.Error();
    }
    int SecondsSinceStart() const { return static_cast<int>((GetTickCount() - m_startTick) / 1000); }

    systest::ChildProcess m_child;
    DWORD m_startTick = 0;
};

TEST_F(I686Product, FailedLookupShowsErrorBoxAndEndsWithMinus1)
{
    SYSTEST_SKIP_UNLESS_GBK_READS_BACK({"\xB4\xED\xCE\xF3"});
    ASSERT_NO_FATAL_FAILURE(
        Start(L"MEMSTATUS_I686_TEST_EXE", "memstatus_test.exe", {{L"MEMSTATUS_TEST_FAIL_LOOKUP", L"1"}}));
    HWND box = m_child.WaitForWindow(systest::kMessageBoxClass, kEmulatedWindowTimeoutMs);
    ASSERT_NE(nullptr, box) << "no error box within " << kEmulatedWindowTimeoutMs / 1000 << " s";
    RecordProperty("seconds_to_box", SecondsSinceStart());
    EXPECT_EQ("\xB4\xED\xCE\xF3", systest::WindowTextA(box))  // 错误 in GBK
        << probe::Escaped(systest::WindowTextA(box));
    EXPECT_TRUE(m_child.Running()) << "the program must wait for the box";

    SYSTEST_ASSERT_SENT(systest::PressKey(box, VK_RETURN));
    DWORD exitCode = 0;
    ASSERT_TRUE(m_child.WaitForExit(kEmulatedExitTimeoutMs, &exitCode)) << "still running after Enter on the box";
    EXPECT_EQ(0xFFFFFFFFu, exitCode) << std::hex << exitCode;
}

TEST_F(I686Product, WindowControlsTextsAndEscClosingWithExitCode0)
{
    SYSTEST_SKIP_UNLESS_GBK_READS_BACK(FixedTextsGbk());
    ASSERT_NO_FATAL_FAILURE(Start(L"MEMSTATUS_I686_EXE", "memstatus.exe"));
    HWND window = m_child.WaitForMainWindow(kEmulatedWindowTimeoutMs);
    ASSERT_NE(nullptr, window) << "no main window within " << kEmulatedWindowTimeoutMs / 1000 << " s";
    // Kept in the XML report: the start-up time under emulation is worth watching.
    RecordProperty("seconds_to_window", SecondsSinceStart());

    EXPECT_EQ(std::string(systest::kCaptionGbk), systest::WindowTextA(window))
        << probe::Escaped(systest::WindowTextA(window));
    EXPECT_TRUE(systest::SameClass(window, window_class::kMainWindow)) << systest::Narrow(systest::ClassName(window));
    EXPECT_EQ(probe::CentredOnScreen(), probe::PlaceInParent(window))
        << probe::ToString(probe::PlaceInParent(window)) << ", expected " << probe::ToString(probe::CentredOnScreen());

    std::vector<HWND> handles = ResolveRows(window);
    for (int parent : {kMain, RowOf(ids::kUsageGroup), RowOf(ids::kFiguresGroup)}) {
        const std::string parentName = parent == kMain ? "MainWindow" : Rows()[parent].name;
        HWND parentHwnd = parent == kMain ? window : handles[parent];
        if (!parentHwnd) {
            ADD_FAILURE() << parentName << " not found";
            continue;
        }
        EXPECT_EQ(ExpectedChildren(parent), ActualChildren(parentHwnd, parent))
            << "children of " << parentName << ", topmost first";
    }
    for (int i = 0; i < RowCount(); ++i) {
        if (!handles[i])
            continue;  // already reported above
        const std::string problem = CaptionProblem(Rows()[i], systest::WindowTextA(handles[i]));
        EXPECT_TRUE(problem.empty()) << Rows()[i].name << ": " << problem;
    }

    // What a screen reader reads first: the gauge, the focus object of the
    // window's client object. The load is garbage under emulation, so its
    // value is held to the load label's number.
    {
        systest::ComApartment com;
        ASSERT_TRUE(SUCCEEDED(com.Result())) << systest::Hex(com.Result());
        systest::Target root;
        systest::Target gauge;
        std::string why;
        const HRESULT hr = systest::RootObject(window, &root);
        ASSERT_EQ(S_OK, hr) << systest::Hex(hr);
        ASSERT_TRUE(systest::FocusObject(root, &gauge, &why)) << why;
        const std::string loadBefore = handles[RowOf(ids::kLoadLabel)]
                                           ? systest::WindowTextA(handles[RowOf(ids::kLoadLabel)])
                                           : "";
        const systest::Reading reading = systest::Read(gauge);
        EXPECT_EQ(ROLE_SYSTEM_PROGRESSBAR, reading.role) << systest::Describe(reading);
        EXPECT_EQ(systest::Utf8(systest::GbkAsThisSystemReadsIt(L"\u5185\u5b58\u4f7f\u7528")),  // 内存使用
                  systest::Utf8(reading.name));
        // A refresh may come between the two readings: the label before or after.
        ASSERT_NE(nullptr, handles[RowOf(ids::kLoadLabel)]);
        unsigned long long before = 0;
        unsigned long long after = 0;
        ASSERT_TRUE(ParseLoad(loadBefore, &before)) << loadBefore;
        const std::string loadAfter = systest::WindowTextA(handles[RowOf(ids::kLoadLabel)]);
        ASSERT_TRUE(ParseLoad(loadAfter, &after)) << loadAfter;
        const std::string value = systest::Utf8(reading.value);
        EXPECT_TRUE(value == std::to_string(before) + "%" || value == std::to_string(after) + "%")
            << "the gauge's value \"" << value << "\", the load label \"" << loadBefore << "\" then \"" << loadAfter
            << "\"";
    }

    SYSTEST_ASSERT_SENT(systest::PressKey(window, VK_ESCAPE));
    DWORD exitCode = 0;
    ASSERT_TRUE(m_child.WaitForExit(kEmulatedExitTimeoutMs, &exitCode)) << "still running after Esc";
    EXPECT_EQ(0u, exitCode) << std::hex << exitCode;
}

}  // namespace
