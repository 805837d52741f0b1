#include "tests/windows/face_colour.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <map>
#include <sstream>

namespace facecolour {

namespace {

std::wstring NotedFile() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  const size_t slash = dir.find_last_of(L"\\/");
  dir = slash == std::wstring::npos ? L"." : dir.substr(0, slash);
  return dir + L"\\desktop-settings-to-restore.txt";
}

// One line per setting: its name, then its numbers.
std::map<std::string, std::string> ReadNoted() {
  std::map<std::string, std::string> noted;
  std::ifstream in(NotedFile().c_str());
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    if (space != std::string::npos) noted[line.substr(0, space)] = line.substr(space + 1);
  }
  return noted;
}

void WriteNoted(const std::map<std::string, std::string>& noted) {
  if (noted.empty()) {
    DeleteFileW(NotedFile().c_str());
    return;
  }
  std::ofstream out(NotedFile().c_str(), std::ios::trunc);
  for (const auto& entry : noted) out << entry.first << ' ' << entry.second << '\n';
}

void Note(const std::string& setting, const std::string& numbers) {
  std::map<std::string, std::string> noted = ReadNoted();
  if (noted.count(setting)) return;
  noted[setting] = numbers;
  WriteNoted(noted);
}

}  // namespace

void NoteBeforeChange(const std::string& setting, const RECT& value) {
  std::ostringstream numbers;
  numbers << value.left << ' ' << value.top << ' ' << value.right << ' ' << value.bottom;
  Note(setting, numbers.str());
}

void NoteBeforeChange(const std::string& setting, COLORREF value) {
  Note(setting, std::to_string(static_cast<unsigned long>(value)));
}

void ForgetNoted(const std::string& setting) {
  std::map<std::string, std::string> noted = ReadNoted();
  if (noted.erase(setting)) WriteNoted(noted);
}

bool RestoreNoted(std::string* done) {
  bool ok = true;
  std::map<std::string, std::string> noted = ReadNoted();
  for (auto it = noted.begin(); it != noted.end();) {
    std::istringstream numbers(it->second);
    bool put_back = false;
    if (it->first == "work-area") {
      RECT area = {};
      numbers >> area.left >> area.top >> area.right >> area.bottom;
      put_back = numbers && SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0) != FALSE;
    } else if (it->first == "face-colour" || it->first == "text-colour") {
      unsigned long value = 0;
      numbers >> value;
      const INT element = it->first == "face-colour" ? COLOR_BTNFACE : COLOR_BTNTEXT;
      const COLORREF colour = static_cast<COLORREF>(value);
      put_back = numbers && SetSysColors(1, &element, &colour) != FALSE;
    }
    *done += (done->empty() ? "" : "; ") + std::string(put_back ? "put back " : "could not put back ") + it->first +
             " " + it->second;
    if (put_back) {
      it = noted.erase(it);
    } else {
      ok = false;
      ++it;
    }
  }
  WriteNoted(noted);
  return ok;
}

FaceColourGuard::FaceColourGuard(COLORREF colour) : original_(GetSysColor(COLOR_BTNFACE)) {
  NoteBeforeChange("face-colour", original_);
  Set(colour);
}

FaceColourGuard::~FaceColourGuard() {
  if (Set(original_)) ForgetNoted("face-colour");
}

bool FaceColourGuard::Set(COLORREF colour) {
  const INT element = COLOR_BTNFACE;
  return SetSysColors(1, &element, &colour) != FALSE;
}

SchemeGuard::SchemeGuard() : face_(GetSysColor(COLOR_BTNFACE)), text_(GetSysColor(COLOR_BTNTEXT)) {
  NoteBeforeChange("face-colour", face_);
  NoteBeforeChange("text-colour", text_);
}

SchemeGuard::~SchemeGuard() {
  if (Set(face_, text_)) {
    ForgetNoted("face-colour");
    ForgetNoted("text-colour");
  }
}

bool SchemeGuard::Set(COLORREF face, COLORREF text) {
  const INT elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT};
  const COLORREF colours[] = {face, text};
  return SetSysColors(2, elements, colours) != FALSE;
}

std::vector<COLORREF> ColoursOtherThan(COLORREF avoid) {
  const COLORREF candidates[] = {RGB(200, 150, 60), RGB(70, 170, 210), RGB(160, 80, 190)};
  std::vector<COLORREF> chosen;
  for (COLORREF c : candidates)
    if (c != avoid && chosen.size() < 2) chosen.push_back(c);
  return chosen;
}

COLORREF ScreenPart::At(int x, int y) const {
  if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) return CLR_INVALID;
  return pixels[static_cast<size_t>(y - rect.top) * (rect.right - rect.left) + (x - rect.left)];
}

