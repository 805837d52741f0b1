// Out-of-process test harness for the system tests: starts the program as a
// child process, finds its windows, sends it keys and clicks through the
// real input path, reads the screen and the exit code. Every wait is bounded;
// a child still running when its ChildProcess goes away is killed.
//
// The tests run alike on a Windows desktop and under Wine; nothing they read
// from the environment lacks a default that works on Windows:
//   MEMSTATUS_EXE, MEMSTATUS_TEST_EXE  the program under test; by default
//       memstatus.exe and memstatus_test.exe beside the test exe.
//   MEMSTATUS_ARTIFACTS_DIR  where screenshots and other debugging output
//       go; by default "artifacts" beside the test exe.
// The 32-bit pass reads two more, which the build passes to it (see
// i686_product_test.cpp). The screen is whatever the desktop has: every
// expectation that depends on its size computes from GetSystemMetrics.
// Under Wine the tests whose name contains "Desktop1023x768" run on a
// desktop of that size, the others on 1024x768; on Windows they run on the
// real screen and hold there too.
//
// The tests find the program's window by its process and its window class,
// which every system shares; its caption's characters depend on the ANSI
// code page. A case that cannot hold on the system at hand skips itself with
// the reason (GTEST_SKIP, which CTest reports as skipped): the cases that
// read the program's texts as characters or render them need code page 936
// (GBK), and the cases that read the screen pixel for pixel need a display
// that the system does not stretch.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace systest {

// The window caption "Vexlo内存监控显示", as GBK (code page 936) bytes and as
// UTF-16.
extern const char kCaptionGbk[];
extern const wchar_t kCaptionW[];
// The class of the program's main window.
extern const wchar_t kMainWindowClass[];

// Bounded waits, in milliseconds. Generous: a busy machine can stall a
// program for seconds, and a wait ends as soon as its state is reached.
constexpr DWORD kWindowTimeoutMs = 60000;
constexpr DWORD kExitTimeoutMs = 30000;
constexpr DWORD kStateTimeoutMs = 20000;

// Polls pred() until it returns true or timeout_ms has passed; true when it
// held. Each look is a few milliseconds apart, so a test proceeds the moment
// the state it needs is there, however slow or fast the machine is.
template <class Pred>
bool WaitUntil(Pred pred, DWORD timeout_ms = kStateTimeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (pred()) return true;
    if (GetTickCount() - start >= timeout_ms) return pred();
    Sleep(10);
  }
}

// Directory of the running test exe, with a trailing backslash.
std::wstring ExeDir();
// The shipped build (twin) and the build with test seams.
std::wstring ProductPath();
std::wstring TestBuildPath();
// Where debugging output goes; created on demand.
std::wstring ArtifactDir();

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& text);  // to UTF-8

using EnvVars = std::vector<std::pair<std::wstring, std::wstring>>;

// A started program. The destructor kills it if it still runs; when the
// current gtest test has failed by then, it first saves a screenshot to the
// artifact directory.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts exe with the current environment plus extra_env (added or
  // replacing). False (and a message in error()) when it cannot start.
  bool Start(const std::wstring& exe, const EnvVars& extra_env = {});
  // The same without waiting for the program to go idle, for a test that
  // watches its window from the very first moment.
  bool StartWithoutWaiting(const std::wstring& exe, const EnvVars& extra_env = {});

  DWORD pid() const { return pid_; }
  HANDLE handle() const { return process_; }
  bool Running() const;
  const std::string& error() const { return error_; }

  // Waits for the process to end; true and *exit_code when it did in time.
  bool WaitForExit(DWORD timeout_ms, DWORD* exit_code);
  // Exit code now (STILL_ACTIVE while it runs).
  DWORD ExitCode() const;

  // The program's visible top-level window of class kMainWindowClass, or
  // nullptr after timeout_ms (also when the process ended before).
  HWND WaitForMainWindow(DWORD timeout_ms = kWindowTimeoutMs);
  // A visible top-level window of this process with the given class name
  // (e.g. "#32770" for a message box) and, when not null, the caption.
  HWND WaitForWindow(const wchar_t* class_name, const wchar_t* caption,
                     DWORD timeout_ms = kWindowTimeoutMs);
  HWND FindWindowOfProcess(const wchar_t* class_name, const wchar_t* caption) const;

  // Ends the process at once (exit code 0xDEAD) and waits for it.
  void Kill();

 private:
  HANDLE process_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD pid_ = 0;
  std::string error_;
};

// Sends a message to a window of another process and waits for its answer,
// at most timeout_ms. It never gives up early on a window that merely seems
// hung: on a busy machine a healthy program can stall for seconds.
bool SendAndWait(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR* result,
                 DWORD timeout_ms = kStateTimeoutMs);

