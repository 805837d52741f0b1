#include "tests/windows/system_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>

#include "app/layout.h"
#include "app/window_classes.h"
#include "app/window_font.h"
#include "tests/windows/files.h"
#include "tests/windows/process_start.h"
#include "tests/windows/window_probe.h"

namespace systest {

const char* const kCaptionGbk = FindLayout(ids::kMainWindow)->window.caption;
const wchar_t kCaptionW[] = L"Vexlo\u5185\u5B58\u76D1\u63A7\u663E\u793A";

namespace {

struct CaseInsensitiveLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};

// The current environment with extra variables, as a Unicode block: the
// paths in it (the scratch files under the temp folder) reach the program
// in UTF-16, whatever the ANSI code page could hold.
std::vector<wchar_t> BuildEnvironment(const EnvVars& extra)
{
    std::map<std::wstring, std::wstring, CaseInsensitiveLess> vars;
    std::vector<std::wstring> special;  // "=C:=C:\..." entries keep their place
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
            const std::wstring entry(p);
            const size_t eq = entry.find(L'=', 1);
            if (entry[0] == L'=' || eq == std::wstring::npos) {
                special.push_back(entry);
                continue;
            }
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        FreeEnvironmentStringsW(block);
    }
    for (const auto& variable : extra)
        vars[variable.first] = variable.second;
    std::vector<wchar_t> out;
    const auto append = [&out](const std::wstring& s) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(L'\0');
    };
    for (const auto& s : special)
        append(s);
    for (const auto& variable : vars)
        append(variable.first + L"=" + variable.second);
    out.push_back(L'\0');
    return out;
}

}  // namespace

// --- paths ---------------------------------------------------------------

std::wstring ExeDir()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD n = 0;
    // A longer path than the buffer comes back cut off, filling it.
    while ((n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()))) == buffer.size())
        buffer.resize(buffer.size() * 2);
    const std::wstring path(buffer.data(), n);
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L".\\" : path.substr(0, slash + 1);
}

std::wstring ProductPath()
{
    return EnvironmentVariable(L"MEMSTATUS_EXE", ExeDir() + L"memstatus.exe");
}

std::wstring TestBuildPath()
{
    return EnvironmentVariable(L"MEMSTATUS_TEST_EXE", ExeDir() + L"memstatus_test.exe");
}

std::wstring ArtifactDir()
{
    std::wstring dir = EnvironmentVariable(L"MEMSTATUS_ARTIFACTS_DIR", ExeDir() + L"artifacts");
    CreateDirectoryW(dir.c_str(), nullptr);
    if (dir.back() != L'\\' && dir.back() != L'/')
        dir += L'\\';
    return dir;
}

// --- ChildProcess ------------------------------------------------------------

ChildProcess::~ChildProcess()
{
    if (Running()) {
        if (::testing::Test::HasFailure())
            SaveScreenshot(CurrentTestName() + "_failure");
        Kill();
    }
    if (m_thread)
        CloseHandle(m_thread);
    if (m_process)
        CloseHandle(m_process);
}

bool ChildProcess::Start(const std::wstring& exe, const EnvVars& extraEnv, StartWait wait)
{
    if (m_process) {
        m_error = "already started";
        return false;
    }
    std::vector<wchar_t> env = BuildEnvironment(extraEnv);
    PROCESS_INFORMATION pi = {};
    if (!StartProcess(exe, env.data(), &pi, &m_error))
        return false;
    m_process = pi.hProcess;
    m_thread = pi.hThread;
    m_pid = pi.dwProcessId;
    // Passes this process's right to set the foreground on, where it has
    // one (ctest started from the console in front): the program's window
    // then takes the foreground as it shows, as when a user starts it.
    // Without the right this fails, and changes nothing.
    AllowSetForegroundWindow(m_pid);
    if (wait == StartWait::UntilIdle)
        WaitForInputIdle(m_process, 5000);
    return true;
}

bool ChildProcess::Running() const
{
    return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

bool ChildProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode)
{
    if (!m_process || WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0)
        return false;
    if (exitCode)
        GetExitCodeProcess(m_process, exitCode);
    return true;
}

DWORD ChildProcess::ExitCode() const
{
    DWORD code = STILL_ACTIVE;
    if (m_process)
        GetExitCodeProcess(m_process, &code);
    return code;
}

