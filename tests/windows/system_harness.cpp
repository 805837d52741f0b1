#include "tests/windows/system_harness.h"

#include "app/window_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <map>

namespace systest {

const char kCaptionGbk[] = "Vexlo\xC4\xDA\xB4\xE6\xBC\xE0\xBF\xD8\xCF\xD4\xCA\xBE";
const wchar_t kCaptionW[] = L"Vexlo\u5185\u5B58\u76D1\u63A7\u663E\u793A";
const wchar_t kMainWindowClass[] = L"MemStatusWindow";

namespace {

std::wstring EnvOr(const wchar_t* name, const std::wstring& fallback) {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(name, buf, MAX_PATH * 2);
  if (n == 0 || n >= MAX_PATH * 2) return fallback;
  return std::wstring(buf, n);
}

struct CaseInsensitiveLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return _wcsicmp(a.c_str(), b.c_str()) < 0;
  }
};

// The current environment with extra variables, as a Unicode block.
std::vector<wchar_t> BuildEnvironment(const EnvVars& extra) {
  std::map<std::wstring, std::wstring, CaseInsensitiveLess> vars;
  std::vector<std::wstring> special;  // "=C:=C:\..." entries keep their place
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
      std::wstring entry(p);
      size_t eq = entry.find(L'=', 1);
      if (entry[0] == L'=' || eq == std::wstring::npos) {
        special.push_back(entry);
        continue;
      }
      vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& kv : extra) vars[kv.first] = kv.second;
  std::vector<wchar_t> out;
  auto append = [&out](const std::wstring& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(L'\0');
  };
  for (const auto& s : special) append(s);
  for (const auto& kv : vars) append(kv.first + L"=" + kv.second);
  out.push_back(L'\0');
  return out;
}

bool WindowMatches(HWND hwnd, DWORD pid, const wchar_t* class_name, const wchar_t* caption) {
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != pid || !IsWindowVisible(hwnd)) return false;
  if (class_name && ClassName(hwnd) != class_name) return false;
  if (caption && WindowTextW(hwnd) != caption) return false;
  return true;
}

struct FindArgs {
  DWORD pid;
  const wchar_t* class_name;
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK FindProc(HWND hwnd, LPARAM lp) {
  auto* args = reinterpret_cast<FindArgs*>(lp);
  if (WindowMatches(hwnd, args->pid, args->class_name, args->caption)) {
    args->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

bool SendInputs(std::vector<INPUT>& inputs) {
  UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  return sent == inputs.size();
}

INPUT KeyInput(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE: case VK_RMENU: case VK_RCONTROL:
      in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
      break;
    default:
      break;
  }
  return in;
}

// --- PNG writer: stored (uncompressed) deflate blocks, enough for debugging.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBe32(out, Crc32(body.data(), body.size()));
}

bool WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

}  // namespace

// --- paths ---------------------------------------------------------------

std::wstring ExeDir() {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  std::wstring path(buf, n);
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L".\\" : path.substr(0, slash + 1);
}

std::wstring ProductPath() { return EnvOr(L"MEMSTATUS_EXE", ExeDir() + L"memstatus.exe"); }
std::wstring TestBuildPath() { return EnvOr(L"MEMSTATUS_TEST_EXE", ExeDir() + L"memstatus_test.exe"); }

std::wstring ArtifactDir() {
  std::wstring dir = EnvOr(L"MEMSTATUS_ARTIFACTS_DIR", ExeDir() + L"artifacts");
  CreateDirectoryW(dir.c_str(), nullptr);
  if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  return dir;
}

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  return out;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// --- ChildProcess ------------------------------------------------------------

ChildProcess::~ChildProcess() {
  if (Running()) {
    if (::testing::Test::HasFailure()) SaveScreenshot(CurrentTestName() + "_failure");
    Kill();
  }
  if (thread_) CloseHandle(thread_);
  if (process_) CloseHandle(process_);
}

bool ChildProcess::Start(const std::wstring& exe, const EnvVars& extra_env) {
  if (!StartWithoutWaiting(exe, extra_env)) return false;
  WaitForInputIdle(process_, 5000);
  return true;
}

