// The program's window built in this process, the way start-up builds it,
// under system settings that this process changes: a face colour or a whole
// colour scheme that changes while the window runs, and a work area smaller
// than the screen.
// Both settings are changed here because here is where the window sees
// them: under Wine a running program keeps the face colour it read at its
// start whatever another process sets, and a work area set by one process
// holds for that process only.
#include "app/font_height.h"
#include "app/gdi_owners.h"
#include "app/layout.h"
#include "app/window_classes.h"
#include "app/window_layer.h"
#include "tests/windows/accessible_reader.h"
#include "tests/windows/face_colour.h"
#include "tests/windows/system_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

// This process is aware of the display's DPI (dpi_aware.cpp): the window it
// builds is laid out at the screen's.
int ScreenDpi()
{
    return GetDeviceCaps(WindowDC(nullptr).Get(), LOGPIXELSY);
}

// Handles whatever waits in this thread's queue: the window lives on this
// thread, so its paints and timer ticks happen only while a test pumps.
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Pumps until pred() holds or the bound runs out; the bound is generous,
// the wait ends the moment the state is there.
template <class Pred>
bool PumpUntil(Pred pred, DWORD timeoutMs = 20000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (pred())
            return true;
        if (GetTickCount() - start >= timeoutMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The main window built by the window layer, as at start-up (created event,
// first refresh, shown), and destroyed again at the end of the scope. Its
// destruction posts the quit message that would end the program's message
// loop; here it is taken from the queue so that nothing later sees it.
class BuiltWindow {
public:
    BuiltWindow() : m_built(BuildWindow(ids::kMainWindow)), m_error(m_built ? 0 : GetLastError()) {}
    ~BuiltWindow()
    {
        if (HWND window = Handle())
            DestroyWindow(window);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    BuiltWindow(const BuiltWindow&) = delete;
    BuiltWindow& operator=(const BuiltWindow&) = delete;

    bool Built() const { return m_built && Handle(); }
    // Built, and above every other window, for a case that reads it from the
    // screen: nothing else may cover it meanwhile.
    ::testing::AssertionResult ShownOnTop() const
    {
        if (!m_built)
            return ::testing::AssertionFailure() << "the window was not built (last error " << m_error << ")";
        if (!Handle())
            return ::testing::AssertionFailure() << "the window was built and is gone again";
        std::string why;
        if (!systest::ShowOnTop(Handle(), &why))
            return ::testing::AssertionFailure() << why;
        return ::testing::AssertionSuccess();
    }
    // The program's window class, on this thread: a copy of the program
    // running beside the tests is not ours.
    HWND Handle() const
    {
        for (HWND hwnd = nullptr; (hwnd = FindWindowExA(nullptr, hwnd, window_class::kMainWindow, nullptr)) != nullptr;)
            if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
                return hwnd;
        return nullptr;
    }

private:
    bool m_built;
    DWORD m_error;
};

// What the window shows of the face colour, in words; empty when every
// part shows `face` and none `old`.
std::string FaceProblems(HWND window, COLORREF face, COLORREF old)
{
    RECT outer;
    GetWindowRect(window, &outer);
    const systest::Screenshot shot = systest::CaptureRect(outer);
    if (shot.empty())
        return "no screenshot";
    return facecolour::Problems(window, shot, face, old);
}

// Each new colour must show in every part of the window while it runs, with
// nothing but the change itself to tell it: no other repaint is asked for.
// Two changes in a row, so that following only the first one fails too.
TEST(MainWindowColours, EveryPartFollowsAChangeOfTheFaceColourWhileRunning)
{
    BuiltWindow built;
    ASSERT_TRUE(built.ShownOnTop());
    HWND window = built.Handle();

    const COLORREF start = GetSysColor(COLOR_BTNFACE);
    std::string problems;
    ASSERT_TRUE(PumpUntil([&] { return (problems = FaceProblems(window, start, CLR_INVALID)).empty(); }))
        << "before any change: " << problems;

    facecolour::FaceColourGuard guard(start);
    COLORREF shown = start;
    for (COLORREF colour : facecolour::ColoursOtherThan(start)) {
        SCOPED_TRACE("face colour " + facecolour::Hex(colour));
        ASSERT_TRUE(guard.Set(colour));
        ASSERT_EQ(colour, GetSysColor(COLOR_BTNFACE)) << "the system did not take the colour";
        EXPECT_TRUE(PumpUntil([&] { return (problems = FaceProblems(window, colour, shown)).empty(); })) << problems;
        shown = colour;
    }
}

// How many rows of the screen rectangle hold a pixel of text in `ink`. A
// text covers many rows; a frame line in the ink's colour (a group box's
// light edge is white under a dark scheme) covers one or two.
int RowsWithInk(const systest::Screenshot& shot, const RECT& r, COLORREF ink)
{
    std::set<int> rows;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (shot.At(x, y) != CLR_INVALID && systest::NearInk(shot.At(x, y), ink))
                rows.insert(y);
    return static_cast<int>(rows.size());
}

// Where a group box's caption surely lies, in screen coordinates: its title
// strip, in the columns that its text covers wherever within the first few
// pixels the frame starts it.
RECT CaptionStrip(HWND groupBox)
{
    RECT r;
    GetWindowRect(groupBox, &r);
    const std::string caption = systest::WindowTextA(groupBox);
    SIZE extent = {};
    WindowDC screen(nullptr);
    MemoryDC dc(screen.Get());
    {
        ScopedSelect font(dc.Get(), reinterpret_cast<HFONT>(SendMessageA(groupBox, WM_GETFONT, 0, 0)));
        GetTextExtentPoint32A(dc.Get(), caption.data(), static_cast<int>(caption.size()), &extent);
    }
    constexpr int kLatestStart = 14;
    return RECT{r.left + kLatestStart, r.top, r.left + extent.cx, r.top + 20};
}

struct TextPart {
    std::string name;
    RECT where;
};

// Every text of the window that stands on the 3-D face: the twelve labels
// (not the load, green on its own black) and the two group-box captions.
std::vector<TextPart> FaceTexts(HWND window)
{
    std::vector<TextPart> parts;
    for (HWND child = nullptr; (child = FindWindowExA(window, child, nullptr, nullptr)) != nullptr;) {
        char cls[64] = {};
        GetClassNameA(child, cls, sizeof cls);
        if (lstrcmpiA(cls, "Button") != 0)
            continue;
        parts.push_back({"group box \"" + systest::WindowTextA(child) + "\"", CaptionStrip(child)});
        for (HWND label = nullptr; (label = FindWindowExA(child, label, window_class::kLabel, nullptr)) != nullptr;) {
            const std::string text = systest::WindowTextA(label);
            if (!text.empty() && text.back() == '%')
                continue;
            RECT r;
            GetWindowRect(label, &r);
            parts.push_back({"label \"" + text + "\"", r});
        }
    }
    return parts;
}

// Which texts do not show in `ink`, in words; empty when all fourteen do.
std::string InkProblems(HWND window, COLORREF ink)
{
    RECT outer;
    GetWindowRect(window, &outer);
    const systest::Screenshot shot = systest::CaptureRect(outer);
    if (shot.empty())
        return "no screenshot";
    const std::vector<TextPart> parts = FaceTexts(window);
    std::string problems;
    if (parts.size() != 14)
        problems += std::to_string(parts.size()) + " texts on the face found, expected 14; ";
    for (const TextPart& part : parts) {
        const int rows = RowsWithInk(shot, part.where, ink);
        if (rows < 5)
            problems += part.name + ": " + std::to_string(rows) + " rows of " + facecolour::Hex(ink) + "; ";
    }
    return problems;
}

// Two schemes in a row, each with other text than the one before, so that
// a window that follows only the first change fails too.
TEST(MainWindowScheme, TextsFollowAChangeOfSchemeWhileRunning)
{
    BuiltWindow built;
    ASSERT_TRUE(built.ShownOnTop());
    HWND window = built.Handle();

    std::string problems;
    const COLORREF start = GetSysColor(COLOR_BTNTEXT);
    ASSERT_TRUE(PumpUntil([&] { return (problems = InkProblems(window, start)).empty(); }))
        << "before any change, text " << facecolour::Hex(start) << ": " << problems;

    facecolour::SchemeGuard guard;
    const struct {
        const char* name;
        COLORREF face, text;
    } kSchemes[] = {
        {"High Contrast Black", RGB(0, 0, 0), RGB(255, 255, 255)},
        {"High Contrast White", RGB(255, 255, 255), RGB(0, 0, 0)},
    };
    for (const auto& scheme : kSchemes) {
        SCOPED_TRACE(scheme.name);
        ASSERT_TRUE(guard.Set(scheme.face, scheme.text));
        ASSERT_EQ(scheme.text, GetSysColor(COLOR_BTNTEXT)) << "the system did not take the colour";
        EXPECT_TRUE(PumpUntil([&] { return (problems = InkProblems(window, scheme.text)).empty(); })) << problems;
    }
}

// What WM_PRINTCLIENT draws of a window's client area, over magenta, which
// the window never uses: each pixel, row by row.
std::vector<COLORREF> PrintedClient(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    WindowDC screen(nullptr);
    MemoryDC memory(screen.Get());
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
    GdiObject<HBRUSH> magenta(CreateSolidBrush(RGB(255, 0, 255)));
    ScopedSelect selection(memory.Get(), bitmap.Get());
    FillRect(memory.Get(), &client, magenta.Get());
    SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.Get()), PRF_CLIENT);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            pixels.push_back(GetPixel(memory.Get(), x, y));
    return pixels;
}

// Printing a window draws what its paint draws, through the same code: the
// window and each label cover their whole client area in their own ground,
// and each label shows its caption on it. (The canvas's print is held to its
// picture pixel for pixel in drawing_surface_test.)
TEST(MainWindowPaint, PrintingDrawsEachWindowAsItsPaintDoes)
{
    BuiltWindow built;
    ASSERT_TRUE(built.Built());
    std::vector<HWND> windows = {built.Handle()};
    EnumChildWindows(
        built.Handle(),
        [](HWND hwnd, LPARAM found) -> BOOL {
            char name[32] = {};
            GetClassNameA(hwnd, name, sizeof name);
            if (lstrcmpA(name, window_class::kLabel) == 0)
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    ASSERT_EQ(14u, windows.size()) << "the window and thirteen labels";

    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (HWND hwnd : windows) {
        char text[64] = {};
        GetWindowTextA(hwnd, text, sizeof text);
        SCOPED_TRACE(hwnd == built.Handle() ? std::string("the window") : std::string("label \"") + text + "\"");
        const std::vector<COLORREF> pixels = PrintedClient(hwnd);
        ASSERT_FALSE(pixels.empty());
        std::map<COLORREF, size_t> counts;
        for (COLORREF pixel : pixels)
            ++counts[pixel];
        EXPECT_EQ(0u, counts[RGB(255, 0, 255)]) << "pixels left unprinted";
        // The ground is what most pixels show; a caption covers far less.
        const auto ground = std::max_element(counts.begin(), counts.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
        const bool loadLabel = std::strchr(text, '%') != nullptr;
        EXPECT_EQ(loadLabel ? RGB(0, 0, 0) : face, ground->first) << "the load label alone is black";
        if (hwnd != built.Handle()) {
            EXPECT_LT(ground->second, pixels.size()) << "the caption is not drawn";
        }
    }
}

// Restores the work area it found, also when the test fails half-way: the
// work area decides where every later window of this process opens.
class WorkAreaGuard {
public:
    WorkAreaGuard()
    {
        m_saved = SystemParametersInfoW(SPI_GETWORKAREA, 0, &m_original, 0) != FALSE;
        if (m_saved)
            facecolour::NoteBeforeChange("work-area", m_original);
    }
    ~WorkAreaGuard()
    {
        if (m_saved && SystemParametersInfoW(SPI_SETWORKAREA, 0, &m_original, 0))
            facecolour::ForgetNoted("work-area");
    }
    WorkAreaGuard(const WorkAreaGuard&) = delete;
    WorkAreaGuard& operator=(const WorkAreaGuard&) = delete;

    bool Set(RECT area) { return m_saved && SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0); }

private:
    RECT m_original = {};
    bool m_saved = false;
};

// Like a machine with a taskbar at the bottom and another bar down the left:
// the work area's middle lies away from the screen's in both directions,
// and the window must still sit in the middle of the full screen.
TEST(MainWindowPlace, CentredOnTheFullScreenWhateverTheWorkArea)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    WorkAreaGuard guard;
    const RECT smaller = {96, 0, screenWidth, screenHeight - 40};
    ASSERT_TRUE(guard.Set(smaller));
    RECT area = {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    ASSERT_TRUE(EqualRect(&area, &smaller))
        << "the work area did not change: " << area.left << "," << area.top << " " << area.right << "," << area.bottom;

    BuiltWindow built;
    ASSERT_TRUE(built.Built());
    RECT outer;
    GetWindowRect(built.Handle(), &outer);
    const WindowRecord& record = FindLayout(ids::kMainWindow)->window;
    const int width = ScaleForDpi(record.width, ScreenDpi()), height = ScaleForDpi(record.height, ScreenDpi());
    const ScreenPlace place = CentredPlace(screenWidth, screenHeight, width, height);
    EXPECT_EQ(place.left, outer.left);
    EXPECT_EQ(place.top, outer.top);
    EXPECT_EQ(width, outer.right - outer.left);
    EXPECT_EQ(height, outer.bottom - outer.top);
}

// The font of a window at `dpi` is the default GUI font's face at its
// 96-dpi height scaled to `dpi`. The system makes its stock font at the
// screen's DPI, so its 96-dpi height is found by that DPI. At 96 dpi on a
// 96-dpi screen that is the stock font itself. The group boxes tell which
// font they were given.
std::string FontProblems(HWND window, int dpi)
{
    HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    LOGFONTA gui = {};
    if (GetObjectA(stock, sizeof gui, &gui) != static_cast<int>(sizeof gui))
        return "no default GUI font";
    const int height = ScaleForDpi(FontHeightAt96Dpi(gui.lfHeight, ScreenDpi()), dpi);
    std::string problems;
    int boxes = 0;
    for (HWND box = nullptr; (box = FindWindowExA(window, box, "Button", nullptr)) != nullptr; ++boxes) {
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0));
        LOGFONTA used = {};
        if (!font || GetObjectA(font, sizeof used, &used) != static_cast<int>(sizeof used)) {
            problems += "a group box has no font; ";
            continue;
        }
        if (height == gui.lfHeight && font != stock)
            problems += "not the stock font, whose height is the one wanted; ";
        if (used.lfHeight != height || std::strcmp(used.lfFaceName, gui.lfFaceName) != 0 ||
            used.lfWeight != gui.lfWeight || used.lfCharSet != gui.lfCharSet)
            problems += std::string(used.lfFaceName) + " " + std::to_string(used.lfHeight) + " weight " +
                        std::to_string(used.lfWeight) + ", expected " + gui.lfFaceName + " " + std::to_string(height) +
                        " weight " + std::to_string(gui.lfWeight) + " at " + std::to_string(dpi) + " dpi; ";
    }
    if (boxes != 2)
        problems += std::to_string(boxes) + " group boxes; ";
    return problems;
}

TEST(MainWindowFont, DefaultGuiFontsFaceAtIts96DpiHeightScaledToTheWindowsDpi)
{
    BuiltWindow built;
    ASSERT_TRUE(built.Built());
    EXPECT_EQ("", FontProblems(built.Handle(), ScreenDpi()));
}

const char* ClassOfKind(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
        return window_class::kLabel;
    case ControlKind::GroupBox:
        return "Button";
    case ControlKind::DrawPanel:
        return window_class::kCanvas;
    case ControlKind::Timer:
        return window_class::kTimer;
    case ControlKind::Window:
        break;
    }
    return window_class::kMainWindow;
}

// Each control as class and place in its parent, sorted: the layout's
// scaled to `dpi`, or the live window's.
std::multiset<std::string> ExpectedControls(int dpi)
{
    const WindowLayout& layout = *FindLayout(ids::kMainWindow);
    std::multiset<std::string> controls;
    for (int i = 0; i < layout.controlCount; ++i) {
        const ControlRecord& r = layout.controls[i];
        char line[96];
        std::snprintf(line, sizeof line, "%s (%d, %d) %dx%d", ClassOfKind(r.kind), ScaleForDpi(r.left, dpi),
                      ScaleForDpi(r.top, dpi), ScaleForDpi(r.width, dpi), ScaleForDpi(r.height, dpi));
        controls.insert(line);
    }
    return controls;
}

std::multiset<std::string> LiveControls(HWND window)
{
    std::multiset<std::string> controls;
    EnumChildWindows(
        window,
        [](HWND hwnd, LPARAM found) -> BOOL {
            char name[32] = {};
            GetClassNameA(hwnd, name, sizeof name);
            if (lstrcmpiA(name, "Button") == 0)
                lstrcpyA(name, "Button");
            RECT r;
            GetWindowRect(hwnd, &r);
            MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
            char line[96];
            std::snprintf(line, sizeof line, "%s (%ld, %ld) %ldx%ld", name, r.left, r.top, r.right - r.left,
                          r.bottom - r.top);
            reinterpret_cast<std::multiset<std::string>*>(found)->insert(line);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    return controls;
}

std::string Joined(const std::multiset<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// Pumps everything but the timer's ticks, so the figures and the gauge stay
// as they are while the window repaints.
template <class Pred>
bool PumpHoldingFigures(Pred pred)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
               PeekMessageA(&msg, nullptr, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (pred())
            return true;
        if (GetTickCount() - start >= 20000)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::vector<COLORREF> WindowPixels(HWND window)
{
    RECT outer;
    GetWindowRect(window, &outer);
    const systest::Screenshot shot = systest::CaptureRect(outer);
    std::vector<COLORREF> pixels;
    for (int y = outer.top; y < outer.bottom; ++y)
        for (int x = outer.left; x < outer.right; ++x)
            pixels.push_back(shot.At(x, y));
    return pixels;
}

// The counts of this process's GDI and USER objects; Wine answers 0 for
// both, and the objects' own handles tell there.
std::pair<DWORD, DWORD> ObjectCounts()
{
    return {GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)};
}

// A move to a monitor of another DPI: Windows sends WM_DPICHANGED with the
// new DPI and a suggested rectangle. Sent by hand here, as no Wine sends it.
// Wine's GetDpiForWindow does not follow a message sent by hand, so the
// window must take the DPI from the message. Going back to the first DPI
// must give back the very same pixels (the figures are held still), and
// every object of the other DPI must be gone.
TEST(MainWindowDpiChange, LaysOutAtTheMessagesDpiAndComesBackPixelForPixel)
{
    BuiltWindow built;
    ASSERT_TRUE(built.ShownOnTop());
    HWND window = built.Handle();
    const int dpi = ScreenDpi();
    const int other = dpi == 144 ? 192 : 144;
    RECT first;
    GetWindowRect(window, &first);
    std::vector<COLORREF> before;
    ASSERT_TRUE(PumpHoldingFigures([&] {
        std::vector<COLORREF> now = WindowPixels(window);
        const bool steady = now == before;
        before = now;
        return steady && !now.empty() && GetUpdateRect(window, nullptr, FALSE) == FALSE;
    })) << "the window never finished painting";
    const std::pair<DWORD, DWORD> counts = ObjectCounts();
    EXPECT_EQ(Joined(ExpectedControls(dpi)), Joined(LiveControls(window))) << "built at " << dpi << " dpi";

    const WindowRecord& record = FindLayout(ids::kMainWindow)->window;
    const RECT suggested = {40, 30, 40 + ScaleForDpi(record.width, other), 30 + ScaleForDpi(record.height, other)};
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_TRUE(EqualRect(&outer, &suggested))
        << "at " << outer.left << "," << outer.top << " " << outer.right << "," << outer.bottom;
    EXPECT_EQ(Joined(ExpectedControls(other)), Joined(LiveControls(window))) << "at " << other << " dpi";
    EXPECT_EQ("", FontProblems(window, other));
    HWND box = FindWindowExA(window, nullptr, "Button", nullptr);
    const HGDIOBJ otherFont = reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0));
    const HICON otherIcon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_BIG, 0));
    PumpHoldingFigures([] { return true; });

    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&first));
    EXPECT_EQ(Joined(ExpectedControls(dpi)), Joined(LiveControls(window))) << "back at " << dpi << " dpi";
    EXPECT_EQ("", FontProblems(window, dpi));
    EXPECT_EQ(0u, GetObjectType(otherFont)) << "the font of " << other << " dpi outlived it";
    ICONINFO info = {};
    EXPECT_FALSE(otherIcon && GetIconInfo(otherIcon, &info)) << "the icon of " << other << " dpi outlived it";
    std::vector<COLORREF> after;
    EXPECT_TRUE(PumpHoldingFigures([&] { return (after = WindowPixels(window)) == before; }))
        << "the pixels at " << dpi << " dpi differ from those before the change";
    const std::pair<DWORD, DWORD> countsAfter = ObjectCounts();
    EXPECT_EQ(counts.first, countsAfter.first) << "GDI objects";
    EXPECT_EQ(counts.second, countsAfter.second) << "USER objects";
}