HWND ChildProcess::FindWindowOfProcess(const char* className) const
{
    for (HWND hwnd : TopLevelWindowsOf(m_pid))
        if (IsWindowVisible(hwnd) && SameClass(hwnd, className))
            return hwnd;
    return nullptr;
}

HWND ChildProcess::WaitForWindow(const char* className, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND hwnd = FindWindowOfProcess(className))
            return hwnd;
        if (!Running() || GetTickCount() - start >= timeoutMs)
            return nullptr;
        Sleep(50);
    }
}

HWND ChildProcess::WaitForMainWindow(DWORD timeoutMs)
{
    return WaitForWindow(window_class::kMainWindow, timeoutMs);
}

void ChildProcess::Kill()
{
    if (!m_process)
        return;
    TerminateProcess(m_process, 0xDEAD);
    WaitForSingleObject(m_process, 5000);
}

// --- windows -----------------------------------------------------------------

namespace {
BOOL CALLBACK FindPendingPaint(HWND hwnd, LPARAM found)
{
    if (!GetUpdateRect(hwnd, nullptr, FALSE))
        return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}
}  // namespace

bool WaitForPaintsDone(HWND top, DWORD timeoutMs)
{
    return WaitUntil(
        [&] {
            bool pending = GetUpdateRect(top, nullptr, FALSE) != FALSE;
            if (!pending)
                EnumChildWindows(top, FindPendingPaint, reinterpret_cast<LPARAM>(&pending));
            return !pending;
        },
        timeoutMs);
}

std::vector<HWND> TopLevelWindowsOf(DWORD pid)
{
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search = {pid, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s->pid)
                s->found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool SendAndWait(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR* result, DWORD timeoutMs)
{
    return SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_NORMAL, timeoutMs, result) != 0;
}

std::string WindowTextA(HWND hwnd)
{
    char buffer[1024] = {};
    const int n = GetWindowTextA(hwnd, buffer, sizeof(buffer));
    return std::string(buffer, n > 0 ? n : 0);
}

std::wstring WindowTextW(HWND hwnd)
{
    wchar_t buffer[1024] = {};
    const int n = GetWindowTextW(hwnd, buffer, 1024);
    return std::wstring(buffer, n > 0 ? n : 0);
}

std::wstring ClassName(HWND hwnd)
{
    wchar_t buffer[256] = {};
    const int n = GetClassNameW(hwnd, buffer, 256);
    return std::wstring(buffer, n > 0 ? n : 0);
}

bool SameClass(HWND hwnd, const char* className)
{
    return _wcsicmp(ClassName(hwnd).c_str(), Widen(className).c_str()) == 0;
}

RECT WindowRectOnScreen(HWND hwnd)
{
    RECT r = {};
    GetWindowRect(hwnd, &r);
    return r;
}

