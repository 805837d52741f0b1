// The window carries icon 1 of its exe, small and large. The test build
// draws the icons its window hands out (WM_GETICON) and writes their pixels
// to a file; here they are compared with icon 1 loaded from the exe file and
// drawn the same way. The small one must also be the one in the caption bar
// on screen.
//
// Why the test build draws them: on Windows an icon handle is a USER object
// that any process on the desktop can draw, but under Wine it can be drawn
// only by the process that made it. Drawn where it lives, the icon gives the
// same pixels on both systems, and nothing asks which one runs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/windows/program_log.h"
#include "tests/windows/system_harness.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);  // under the icon; ours has none

struct IconPixels {
  bool present = false;
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;  // top row first
};

// "<name> none" or "<name> <w> <h>" followed by h rows of RRGGBB values.
bool ParseIcon(std::istringstream& in, const std::string& name, IconPixels* icon) {
  std::string word;
  if (!(in >> word) || word != name) return false;
  std::string size;
  if (!(in >> size)) return false;
  if (size == "none") return true;
  icon->present = true;
  icon->width = std::stoi(size);
  if (!(in >> icon->height)) return false;
  for (int i = 0; i < icon->width * icon->height; ++i) {
    std::string hex;
    if (!(in >> hex)) return false;
    const unsigned long rgb = std::stoul(hex, nullptr, 16);
    icon->pixels.push_back(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  }
  return true;
}

// Icon 1 of an exe file, loaded at a size and drawn over magenta.
IconPixels IconFromFile(const std::wstring& exe, int width, int height) {
  IconPixels icon;
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return icon;
  HICON handle = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
  if (handle) {
    BITMAPINFO bi = systest::TopDown32(width, height);
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
      HGDIOBJ old = SelectObject(dc, bitmap);
      HBRUSH magenta = CreateSolidBrush(kMagenta);
      RECT all = {0, 0, width, height};
      FillRect(dc, &all, magenta);
      DeleteObject(magenta);
      if (DrawIconEx(dc, 0, 0, handle, width, height, 0, nullptr, DI_NORMAL)) {
        GdiFlush();
        const uint32_t* px = static_cast<const uint32_t*>(bits);
        icon.present = true;
        icon.width = width;
        icon.height = height;
        for (int i = 0; i < width * height; ++i)
          icon.pixels.push_back(RGB((px[i] >> 16) & 0xFF, (px[i] >> 8) & 0xFF, px[i] & 0xFF));
      }
      SelectObject(dc, old);
      DeleteObject(bitmap);
    }
    DeleteDC(dc);
    DestroyIcon(handle);
  }
  FreeLibrary(module);
  return icon;
}

int Differences(const IconPixels& a, const IconPixels& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

// Whether the icon's pixels appear, all of them, somewhere in the screen
// rectangle area.
bool FindOnScreen(const systest::Screenshot& shot, const RECT& area, const IconPixels& icon) {
  for (int y = area.top; y + icon.height <= area.bottom; ++y)
    for (int x = area.left; x + icon.width <= area.right; ++x) {
      bool match = true;
      for (int iy = 0; match && iy < icon.height; ++iy)
        for (int ix = 0; match && ix < icon.width; ++ix)
          match = shot.At(x + ix, y + iy) == icon.pixels[iy * icon.width + ix];
      if (match) return true;
    }
  return false;
}

TEST(WindowIcon, SmallAndLargeAreIcon1OfTheExeAndTheSmallOneIsInTheCaptionBar) {
  SYSTEST_SKIP_UNLESS_REAL_PIXELS();
  systest::ScratchFile icons("icons");
  systest::ChildProcess child;  // last: killed before the file goes
  ASSERT_TRUE(child.Start(systest::TestBuildPath(), {{L"MEMSTATUS_TEST_ICON_FILE", icons.path()}})) << child.error();
  HWND window = child.WaitForMainWindow();
  ASSERT_NE(nullptr, window);

  std::string text;
  ASSERT_TRUE(systest::WaitUntil([&] {
    text.clear();
    HANDLE file = CreateFileW(icons.path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    return text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0;
  })) << "the test build wrote no icons";

  std::istringstream in(text);
  IconPixels small, big;
  ASSERT_TRUE(ParseIcon(in, "small", &small)) << text.substr(0, 200);
  ASSERT_TRUE(ParseIcon(in, "big", &big)) << text.substr(0, 200);
  ASSERT_TRUE(small.present) << "the window has no small icon";
  ASSERT_TRUE(big.present) << "the window has no large icon";

  const IconPixels file_small = IconFromFile(systest::TestBuildPath(), GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON));
  const IconPixels file_big =
      IconFromFile(systest::TestBuildPath(), GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  ASSERT_TRUE(file_small.present && file_big.present) << "icon 1 could not be loaded from the exe";
  EXPECT_EQ(0, Differences(file_small, small)) << "small icon " << small.width << "x" << small.height;
  EXPECT_EQ(0, Differences(file_big, big)) << "large icon " << big.width << "x" << big.height;

  // What the user sees: the small icon at the left of the caption bar. It is
  // drawn when the frame paints, so wait for it.
  const RECT frame = systest::WindowRectOnScreen(window);
  const RECT client = systest::ClientRectOnScreen(window);
  const RECT caption = {frame.left, frame.top, (frame.left + frame.right) / 2, client.top};
  const bool in_caption = systest::WaitUntil([&] {
    return FindOnScreen(systest::CaptureRect(caption), caption, file_small);
  });
  EXPECT_TRUE(in_caption) << "icon 1 is not in the caption bar";
  if (!in_caption) systest::SaveScreenshot(systest::CurrentTestName());

  ASSERT_TRUE(systest::PressKey(window, VK_ESCAPE));
  DWORD exit_code = 0;
  ASSERT_TRUE(child.WaitForExit(systest::kExitTimeoutMs, &exit_code));
  EXPECT_EQ(0u, exit_code);
}

}  // namespace