// An object a client of the window's own thread still holds once the window
// has gone (in this apartment COM hands out the object itself, so the
// answer is the program's own) says it is no longer connected, whatever it
// is asked, and nothing crashes.
TEST(MainWindowAccessible, AnObjectHeldAfterTheWindowHasGoneAnswersNotConnected)
{
    systest::ComApartment com;
    ASSERT_TRUE(SUCCEEDED(com.Result())) << systest::Hex(com.Result());
    systest::Target root;
    systest::Target gauge;
    {
        BuiltWindow window;
        ASSERT_TRUE(window.Built());
        ASSERT_EQ(S_OK, systest::RootObject(window.Handle(), &root));
        // The gauge, the first child of the first group.
        systest::Ref<IDispatch> group;
        ASSERT_EQ(S_OK, root.object->get_accChild(systest::ChildId(1), group.Out()));
        systest::Target groupTarget;
        VARIANT answer;
        answer.vt = VT_DISPATCH;
        answer.pdispVal = group.Get();
        group->AddRef();
        ASSERT_TRUE(systest::Resolve(root, &answer, &groupTarget));
        systest::Ref<IDispatch> child;
        ASSERT_EQ(S_OK, groupTarget.object->get_accChild(systest::ChildId(1), child.Out()));
        answer.vt = VT_DISPATCH;
        answer.pdispVal = child.Get();
        child->AddRef();
        ASSERT_TRUE(systest::Resolve(groupTarget, &answer, &gauge));
        EXPECT_EQ(ROLE_SYSTEM_PROGRESSBAR, systest::Read(gauge).role) << systest::Describe(systest::Read(gauge));
    }
    for (const systest::Target* held : {&root, &gauge}) {
        IAccessible* object = held->object.Get();
        const VARIANT self = systest::ChildId(CHILDID_SELF);
        BSTR text = nullptr;
        VARIANT v;
        VariantInit(&v);
        long n = 0;
        IDispatch* dispatch = nullptr;
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accName(self, &text));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accValue(self, &text));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accRole(self, &v));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accState(self, &v));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accChildCount(&n));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accChild(systest::ChildId(1), &dispatch));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accParent(&dispatch));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accFocus(&v));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->accLocation(&n, &n, &n, &n, self));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->accHitTest(0, 0, &v));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->accNavigate(NAVDIR_FIRSTCHILD, self, &v));
        EXPECT_EQ(nullptr, text);
        EXPECT_EQ(nullptr, dispatch);
    }
}

// Not a test of the program: CTest's cleanup fixture for the desktop
// settings that the guards change (tests/test_properties.cmake runs it after
// the last case). It puts back what a case killed half-way left changed,
// noted by its guard before the change (face_colour.h); with nothing noted
// it has nothing to do.
TEST(DesktopSettings, PutBackWhatAKilledCaseChanged)
{
    std::string done;
    EXPECT_TRUE(facecolour::RestoreNoted(&done)) << done;
    std::printf("%s\n", done.empty() ? "nothing to put back" : done.c_str());
}

}  // namespace