RECT ClientRectOnScreen(HWND hwnd)
{
    RECT r = {};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HFONT ProgramFont()
{
    // Made once and kept for the life of the test process.
    static const WindowFont* const font = [] {
        WindowFont* made = new WindowFont();
        made->Choose(probe::ProgramDpi());
        return made;
    }();
    return font->Get();
}

SIZE ScreenSize()
{
    return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

namespace {

// How to give a Windows desktop the code page of the program's texts.
const char kHowToSetCodePage936
    [] = "Under Wine run with LC_ALL=zh_CN.UTF-8 (scripts/test.sh does for every system but cp1252). On Windows set "
         "\"Language for non-Unicode programs\" (Control Panel, Region, Administrative, Change system locale) to "
         "Chinese (Simplified, PRC), with \"Use Unicode UTF-8 for worldwide language support\" cleared, and restart.";

}  // namespace

std::string CodePageProblem()
{
    const UINT codePage = GetACP();
    if (codePage == 936)
        return std::string();
    return "code page " + std::to_string(codePage) +
           ": this case reads or renders the program's GBK texts as Chinese characters, which only code page "
           "936 shows. " +
           kHowToSetCodePage936;
}

std::string GbkReadBackProblem(const std::vector<std::string>& gbkTexts)
{
    const UINT codePage = GetACP();
    if (codePage == 936)
        return std::string();
    for (const std::string& bytes : gbkTexts) {
        std::string back;
        const int length = static_cast<int>(bytes.size());
        const int wide = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
        if (wide > 0) {
            std::wstring characters(wide, L'\0');
            MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, &characters[0], wide);
            const int n = WideCharToMultiByte(CP_ACP, 0, characters.data(), wide, nullptr, 0, nullptr, nullptr);
            back.assign(n > 0 ? n : 0, '\0');
            if (n > 0)
                WideCharToMultiByte(CP_ACP, 0, characters.data(), wide, &back[0], n, nullptr, nullptr);
        }
        if (back != bytes)
            return "code page " + std::to_string(codePage) +
                   ": the program's GBK texts do not come back as the same bytes through this code page (it turns "
                   "them into other characters, or into replacement characters), and this case compares them byte "
                   "for byte. It holds under code page 936 and under 1252. " +
                   kHowToSetCodePage936;
    }
    return std::string();
}

std::string DisplayScaleProblem()
{
    // The primary display's real mode. A process that the system treats as
    // unaware of the display scale is told a screen size divided by the scale
    // where the system stretches its windows, while the mode stays in real
    // pixels. The test exes ask to be aware at start (dpi_aware.cpp), as the
    // program is, so this finds nothing unless the system refused them.
    DISPLAY_DEVICEW device = {};
    device.cb = sizeof device;
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i, device.cb = sizeof device) {
        if (!(device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE))
            continue;
        DEVMODEW mode = {};
        mode.dmSize = sizeof mode;
        if (!EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode))
            break;
        const SIZE screen = ScreenSize();
        if (static_cast<LONG>(mode.dmPelsWidth) == screen.cx && static_cast<LONG>(mode.dmPelsHeight) == screen.cy)
            return std::string();
        return "stretched display: the primary display is " + std::to_string(mode.dmPelsWidth) + " x " +
               std::to_string(mode.dmPelsHeight) + " pixels, but programs are told " + std::to_string(screen.cx) +
               " x " + std::to_string(screen.cy) +
               ", so the system enlarges the program's window as a picture and this case, which reads the screen "
               "pixel for pixel, cannot hold. Set the primary display's scale to 100% (Settings, System, Display, "
               "Scale) and sign in again.";
    }
    return std::string();  // no mode to compare with: nothing to say
}

std::wstring CaptionAsThisSystemReadsIt()
{
    wchar_t text[64] = {};
    const int n = MultiByteToWideChar(CP_ACP, 0, kCaptionGbk, -1, text, 64);
    return std::wstring(text, n > 0 ? n - 1 : 0);
}

// --- input -------------------------------------------------------------------

namespace {

// How long one input step may wait for the state it needs, and how long a
// pointer move may stay unseen before it counts as lost and is sent again.
constexpr DWORD kInputStateTimeoutMs = 60000;
constexpr DWORD kPointerMoveTimeoutMs = 3000;
// How long Windows may go on refusing the foreground before the case gives
// up on it: a refusal does not pass while another program keeps it.
constexpr DWORD kForegroundRefusedMs = 10000;

GUITHREADINFO ThreadInfoOf(HWND hwnd)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info);
    return info;
}

std::string Hex(HWND hwnd)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(hwnd));
    return text;
}

DWORD ProcessOf(HWND hwnd)
{
    DWORD pid = 0;
    if (hwnd)
        GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

// The keys of the keyboard's extended part: the flag tells them from the
// number pad's keys of the same scan code.
bool IsExtendedKey(WORD vk)
{
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
    case VK_RMENU:
    case VK_RCONTROL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_DIVIDE:
    case VK_NUMLOCK:
        return true;
    default:
        return false;
    }
}

INPUT KeyInput(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    return in;
}

bool SendInputs(std::vector<INPUT> inputs)
{
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// Waits, with the harness's generous bound, until the system reports the key
// down or up: on a busy machine the input can take seconds to arrive.
bool WaitForKeyState(WORD vk, bool down, DWORD timeoutMs = kStateTimeoutMs)
{
    return WaitUntil([&] { return ((GetAsyncKeyState(vk) & 0x8000) != 0) == down; }, timeoutMs);
}

// A mouse event pinned to a screen point: normalised absolute coordinates
// that map onto the pixel's centre. A button event that carries its own
// point lands there even if something moved the pointer in between. They
// span the primary screen (on Windows with more than one monitor too), the
// one the program's window is centred on.
INPUT MouseAt(POINT p, DWORD buttonFlags)
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>((p.x * 65536LL + 32768) / width);
    in.mi.dy = static_cast<LONG>((p.y * 65536LL + 32768) / height);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttonFlags;
    return in;
}

bool SendOne(INPUT in)
{
    return SendInput(1, &in, sizeof in) == 1;
}