bool ChildProcess::StartWithoutWaiting(const std::wstring& exe, const EnvVars& extra_env) {
  if (process_) {
    error_ = "already started";
    return false;
  }
  std::vector<wchar_t> env = BuildEnvironment(extra_env);
  std::wstring cmd = L"\"" + exe + L"\"";
  std::vector<wchar_t> cmd_buf(cmd.begin(), cmd.end());
  cmd_buf.push_back(L'\0');
  std::wstring dir = exe.substr(0, exe.find_last_of(L"\\/") == std::wstring::npos ? 0 : exe.find_last_of(L"\\/"));
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(exe.c_str(), cmd_buf.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      env.data(), dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
    error_ = "CreateProcessW(" + Narrow(exe) + ") failed, error " + std::to_string(GetLastError());
    return false;
  }
  process_ = pi.hProcess;
  thread_ = pi.hThread;
  pid_ = pi.dwProcessId;
  return true;
}

bool ChildProcess::Running() const {
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool ChildProcess::WaitForExit(DWORD timeout_ms, DWORD* exit_code) {
  if (!process_ || WaitForSingleObject(process_, timeout_ms) != WAIT_OBJECT_0) return false;
  if (exit_code) GetExitCodeProcess(process_, exit_code);
  return true;
}

DWORD ChildProcess::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_, &code);
  return code;
}

HWND ChildProcess::FindWindowOfProcess(const wchar_t* class_name, const wchar_t* caption) const {
  FindArgs args{pid_, class_name, caption, nullptr};
  EnumWindows(FindProc, reinterpret_cast<LPARAM>(&args));
  return args.found;
}

HWND ChildProcess::WaitForWindow(const wchar_t* class_name, const wchar_t* caption, DWORD timeout_ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (HWND hwnd = FindWindowOfProcess(class_name, caption)) return hwnd;
    if (!Running() || GetTickCount() - start >= timeout_ms) return nullptr;
    Sleep(50);
  }
}

HWND ChildProcess::WaitForMainWindow(DWORD timeout_ms) {
  return WaitForWindow(kMainWindowClass, nullptr, timeout_ms);
}

void ChildProcess::Kill() {
  if (!process_) return;
  TerminateProcess(process_, 0xDEAD);
  WaitForSingleObject(process_, 5000);
}

// --- windows -----------------------------------------------------------------

namespace {
BOOL CALLBACK FindPendingPaint(HWND hwnd, LPARAM found) {
  if (!GetUpdateRect(hwnd, nullptr, FALSE)) return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}
}  // namespace

bool WaitForPaintsDone(HWND top, DWORD timeout_ms) {
  return WaitUntil([&] {
    bool pending = GetUpdateRect(top, nullptr, FALSE) != FALSE;
    if (!pending) EnumChildWindows(top, FindPendingPaint, reinterpret_cast<LPARAM>(&pending));
    return !pending;
  }, timeout_ms);
}

int TopLevelWindowsOf(DWORD pid) {
  struct Count {
    DWORD pid;
    int windows;
  } count = {pid, 0};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* c = reinterpret_cast<Count*>(lp);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == c->pid) ++c->windows;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.windows;
}

bool SendAndWait(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR* result, DWORD timeout_ms) {
  return SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_NORMAL, timeout_ms, result) != 0;
}

std::string WindowTextA(HWND hwnd) {
  char buf[1024] = {};
  int n = GetWindowTextA(hwnd, buf, sizeof(buf));
  return std::string(buf, n > 0 ? n : 0);
}

std::wstring WindowTextW(HWND hwnd) {
  wchar_t buf[1024] = {};
  int n = GetWindowTextW(hwnd, buf, 1024);
  return std::wstring(buf, n > 0 ? n : 0);
}

std::wstring ClassName(HWND hwnd) {
  wchar_t buf[256] = {};
  int n = GetClassNameW(hwnd, buf, 256);
  return std::wstring(buf, n > 0 ? n : 0);
}

