#include "tests/windows/window_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace probe {

namespace {

// Owns a device context made with CreateCompatibleDC.
class MemoryDc {
 public:
  MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}
  ~MemoryDc() {
    if (dc_) DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Owns a bitmap (or any other GDI object) and deletes it.
class GdiBitmap {
 public:
  explicit GdiBitmap(HBITMAP bitmap) : bitmap_(bitmap) {}
  ~GdiBitmap() {
    if (bitmap_) DeleteObject(bitmap_);
  }
  GdiBitmap(const GdiBitmap&) = delete;
  GdiBitmap& operator=(const GdiBitmap&) = delete;
  HBITMAP get() const { return bitmap_; }

 private:
  HBITMAP bitmap_;
};

struct DescendantSearch {
  const wchar_t* class_name;
  Place place;
  HWND found;
};

BOOL CALLBACK MatchDescendant(HWND hwnd, LPARAM lp) {
  auto* search = reinterpret_cast<DescendantSearch*>(lp);
  if (SameClass(hwnd, search->class_name) && PlaceInParent(hwnd) == search->place) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

struct TopLevelSearch {
  DWORD pid;
  const wchar_t* class_name;
  HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM lp) {
  auto* search = reinterpret_cast<TopLevelSearch*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == search->pid && SameClass(hwnd, search->class_name)) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

INPUT Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

bool Send(std::vector<INPUT> inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// Waits until the system-wide key state of vk is down (or up).
// Waits, with the harness's generous bound, until the system reports the key
// down or up: on a busy machine the input can take seconds to arrive.
bool WaitForKeyState(WORD vk, bool down) {
  return systest::WaitUntil([&] { return ((GetAsyncKeyState(vk) & 0x8000) != 0) == down; });
}

}  // namespace

Place PlaceInParent(HWND hwnd) {
  RECT r = {};
  GetWindowRect(hwnd, &r);
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  if (parent && parent != GetDesktopWindow()) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return Place{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Place CentredOnScreen() {
  const SIZE screen = systest::ScreenSize();
  return CentredWindowPlace(screen.cx, screen.cy);
}

std::string ToString(const Place& p) {
  return "(" + std::to_string(p.left) + ", " + std::to_string(p.top) + ") " + std::to_string(p.width) + "x" +
         std::to_string(p.height);
}

std::vector<HWND> ChildrenTopFirst(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child && children.size() < 100;
       child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

HWND FindDescendant(HWND root, const wchar_t* class_name, const Place& place) {
  DescendantSearch search{class_name, place, nullptr};
  EnumChildWindows(root, MatchDescendant, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string Escaped(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

bool SameClass(HWND hwnd, const wchar_t* class_name) {
  return _wcsicmp(systest::ClassName(hwnd).c_str(), class_name) == 0;
}

HWND FindTopLevelWindow(DWORD pid, const wchar_t* class_name) {
  TopLevelSearch search{pid, class_name, nullptr};
  EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool OnPrivateDesktop() {
  wchar_t value[16] = {};
  const DWORD n = GetEnvironmentVariableW(L"MEMSTATUS_TEST_DESKTOP", value, 16);
  return n > 0 && n < 16 && _wcsicmp(value, L"private") == 0;
}

std::string SharedDesktopReason(const char* keys, const char* what_they_do) {
  return std::string("not sent on the user's own desktop: ") + keys + " " + what_they_do +
         " there, outside the program. The case runs under Wine, where the tests have a desktop of their own, "
         "or where MEMSTATUS_TEST_DESKTOP=private says that this desktop is made for the tests";
}

bool PressWithModifierHeld(HWND target, WORD modifier, WORD key) {
  const HWND top = target ? GetAncestor(target, GA_ROOT) : nullptr;
  // On a real desktop the foreground can move at any moment, and under Wine
  // a window that has just shown can lose it for a moment: it is checked
  // right before each key goes down, so the keys reach no other window.
  // When it moved before the key, the modifier alone was pressed: it is
  // released and the whole press made again, a few times at most.
  const auto still_foreground = [&] { return !top || GetForegroundWindow() == top; };
  constexpr int kAttempts = 5;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (target && !systest::BringToForeground(target)) return false;
    if (!still_foreground()) continue;
    if (!Send({Key(modifier, false)})) return false;
    // The target must see the modifier down before the key arrives: its key
    // state is what the program consults.
    const bool held = WaitForKeyState(modifier, true);
    const bool in_front = held && still_foreground();
    const bool pressed = in_front && Send({Key(key, false), Key(key, true)});
    const bool released = Send({Key(modifier, true)}) && WaitForKeyState(modifier, false);
    if (!held || !released) {
      ADD_FAILURE() << "modifier " << modifier << (held ? " was never reported up again" : " was never reported down");
      return false;
    }
    if (in_front) return pressed;
  }
  ADD_FAILURE() << "the foreground moved away before the key, " << kAttempts << " times";
  return false;
}

bool FindCloseButton(HWND window, POINT* point) {
  RECT r = systest::WindowRectOnScreen(window);
  long sum_x = 0, sum_y = 0, hits = 0;
  // The caption bar lies at the top; the close button at its right end.
  // Every second pixel is fine enough for a button some 16 pixels wide.
  for (int y = r.top; y < r.top + 40 && y < r.bottom; y += 2) {
    for (int x = r.right - 1; x >= r.right - 80 && x >= r.left; x -= 2) {
      DWORD_PTR result = HTNOWHERE;
      if (!systest::SendAndWait(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), &result))
        return false;
      if (result == HTCLOSE) {
        sum_x += x;
        sum_y += y;
        ++hits;
      }
    }
  }
  if (hits == 0) return false;
  point->x = sum_x / hits;
  point->y = sum_y / hits;
  return true;
}

TextImage RenderCaption(const std::string& gbk) {
  TextImage image;
  const int kWidth = 400, kHeight = 48;
  BITMAPINFO bi = systest::TopDown32(kWidth, kHeight);
  void* bits = nullptr;
  MemoryDc dc;
  GdiBitmap bitmap(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dc.get() || !bitmap.get() || !bits) return image;

  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  HGDIOBJ old_bitmap = SelectObject(dc.get(), bitmap.get());
  HGDIOBJ old_font = SelectObject(dc.get(), systest::ProgramFont());
  RECT all = {0, 0, kWidth, kHeight};
  HBRUSH brush = CreateSolidBrush(face);
  FillRect(dc.get(), &all, brush);
  DeleteObject(brush);
  // The scheme's colour for text on 3-D faces: black on every standard
  // scheme, white on a dark high-contrast one.
  SetTextColor(dc.get(), GetSysColor(COLOR_BTNTEXT));
  SetBkMode(dc.get(), TRANSPARENT);
  TextOutA(dc.get(), 8, 8, gbk.data(), static_cast<int>(gbk.size()));
  GdiFlush();
  SelectObject(dc.get(), old_font);
  SelectObject(dc.get(), old_bitmap);

  const uint32_t* px = static_cast<const uint32_t*>(bits);
  auto at = [&](int x, int y) {
    uint32_t p = px[y * kWidth + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  };
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (at(x, y) != face) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return image;
  image.width = right - left + 1;
  image.height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) image.pixels.push_back(at(x, y));
  return image;
}

bool FindImage(const systest::Screenshot& shot, const RECT& area, const TextImage& image, POINT* where) {
  if (image.pixels.empty()) return false;
  for (int y = area.top; y + image.height <= area.bottom; ++y) {
    for (int x = area.left; x + image.width <= area.right; ++x) {
      bool match = true;
      for (int iy = 0; match && iy < image.height; ++iy)
        for (int ix = 0; match && ix < image.width; ++ix)
          match = shot.At(x + ix, y + iy) == image.pixels[iy * image.width + ix];
      if (match) {
        if (where) *where = POINT{x, y};
        return true;
      }
    }
  }
  return false;
}

RECT ClientPartOnScreen(HWND window, int left, int top, int right, int bottom) {
  POINT corners[2] = {{left, top}, {right, bottom}};
  MapWindowPoints(window, nullptr, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace probe