// On a display that the system stretches, the pointer moves in real pixels
// and a program that is not aware of the scale is told its place divided by
// the scale and rounded: at 125 % a point asked for can come back a pixel
// off (the real pixel nearest to it maps back to its neighbour). There the
// pointer counts as arrived within a pixel; the click's own events carry the
// point, and the targets are whole buttons and captions.
int PointerTolerance()
{
    static const int tolerance = DisplayScaleProblem().empty() ? 0 : 1;
    return tolerance;
}

bool CursorIsAt(POINT p)
{
    const POINT now = CursorPos();
    const int tolerance = PointerTolerance();
    return std::abs(now.x - p.x) <= tolerance && std::abs(now.y - p.y) <= tolerance;
}

// Moves the pointer to p and waits until the window system reports it
// there. Windows keeps one record of the pointer, and GetCursorPos reads it.
// Wine keeps two: it answers GetCursorPos from its own record for 100 ms
// after a change and from the X server's pointer after that. So the
// position is read again once that time has passed: under Wine only then do
// both records agree that the pointer is at p, and no late pointer event
// from X can move it away; on Windows the second read finds what the first
// did, at the cost of a pause per click. Nothing asks which system runs. A
// move that is never seen did not arrive and is sent again.
bool MovePointerTo(POINT p, std::string* why)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kInputStateTimeoutMs) {
        if (!SendOne(MouseAt(p, 0))) {
            *why = "SendInput refused the move, error " + std::to_string(GetLastError());
            return false;
        }
        const bool seen = WaitUntil(
            [&] {
                if (!CursorIsAt(p))
                    return false;
                Sleep(150);
                return CursorIsAt(p);
            },
            kPointerMoveTimeoutMs);
        if (seen)
            return true;
    }
    const POINT now = CursorPos();
    *why = "the pointer never reached (" + std::to_string(p.x) + ", " + std::to_string(p.y) + "); it is at (" +
           std::to_string(now.x) + ", " + std::to_string(now.y) + ")";
    return false;
}

// Marks the running case skipped from inside a helper: GTEST_SKIP returns
// only from the function it is written in, so the helper returns false and
// its caller ends the case (SYSTEST_ASSERT_SENT).
void SkipRunningCase(const std::string& why)
{
    GTEST_MESSAGE_(why.c_str(), ::testing::TestPartResult::kSkip);
}

}  // namespace

POINT CursorPos()
{
    POINT p = {-1, -1};
    GetCursorPos(&p);
    return p;
}

bool BringToForeground(HWND hwnd)
{
    const HWND top = GetAncestor(hwnd, GA_ROOT);
    // Windows gives the foreground only to a process that may take it: one
    // that the foreground process started or allowed (AllowSetForegroundWindow,
    // see ChildProcess::Start), one that had the last input, and only while
    // the foreground is not locked. A ctest started from a terminal that is
    // not a console window (Windows Terminal, mintty), from a test explorer,
    // or after the user clicked elsewhere has no such right: then
    // SetForegroundWindow answers FALSE and the taskbar button flashes.
    // Under Wine the tests have a desktop of their own, and a window that
    // has just shown can lose the foreground to the desktop for a moment;
    // asking again brings it back. Only a refusal that lasts, with another
    // program's window in front, means the case cannot hold here.
    DWORD refusedSince = 0;
    bool refused = false;
    bool givenUp = false;
    const bool ready = WaitUntil(
        [&] {
            if (!IsWindow(top) || !IsWindowVisible(top) || !IsWindowEnabled(top))
                return false;
            const HWND foreground = GetForegroundWindow();
            if (foreground != top) {
                const bool granted = SetForegroundWindow(top) != FALSE;
                const bool othersHoldIt = foreground && ProcessOf(foreground) != ProcessOf(top);
                if (granted || !othersHoldIt) {
                    refused = false;
                } else if (!refused) {
                    refused = true;
                    refusedSince = GetTickCount();
                } else if (GetTickCount() - refusedSince >= kForegroundRefusedMs) {
                    givenUp = true;
                    return true;
                }
                return false;
            }
            return ThreadInfoOf(top).hwndActive == top;
        },
        kInputStateTimeoutMs);
    if (givenUp) {
        wchar_t title[128] = {};
        GetWindowTextW(GetForegroundWindow(), title, 128);
        SkipRunningCase("Windows did not give the program's window the foreground for " +
                        std::to_string(kForegroundRefusedMs / 1000) + " s; another program holds it (\"" +
                        Narrow(title) + "\", process " + std::to_string(ProcessOf(GetForegroundWindow())) +
                        "), and this test process may not take it from there. This case sends keys or clicks, "
                        "which must reach the program. Run ctest from a console window that is in front (cmd or "
                        "PowerShell in the classic console) and keep hands off the keyboard and mouse, or use the "
                        "desktop-safe test preset, which leaves such cases out.");
        return false;
    }
    if (!ready) {
        const GUITHREADINFO info = ThreadInfoOf(top);
        ADD_FAILURE() << "window " << Hex(top) << " did not become the active foreground window: visible "
                      << !!IsWindowVisible(top) << ", enabled " << !!IsWindowEnabled(top) << ", foreground "
                      << Hex(GetForegroundWindow()) << ", its thread's active window " << Hex(info.hwndActive);
    }
    return ready;
}

