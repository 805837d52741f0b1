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

#include "tests/windows/files.h"
#include "tests/windows/program_log.h"
#include "tests/windows/system_harness.h"
#include "tests/windows/window_probe.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);  // under the icon; ours has none

struct IconPixels {
    bool present = false;
    probe::Picture picture;
};

// "<name> none" or "<name> <w> <h>" followed by h rows of RRGGBB values.
bool ParseIcon(std::istringstream& in, const std::string& name, IconPixels* icon)
{
    std::string word;
    if (!(in >> word) || word != name)
        return false;
    std::string size;
    if (!(in >> size))
        return false;
    if (size == "none")
        return true;
    icon->present = true;
    probe::Picture& picture = icon->picture;
    picture.width = std::stoi(size);
    if (!(in >> picture.height))
        return false;
    for (int i = 0; i < picture.width * picture.height; ++i) {
        std::string hex;
        if (!(in >> hex))
            return false;
        picture.pixels.push_back(systest::FromDib(static_cast<uint32_t>(std::stoul(hex, nullptr, 16))));
    }
    return true;
}

// Icon 1 of an exe file, loaded at a size and drawn over magenta.
IconPixels IconFromFile(const std::wstring& exe, int width, int height)
{
    IconPixels icon;
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return icon;
    HICON handle = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
    if (handle) {
        systest::DibSection canvas(width, height);
        if (canvas.Valid()) {
            GdiObject<HBRUSH> magenta(CreateSolidBrush(kMagenta));
            RECT all = {0, 0, width, height};
            FillRect(canvas.Dc(), &all, magenta.Get());
            if (DrawIconEx(canvas.Dc(), 0, 0, handle, width, height, 0, nullptr, DI_NORMAL)) {
                GdiFlush();
                icon.present = true;
                icon.picture.width = width;
                icon.picture.height = height;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        icon.picture.pixels.push_back(canvas.At(x, y));
            }
        }
        DestroyIcon(handle);
    }
    FreeLibrary(module);
    return icon;
}

int Differences(const IconPixels& a, const IconPixels& b)
{
    if (a.picture.width != b.picture.width || a.picture.height != b.picture.height)
        return -1;
    int n = 0;
    for (size_t i = 0; i < a.picture.pixels.size(); ++i)
        n += a.picture.pixels[i] != b.picture.pixels[i];
    return n;
}

TEST(WindowIcon, SmallAndLargeAreIcon1OfTheExeAndTheSmallOneIsInTheCaptionBar)
{
    SYSTEST_SKIP_UNLESS_REAL_PIXELS();
    systest::ScratchFile icons("icons");
    systest::ChildProcess child;  // last: killed before the file goes
    ASSERT_TRUE(child.Start(systest::TestBuildPath(), {{L"MEMSTATUS_TEST_ICON_FILE", icons.Path()}})) << child.Error();
    HWND window = child.WaitForMainWindow();
    ASSERT_NE(nullptr, window);

    std::string text;
    ASSERT_TRUE(systest::WaitUntil([&] {
        text = systest::ReadWholeFile(icons.Path());
        return text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0;
    })) << "the test build wrote no icons";

    std::istringstream in(text);
    IconPixels small, big;
    ASSERT_TRUE(ParseIcon(in, "small", &small)) << text.substr(0, 200);
    ASSERT_TRUE(ParseIcon(in, "big", &big)) << text.substr(0, 200);
    ASSERT_TRUE(small.present) << "the window has no small icon";
    ASSERT_TRUE(big.present) << "the window has no large icon";

    const IconPixels fileSmall = IconFromFile(systest::TestBuildPath(), GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON));
    const IconPixels fileBig = IconFromFile(systest::TestBuildPath(), GetSystemMetrics(SM_CXICON),
                                            GetSystemMetrics(SM_CYICON));
    ASSERT_TRUE(fileSmall.present && fileBig.present) << "icon 1 could not be loaded from the exe";
    EXPECT_EQ(0, Differences(fileSmall, small)) << "small icon " << small.picture.width << "x" << small.picture.height;
    EXPECT_EQ(0, Differences(fileBig, big)) << "large icon " << big.picture.width << "x" << big.picture.height;

    // What the user sees: the small icon at the left of the caption bar. It is
    // drawn when the frame paints, so wait for it.
    const RECT frame = systest::WindowRectOnScreen(window);
    const RECT client = systest::ClientRectOnScreen(window);
    const RECT caption = {frame.left, frame.top, (frame.left + frame.right) / 2, client.top};
    const bool inCaption = systest::WaitUntil(
        [&] { return probe::FindImage(systest::CaptureRect(caption), caption, fileSmall.picture); });
    EXPECT_TRUE(inCaption) << "icon 1 is not in the caption bar";
    if (!inCaption)
        systest::SaveScreenshot(systest::CurrentTestName());

    systest::CloseWithEsc(child, window);
}

}  // namespace