RECT WindowRectOnScreen(HWND hwnd) {
  RECT r = {};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT ClientRectOnScreen(HWND hwnd) {
  RECT r = {};
  GetClientRect(hwnd, &r);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

HFONT ProgramFont() {
  // Made once and kept for the life of the test process.
  static const WindowFont* const font = [] {
    WindowFont* made = new WindowFont();
    made->Choose();
    return made;
  }();
  return font->Get();
}

SIZE ScreenSize() { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

std::string CodePageProblem() {
  const UINT code_page = GetACP();
  if (code_page == 936) return std::string();
  return "code page " + std::to_string(code_page) +
         ": this case reads or renders the program's GBK texts as Chinese characters, which only code page "
         "936 shows. Under Wine run with LC_ALL=zh_CN.UTF-8 (scripts/test.sh does for every system but "
         "cp1252). On Windows set \"Language for non-Unicode programs\" (Control Panel, Region, "
         "Administrative, Change system locale) to Chinese (Simplified, PRC), with \"Use Unicode UTF-8 for "
         "worldwide language support\" cleared, and restart.";
}

std::string DisplayScaleProblem() {
  // The primary display's real mode. A process that has not declared itself
  // aware of the display scale (this one, like the program) is told a screen
  // size divided by the scale where the system stretches its windows, while
  // the mode stays in real pixels.
  DISPLAY_DEVICEW device = {};
  device.cb = sizeof device;
  for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i, device.cb = sizeof device) {
    if (!(device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)) continue;
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) break;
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

std::wstring CaptionAsThisSystemReadsIt() {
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

GUITHREADINFO ThreadInfoOf(HWND hwnd) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info);
  return info;
}

std::string Hex(HWND hwnd) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<void*>(hwnd));
  return text;
}

// A mouse event pinned to a screen point: normalised absolute coordinates
// that map onto the pixel's centre. A button event that carries its own
// point lands there even if something moved the pointer in between. They
// span the primary screen (on Windows with more than one monitor too), the
// one the program's window is centred on.
INPUT MouseAt(POINT p, DWORD button_flags) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>((p.x * 65536LL + 32768) / width);
  in.mi.dy = static_cast<LONG>((p.y * 65536LL + 32768) / height);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button_flags;
  return in;
}

bool SendOne(INPUT in) { return SendInput(1, &in, sizeof in) == 1; }

// On a display that the system stretches, the pointer moves in real pixels
// and a program that is not aware of the scale is told its place divided by
// the scale and rounded: at 125 % a point asked for can come back a pixel
// off (the real pixel nearest to it maps back to its neighbour). There the
// pointer counts as arrived within a pixel; the click's own events carry the
// point, and the targets are whole buttons and captions.
int PointerTolerance() {
  static const int tolerance = DisplayScaleProblem().empty() ? 0 : 1;
  return tolerance;
}

bool CursorIsAt(POINT p) {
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
bool MovePointerTo(POINT p, std::string* why) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kInputStateTimeoutMs) {
    if (!SendOne(MouseAt(p, 0))) {
      *why = "SendInput refused the move, error " + std::to_string(GetLastError());
      return false;
    }
    const bool seen = WaitUntil([&] {
      if (!CursorIsAt(p)) return false;
      Sleep(150);
      return CursorIsAt(p);
    }, kPointerMoveTimeoutMs);
    if (seen) return true;
  }
  const POINT now = CursorPos();
  *why = "the pointer never reached (" + std::to_string(p.x) + ", " + std::to_string(p.y) + "); it is at (" +
         std::to_string(now.x) + ", " + std::to_string(now.y) + ")";
  return false;
}

}  // namespace

POINT CursorPos() {
  POINT p = {-1, -1};
  GetCursorPos(&p);
  return p;
}

bool BringToForeground(HWND hwnd) {
  const HWND top = GetAncestor(hwnd, GA_ROOT);
  const bool ready = WaitUntil([&] {
    if (!IsWindow(top) || !IsWindowVisible(top) || !IsWindowEnabled(top)) return false;
    if (GetForegroundWindow() != top) {
      SetForegroundWindow(top);
      return false;
    }
    return ThreadInfoOf(top).hwndActive == top;
  }, kInputStateTimeoutMs);
  if (!ready) {
    const GUITHREADINFO info = ThreadInfoOf(top);
    ADD_FAILURE() << "window " << Hex(top) << " did not become the active foreground window: visible "
                  << !!IsWindowVisible(top) << ", enabled " << !!IsWindowEnabled(top) << ", foreground "
                  << Hex(GetForegroundWindow()) << ", its thread's active window " << Hex(info.hwndActive);
  }
  return ready;
}