bool PressKey(HWND target, WORD vk)
{
    return PressKeys(target, {vk});
}

bool PressKeys(HWND target, const std::vector<WORD>& vks)
{
    // On a real desktop another window can take the foreground at any moment
    // (a notification, the user), and under Wine a window that has just
    // shown can lose it for a moment to the desktop: the foreground is checked
    // again right before each key goes down, so that no Esc or F4 meant for
    // the program reaches another window. When it moved, the keys already
    // down (modifiers only, since the checked key is the next one) are
    // released, the program is brought to the foreground again and the keys
    // are sent anew, a few times at most.
    const HWND top = target ? GetAncestor(target, GA_ROOT) : nullptr;
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        if (target && !BringToForeground(target))
            return false;
        std::vector<INPUT> ups;
        const auto release = [&] {
            std::vector<INPUT> reversed(ups.rbegin(), ups.rend());
            return reversed.empty() || SendInputs(reversed);
        };
        bool moved = false;
        for (WORD vk : vks) {
            const HWND foreground = GetForegroundWindow();
            if (top && foreground != top) {
                release();
                if (attempt == kAttempts) {
                    ADD_FAILURE() << "the foreground moved from " << Hex(top) << " to " << Hex(foreground)
                                  << " before key " << vk << " went down, " << kAttempts
                                  << " times: the keys were not sent";
                    return false;
                }
                moved = true;
                break;
            }
            if (!SendInputs({KeyInput(vk, false)})) {
                const DWORD error = GetLastError();
                release();
                ADD_FAILURE() << "SendInput refused key " << vk << ", error " << error;
                return false;
            }
            ups.push_back(KeyInput(vk, true));
        }
        if (moved)
            continue;
        if (!release()) {
            ADD_FAILURE() << "SendInput refused the key releases, error " << GetLastError();
            return false;
        }
        return true;
    }
}

bool PressWithModifierHeld(HWND target, WORD modifier, WORD key)
{
    const HWND top = target ? GetAncestor(target, GA_ROOT) : nullptr;
    // As in PressKeys, the foreground is checked right before each key goes
    // down, so the keys reach no other window. When it moved before the key,
    // the modifier alone was pressed: it is released and the whole press
    // made again, a few times at most. So is a modifier's press that never
    // shows as down: under a busy machine Wine now and then loses one, when
    // it takes the keyboard's state afresh from the X server as the desktop
    // gains the focus (the X server never saw the press).
    const auto stillForeground = [&] { return !top || GetForegroundWindow() == top; };
    constexpr int kAttempts = 5;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (target && !BringToForeground(target))
            return false;
        if (!stillForeground())
            continue;
        if (!SendInputs({KeyInput(modifier, false)})) {
            ADD_FAILURE() << "SendInput refused modifier " << modifier << ", error " << GetLastError();
            return false;
        }
        // The target must see the modifier down before the key arrives: its
        // key state is what the program consults.
        const bool held = WaitForKeyState(modifier, true, kStateTimeoutMs / kAttempts);
        const bool inFront = held && stillForeground();
        const bool pressed = inFront && SendInputs({KeyInput(key, false), KeyInput(key, true)});
        const bool released = SendInputs({KeyInput(modifier, true)}) && WaitForKeyState(modifier, false);
        if (!released) {
            ADD_FAILURE() << "modifier " << modifier << " was never reported up again";
            return false;
        }
        if (!held) {
            if (attempt == kAttempts) {
                ADD_FAILURE() << "modifier " << modifier << " was never reported down, " << kAttempts << " times";
                return false;
            }
            continue;
        }
        if (inFront) {
            if (!pressed)
                ADD_FAILURE() << "SendInput refused key " << key << ", error " << GetLastError();
            return pressed;
        }
    }
    ADD_FAILURE() << "the foreground moved away before the key, " << kAttempts << " times";
    return false;
}

