// The program's window built in this process, while the colour scheme
// changes under it: every caption, figure and group-box caption must take
// the scheme's new text colour for 3-D faces, with nothing but the change
// itself to tell the window. The scheme is changed here because here is
// where the window sees it: under Wine a running program keeps the colours
// it read at its start whatever another process sets.
#include "app/layout.h"
#include "app/window_classes.h"
#include "app/window_layer.h"
#include "memory/gdi_owners.h"
#include "tests/windows/face_colour.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Handles whatever waits in this thread's queue: the window lives on this
// thread, so its paints happen only while the test pumps.
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Pumps until pred() holds or the generous bound runs out.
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

// The main window as start-up builds it, destroyed at the end of the scope
// with the quit message its destruction posts.
class BuiltWindow {
public:
    BuiltWindow() : m_built(BuildWindow(ids::kMainWindow)) {}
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
    HWND Handle() const
    {
        for (HWND hwnd = nullptr; (hwnd = FindWindowExA(nullptr, hwnd, window_class::kMainWindow, nullptr)) != nullptr;)
            if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
                return hwnd;
        return nullptr;
    }

private:
    bool m_built;
};

// A pixel of text in `ink`: anti-aliasing blends the letters' edges into
// the ground, their cores stay near the ink.
bool NearInk(COLORREF c, COLORREF ink)
{
    auto within = [](int a, int b) { return a - b < 110 && b - a < 110; };
    return within(GetRValue(c), GetRValue(ink)) && within(GetGValue(c), GetGValue(ink)) &&
           within(GetBValue(c), GetBValue(ink));
}

// How many rows of the screen rectangle hold a pixel of text in `ink`. A
// text covers many rows; a frame line in the ink's colour (a group box's
// light edge is white under a dark scheme) covers one or two.
int RowsWithInk(const facecolour::ScreenPart& shot, const RECT& r, COLORREF ink)
{
    std::set<int> rows;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (shot.At(x, y) != CLR_INVALID && NearInk(shot.At(x, y), ink))
                rows.insert(y);
    return static_cast<int>(rows.size());
}

std::string TextOf(HWND hwnd)
{
    char text[64] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// Where a group box's caption surely lies, in screen coordinates: its title
// strip, in the columns that its text covers wherever within the first few
// pixels the frame starts it.
RECT CaptionStrip(HWND groupBox)
{
    RECT r;
    GetWindowRect(groupBox, &r);
    const std::string caption = TextOf(groupBox);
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
        parts.push_back({"group box \"" + TextOf(child) + "\"", CaptionStrip(child)});
        for (HWND label = nullptr; (label = FindWindowExA(child, label, window_class::kLabel, nullptr)) != nullptr;) {
            const std::string text = TextOf(label);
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
    const facecolour::ScreenPart shot = facecolour::CaptureScreen(outer);
    if (shot.pixels.empty())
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
    ASSERT_TRUE(built.Built());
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

} // namespace