ScreenPart CaptureScreen(const RECT& r) {
  ScreenPart part;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return part;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory && section && bits) {
    HGDIOBJ old = SelectObject(memory, section);
    if (BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY)) {
      GdiFlush();
      const uint32_t* raw = static_cast<const uint32_t*>(bits);
      part.rect = r;
      part.pixels.resize(static_cast<size_t>(w) * h);
      // DIB pixels are 0x00RRGGBB, COLORREF is 0x00BBGGRR.
      for (size_t i = 0; i < part.pixels.size(); ++i)
        part.pixels[i] = RGB((raw[i] >> 16) & 0xFF, (raw[i] >> 8) & 0xFF, raw[i] & 0xFF);
    }
    SelectObject(memory, old);
  }
  if (section) DeleteObject(section);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return part;
}

std::string Hex(COLORREF colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

namespace {

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  wchar_t text[64] = {};
  GetWindowTextW(hwnd, text, 64);
  return text;
}

RECT ScreenRect(HWND hwnd) {
  RECT r = {};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT ClientOnScreen(HWND hwnd) {
  RECT r = {};
  GetClientRect(hwnd, &r);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The visible direct children of a window, as screen rectangles.
std::vector<RECT> VisibleChildren(HWND parent) {
  std::vector<RECT> found;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child)) found.push_back(ScreenRect(child));
  return found;
}

// Counts, over the screen rectangle `area` minus the rectangles `left_out`,
// the pixels of colour `face`, of colour `old`, and all of them.
struct Tally {
  int face = 0, old = 0, all = 0;
};
Tally Count(const ScreenPart& shot, const RECT& area, const std::vector<RECT>& left_out, COLORREF face,
            COLORREF old) {
  Tally tally;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      bool skip = false;
      for (const RECT& r : left_out) skip = skip || Inside(r, x, y);
      if (skip) continue;
      const COLORREF c = shot.At(x, y);
      ++tally.all;
      tally.face += c == face;
      tally.old += c == old;
    }
  return tally;
}

std::string Describe(const std::string& part, const Tally& t, COLORREF face, COLORREF old) {
  return part + ": " + std::to_string(t.face) + " of " + std::to_string(t.all) + " pixels " + Hex(face) + ", " +
         std::to_string(t.old) + " still " + Hex(old) + "; ";
}

struct Parts {
  std::vector<HWND> groups;
  std::vector<HWND> labels;
};

BOOL CALLBACK CollectPart(HWND hwnd, LPARAM param) {
  auto* parts = reinterpret_cast<Parts*>(param);
  const std::wstring cls = ClassOf(hwnd);
  if (_wcsicmp(cls.c_str(), L"Button") == 0) parts->groups.push_back(hwnd);
  // The load label ("NN %") is black by design; every other label has the
  // face colour behind its text.
  const std::wstring text = TextOf(hwnd);
  if (cls == L"MemStatusLabel" && (text.empty() || text.back() != L'%')) parts->labels.push_back(hwnd);
  return TRUE;
}

}  // namespace

std::string Problems(HWND window, const ScreenPart& shot, COLORREF face, COLORREF old) {
  Parts parts;
  EnumChildWindows(window, CollectPart, reinterpret_cast<LPARAM>(&parts));
  std::string problems;
  if (parts.groups.size() != 2) problems += std::to_string(parts.groups.size()) + " group boxes found; ";
  if (parts.labels.size() != 12) problems += std::to_string(parts.labels.size()) + " face-coloured labels found; ";

  // The window's own background: its client area around the group boxes.
  // Every pixel there is background, so every one must be the face colour.
  const Tally background = Count(shot, ClientOnScreen(window), VisibleChildren(window), face, old);
  if (background.all == 0 || background.face != background.all)
    problems += Describe("window background", background, face, old);

  // Inside each group box, below its title and inside its frame lines,
  // whatever no control covers is the group box's own background. The
  // controls start 14 and 16 pixels down; the title and the top frame line
  // lie above that, the other frame lines within 2 pixels of the edge.
  int index = 0;
  for (HWND group : parts.groups) {
    ++index;
    RECT inner = ScreenRect(group);
    inner.left += 3;
    inner.right -= 3;
    inner.bottom -= 3;
    inner.top += 16;
    const Tally interior = Count(shot, inner, VisibleChildren(group), face, old);
    if (interior.all == 0 || interior.face != interior.all)
      problems += Describe("interior of group box " + std::to_string(index), interior, face, old);
  }

  // A label's background shows all around its text. Black letters are
  // anti-aliased into the background, so not every pixel is the face colour,
  // but none can be the old one, and most of the label is background.
  index = 0;
  for (HWND label : parts.labels) {
    ++index;
    const Tally t = Count(shot, ScreenRect(label), {}, face, old);
    if (t.old != 0 || t.face * 2 < t.all)
      problems += Describe("label " + std::to_string(index) + " (" + std::to_string(TextOf(label).size()) +
                               " characters)",
                           t, face, old);
  }
  return problems;
}

}  // namespace facecolour