bool ClickAt(POINT p)
{
    std::string why;
    const std::string where = "click at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + "): ";
    const HWND target = WindowFromPoint(p);
    if (!target) {
        ADD_FAILURE() << where << "no window there";
        return false;
    }
    if (!WaitUntil([&] { return IsWindowVisible(target) && IsWindowEnabled(target); }, kInputStateTimeoutMs)) {
        ADD_FAILURE() << where << "the window there is not visible and enabled";
        return false;
    }
    if (!BringToForeground(target))
        return false;
    if (!MovePointerTo(p, &why)) {
        ADD_FAILURE() << where << why;
        return false;
    }
    if (WindowFromPoint(p) != target) {
        ADD_FAILURE() << where << "another window came over the point";
        return false;
    }
    if (GetForegroundWindow() != GetAncestor(target, GA_ROOT)) {
        ADD_FAILURE() << where << "the foreground moved to " << Hex(GetForegroundWindow()) << " before the press";
        return false;
    }
    if (!SendOne(MouseAt(p, MOUSEEVENTF_LEFTDOWN))) {
        ADD_FAILURE() << where << "SendInput refused the button-down, error " << GetLastError();
        return false;
    }
    // A button or caption-bar button takes the capture on the press and keeps
    // it until the release: that proves the press reached it. Only then is the
    // button released, so that the release cannot overtake the press.
    const bool pressed = WaitUntil([&] { return ThreadInfoOf(target).hwndCapture != nullptr; }, kInputStateTimeoutMs);
    const bool released = SendOne(MouseAt(p, MOUSEEVENTF_LEFTUP));
    if (!pressed) {
        ADD_FAILURE() << where << "the window " << Hex(target) << " never took the mouse capture after the press";
        return false;
    }
    if (!released) {
        ADD_FAILURE() << where << "SendInput refused the button-up, error " << GetLastError();
        return false;
    }
    return true;
}

void CloseWithEsc(ChildProcess& child, HWND window)
{
    SYSTEST_ASSERT_SENT(PressKey(window, VK_ESCAPE));
    DWORD exitCode = 0;
    ASSERT_TRUE(child.WaitForExit(kExitTimeoutMs, &exitCode)) << "Esc did not end the program";
    EXPECT_EQ(0u, exitCode);
}

bool ShowOnTop(HWND hwnd, std::string* why)
{
    // Topmost needs no foreground right: a process may put its own window
    // above the others without activating it, where SetForegroundWindow may
    // be refused. Only another topmost window can then still cover it.
    const HWND top = GetAncestor(hwnd, GA_ROOT);
    if (!SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW)) {
        *why = "SetWindowPos(HWND_TOPMOST) failed, error " + std::to_string(GetLastError());
        return false;
    }
    const RECT r = WindowRectOnScreen(top);
    const POINT points[] = {{r.left + 1, r.top + 1},
                            {r.right - 2, r.top + 1},
                            {r.left + 1, r.bottom - 2},
                            {r.right - 2, r.bottom - 2},
                            {(r.left + r.right) / 2, (r.top + r.bottom) / 2}};
    HWND other = nullptr;
    const bool uncovered = WaitUntil([&] {
        for (const POINT& p : points) {
            const HWND there = WindowFromPoint(p);
            if (!there || GetAncestor(there, GA_ROOT) != top) {
                other = there;
                return false;
            }
        }
        return true;
    });
    if (!uncovered) {
        wchar_t title[128] = {};
        GetWindowTextW(GetAncestor(other, GA_ROOT), title, 128);
        *why = "another topmost window (\"" + Narrow(title) +
               "\") covers the test's window, so the screen cannot "
               "show what it drew";
    }
    return uncovered;
}

std::string CurrentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no_test";
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            c = '_';
    return name;
}

std::wstring SaveScreenshot(const std::string& name)
{
    const std::wstring path = ArtifactDir() + Widen(name) + L".png";
    return CaptureScreen().SavePng(path) ? path : std::wstring();
}

}  // namespace systest