// Waits until neither the window nor any window inside it has anything left
// to paint (the program's pending WM_PAINTs are done).
bool WaitForPaintsDone(HWND top, DWORD timeout_ms = kStateTimeoutMs);

// How many top-level windows, visible or not, belong to process pid.
int TopLevelWindowsOf(DWORD pid);

// Window texts.
std::string WindowTextA(HWND hwnd);  // bytes in the ANSI code page
std::wstring WindowTextW(HWND hwnd);
std::wstring ClassName(HWND hwnd);
// Window and client rectangles in screen coordinates.
RECT WindowRectOnScreen(HWND hwnd);
RECT ClientRectOnScreen(HWND hwnd);

// The font the program draws its texts with, as it picks it on this system
// (the default GUI font at its 96-dpi size): what the tests render the
// expected texts in.
HFONT ProgramFont();

// The primary screen's full size (GetSystemMetrics(SM_CX/CYSCREEN)), the
// one the program centres its window on.
SIZE ScreenSize();
// Empty when the ANSI code page is 936 (GBK); otherwise why a case that
// reads or renders the program's texts as characters cannot hold, and how
// to set the system for it, under Wine and on Windows.
std::string CodePageProblem();
// Empty when programs see the primary display in its real pixels; otherwise
// (a display the system stretches) why a case that reads the screen pixel
// for pixel cannot hold, and how to set the display for it.
std::string DisplayScaleProblem();
// The caption's GBK bytes as this system's ANSI code page reads them: the
// characters every Unicode reader of the caption gets (the Chinese caption
// under code page 936, other characters under another code page).
std::wstring CaptionAsThisSystemReadsIt();

// Skip the running case, with the reason, where the system cannot show what
// it checks. For the body of a test (GTEST_SKIP returns from it).
#define SYSTEST_SKIP_UNLESS_CODE_PAGE_936()                                     \
  do {                                                                         \
    const std::string systest_why = ::systest::CodePageProblem();              \
    if (!systest_why.empty()) GTEST_SKIP() << systest_why;                     \
  } while (0)
#define SYSTEST_SKIP_UNLESS_REAL_PIXELS()                                      \
  do {                                                                         \
    const std::string systest_why = ::systest::DisplayScaleProblem();          \
    if (!systest_why.empty()) GTEST_SKIP() << systest_why;                     \
  } while (0)

// Input through SendInput, as a user's keys and clicks arrive. Each function
// first waits (bounded) for the state the input needs and reports through a
// gtest failure why it could not send, so a caller only asserts the result.
//
// Waits until hwnd's top-level window is visible, enabled, the foreground
// window, and the active window of its own thread (the thread has taken the
// activation, so keys sent now reach it). Asks for the foreground again
// while waiting.
bool BringToForeground(HWND hwnd);
// Keys pressed in order and released in reverse, e.g. {VK_MENU, VK_F4}, to
// target's top-level window once it is in the foreground.
bool PressKey(HWND target, WORD vk);
bool PressKeys(HWND target, const std::vector<WORD>& vks);
// Left click at a point of the screen on a window that tracks the press
// while the button is down (a push button, a caption-bar button): the
// window under the point is brought to the foreground, the pointer is moved
// there and must be seen there, the button goes down, the window must take
// the mouse capture (the press arrived), then the button goes up. Every
// event carries the point itself. The caller waits for the click's effect.
bool ClickAt(POINT screen_point);
// Where the pointer is now, as the window system reports it.
POINT CursorPos();

// A copy of part of the screen, 32-bit pixels 0x00RRGGBB, top row first.
struct Screenshot {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint32_t> pixels;

  bool empty() const { return pixels.empty(); }
  // Pixel at screen coordinates, as COLORREF (0x00BBGGRR), or CLR_INVALID.
  COLORREF At(int screen_x, int screen_y) const;
  // Number of pixels in the screen rectangle r for which pred(COLORREF) holds.
  template <class Pred>
  int Count(const RECT& r, Pred pred) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        COLORREF c = At(x, y);
        if (c != CLR_INVALID && pred(c)) ++n;
      }
    return n;
  }
  bool SavePng(const std::wstring& path) const;
  bool SaveBmp(const std::wstring& path) const;
};

// The header of a 32-bit DIB section whose first row in memory is the top
// one: pixels 0x00RRGGBB, row by row from the top left.
BITMAPINFO TopDown32(int width, int height);

Screenshot CaptureScreen();
Screenshot CaptureRect(const RECT& screen_rect);
Screenshot CaptureWindow(HWND hwnd);  // its window rectangle
// Saves a screenshot of the whole screen as <ArtifactDir>\<name>.png and
// returns the path (empty on failure).
std::wstring SaveScreenshot(const std::string& name);
// Name of the running gtest test, "Suite.Test", usable as a file name.
std::string CurrentTestName();

}  // namespace systest