bool PressKey(HWND target, WORD vk) { return PressKeys(target, {vk}); }

bool PressKeys(HWND target, const std::vector<WORD>& vks) {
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
    if (target && !BringToForeground(target)) return false;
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
          ADD_FAILURE() << "the foreground moved from " << Hex(top) << " to " << Hex(foreground) << " before key "
                        << vk << " went down, " << kAttempts << " times: the keys were not sent";
          return false;
        }
        moved = true;
        break;
      }
      std::vector<INPUT> down = {KeyInput(vk, false)};
      if (!SendInputs(down)) {
        const DWORD error = GetLastError();
        release();
        ADD_FAILURE() << "SendInput refused key " << vk << ", error " << error;
        return false;
      }
      ups.push_back(KeyInput(vk, true));
    }
    if (moved) continue;
    if (!release()) {
      ADD_FAILURE() << "SendInput refused the key releases, error " << GetLastError();
      return false;
    }
    return true;
  }
}

bool ClickAt(POINT p) {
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
  if (!BringToForeground(target)) return false;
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

// --- screen --------------------------------------------------------------------

COLORREF Screenshot::At(int x, int y) const {
  int cx = x - left, cy = y - top;
  if (cx < 0 || cy < 0 || cx >= width || cy >= height) return CLR_INVALID;
  uint32_t p = pixels[static_cast<size_t>(cy) * width + cx];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

Screenshot CaptureRect(const RECT& r) {
  Screenshot shot;
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return shot;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = TopDown32(w, h);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bmp && bits) {
    HGDIOBJ old = SelectObject(mem, bmp);
    if (BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY)) {
      GdiFlush();
      const uint32_t* src = static_cast<const uint32_t*>(bits);
      shot.left = r.left;
      shot.top = r.top;
      shot.width = w;
      shot.height = h;
      shot.pixels.assign(src, src + static_cast<size_t>(w) * h);
      for (auto& p : shot.pixels) p &= 0x00FFFFFF;
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return shot;
}

Screenshot CaptureScreen() {
  RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return CaptureRect(r);
}

Screenshot CaptureWindow(HWND hwnd) { return CaptureRect(WindowRectOnScreen(hwnd)); }

bool Screenshot::SavePng(const std::wstring& path) const {
  if (empty()) return false;
  std::vector<uint8_t> raw;  // filter byte 0 + RGB per row
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      raw.push_back(static_cast<uint8_t>(p >> 16));
      raw.push_back(static_cast<uint8_t>(p >> 8));
      raw.push_back(static_cast<uint8_t>(p));
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t pos = 0; pos < raw.size() || pos == 0;) {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
    if (last) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(z, (b << 16) | a);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBe32(ihdr, width);
  PutBe32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", z);
  PutChunk(png, "IEND", {});
  return WriteFileBytes(path, png);
}

bool Screenshot::SaveBmp(const std::wstring& path) const {
  if (empty()) return false;
  BITMAPFILEHEADER fh = {};
  BITMAPINFOHEADER ih = {};
  ih.biSize = sizeof(ih);
  ih.biWidth = width;
  ih.biHeight = -height;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  ih.biCompression = BI_RGB;
  size_t data = pixels.size() * 4;
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(ih);
  fh.bfSize = static_cast<DWORD>(fh.bfOffBits + data);
  std::vector<uint8_t> out(reinterpret_cast<uint8_t*>(&fh), reinterpret_cast<uint8_t*>(&fh) + sizeof(fh));
  out.insert(out.end(), reinterpret_cast<uint8_t*>(&ih), reinterpret_cast<uint8_t*>(&ih) + sizeof(ih));
  const uint8_t* px = reinterpret_cast<const uint8_t*>(pixels.data());
  out.insert(out.end(), px, px + data);
  return WriteFileBytes(path, out);
}

std::string CurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no_test";
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') c = '_';
  return name;
}

std::wstring SaveScreenshot(const std::string& name) {
  std::wstring path = ArtifactDir() + Widen(name) + L".png";
  return CaptureScreen().SavePng(path) ? path : std::wstring();
}

}  // namespace systest
