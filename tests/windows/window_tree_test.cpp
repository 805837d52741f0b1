// The main window seen from outside its process: the child-window tree read
// with the ordinary Win32 calls (parents, stacking, classes, styles, places,
// captions as code page 936 bytes, visibility), the window's own place and
// styles, what the screen shows, and that the window is built hidden and
// first shown with its figures in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/layout.h"
#include "app/window_classes.h"
#include "tests/windows/control_table.h"
#include "tests/windows/program_log.h"
#include "tests/windows/system_harness.h"
#include "tests/windows/window_probe.h"

namespace {

using probe::Place;
using namespace controls;
using systest::kNotFound;

DWORD StyleOf(const ControlRow& row)
{
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (row.visible ? WS_VISIBLE : 0);
    if (row.kind == Kind::GroupBox)
        style |= BS_GROUPBOX | BS_LEFT;
    return style;
}

DWORD ExStyleOf(const ControlRow& row)
{
    return row.kind == Kind::Canvas ? WS_EX_CLIENTEDGE : 0;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_child.Start(systest::ProductPath())) << m_child.Error();
        m_window = m_child.WaitForMainWindow();
        // The exit code tells a program that ended at start (a crash, say)
        // from one still running without its window (259, STILL_ACTIVE).
        ASSERT_NE(nullptr, m_window) << "no main window (exit code 0x" << std::hex << m_child.ExitCode() << ")";
    }

    std::vector<HWND> ResolveRows() const { return controls::ResolveRows(m_window); }

    systest::ChildProcess m_child;
    HWND m_window = nullptr;
};

TEST_F(MainWindowTest, ChildrenOfEachParentAreStackedInListOrder)
{
    std::vector<HWND> handles = ResolveRows();
    const int parents[] = {kMain, RowOf(ids::kUsageGroup), RowOf(ids::kFiguresGroup)};
    for (int parent : parents) {
        const std::string parentName = parent == kMain ? "MainWindow" : Rows()[parent].name;
        HWND parentHwnd = parent == kMain ? m_window : handles[parent];
        ASSERT_NE(nullptr, parentHwnd) << parentName << " not found";
        EXPECT_EQ(ExpectedChildren(parent), ActualChildren(parentHwnd, parent))
            << "children of " << parentName << ", topmost first";
    }
}

TEST_F(MainWindowTest, EveryControlHasItsClassStylesPlaceCaptionAndVisibility)
{
    SYSTEST_SKIP_UNLESS_GBK_READS_BACK(FixedTextsGbk());
    std::vector<HWND> handles = ResolveRows();
    for (int i = 0; i < RowCount(); ++i) {
        const ControlRow& row = Rows()[i];
        SCOPED_TRACE(row.name);
        HWND hwnd = handles[i];
        if (!hwnd) {
            ADD_FAILURE() << "no " << ClassOf(row.kind) << " at " << probe::ToString(row.place) << " in its parent";
            continue;
        }
        HWND parent = row.parent == kMain ? m_window : handles[row.parent];
        EXPECT_EQ(parent, GetParent(hwnd));
        EXPECT_EQ(StyleOf(row), static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE))) << std::hex << "style";
        EXPECT_EQ(ExStyleOf(row), static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)))
            << std::hex << "extended style";
        EXPECT_EQ(row.visible, IsWindowVisible(hwnd) != FALSE) << "visibility";
        std::string problem = CaptionProblem(row, systest::WindowTextA(hwnd));
        EXPECT_TRUE(problem.empty()) << problem;
    }

    // The canvas draws inside its sunken edge, the system's, which does not
    // grow with the layout: 94 x 80 pixels inside 2 at 96 dpi.
    const int canvasRow = RowOf(ids::kUsageCanvas);
    HWND canvas = handles[canvasRow];
    ASSERT_NE(nullptr, canvas);
    const int edgeX = GetSystemMetrics(SM_CXEDGE), edgeY = GetSystemMetrics(SM_CYEDGE);
    RECT client = {};
    GetClientRect(canvas, &client);
    EXPECT_EQ(Rows()[canvasRow].place.width - 2 * edgeX, client.right);
    EXPECT_EQ(Rows()[canvasRow].place.height - 2 * edgeY, client.bottom);
    RECT outer = systest::WindowRectOnScreen(canvas), inner = systest::ClientRectOnScreen(canvas);
    EXPECT_EQ(edgeX, inner.left - outer.left);
    EXPECT_EQ(edgeY, inner.top - outer.top);
}

TEST_F(MainWindowTest, WindowIsCentredFixedSizeAndHasOnlyACloseButton)
{
    SYSTEST_SKIP_UNLESS_GBK_READS_BACK({systest::kCaptionGbk});
    EXPECT_TRUE(systest::SameClass(m_window, window_class::kMainWindow))
        << systest::Narrow(systest::ClassName(m_window));
    EXPECT_EQ(std::string(systest::kCaptionGbk), systest::WindowTextA(m_window))
        << probe::Escaped(systest::WindowTextA(m_window));
    // In the middle of the full screen, not the work area: at (353, 307) on
    // the 1024 x 768 Wine desktop.
    EXPECT_EQ(probe::CentredOnScreen(), probe::PlaceInParent(m_window))
        << probe::ToString(probe::PlaceInParent(m_window)) << ", expected "
        << probe::ToString(probe::CentredOnScreen());

    // The system adds WS_CLIPSIBLINGS to every top-level window and
    // WS_EX_WINDOWEDGE to every captioned one; nothing else may be there.
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE)) & ~WS_CLIPSIBLINGS;
    EXPECT_EQ(static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_VISIBLE), style) << std::hex << style;
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE)) & ~WS_EX_WINDOWEDGE;
    EXPECT_EQ(0u, exStyle) << std::hex << exStyle;
    EXPECT_EQ(nullptr, GetWindow(m_window, GW_OWNER));
    EXPECT_EQ(GetDesktopWindow(), GetAncestor(m_window, GA_PARENT));
    EXPECT_EQ(nullptr, GetMenu(m_window));

    // No point of the frame offers sizing.
    RECT r = systest::WindowRectOnScreen(m_window);
    int sizingPoints = 0;
    auto probePoint = [&](int x, int y) {
        DWORD_PTR hit = HTNOWHERE;
        ASSERT_TRUE(systest::SendAndWait(m_window, WM_NCHITTEST, 0, MAKELPARAM(x, y), &hit))
            << "no answer to a hit test";
        if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
            ++sizingPoints;
    };
    for (int d = 0; d < 4; ++d) {
        for (int x = r.left; x < r.right; ++x) {
            probePoint(x, r.top + d);
            probePoint(x, r.bottom - 1 - d);
        }
        for (int y = r.top; y < r.bottom; ++y) {
            probePoint(r.left + d, y);
            probePoint(r.right - 1 - d, y);
        }
    }
    EXPECT_EQ(0, sizingPoints) << "frame points that offer sizing";
}

// The window has no maximize button, and a double-click on its caption bar,
// the other way a user asks for the whole screen, must not maximize it
// either: the window keeps its place and its outer size. The
// double-click is sent, not posted as the system does, so that it has been
// handled when the call returns and the window can be looked at at once; the
// window procedure handles both alike.
TEST_F(MainWindowTest, CaptionDoubleClickKeepsItsPlaceAndSize)
{
    const RECT before = systest::WindowRectOnScreen(m_window);
    ASSERT_EQ(probe::CentredOnScreen().width, before.right - before.left);
    ASSERT_EQ(probe::CentredOnScreen().height, before.bottom - before.top);

    // The middle of the caption bar, as the window itself answers for it: the
    // caption bar grows with the display scale, so its height is not fixed.
    const RECT client = systest::ClientRectOnScreen(m_window);
    const POINT caption = {(before.left + before.right) / 2, (before.top + client.top) / 2};
    DWORD_PTR hit = HTNOWHERE;
    ASSERT_TRUE(systest::SendAndWait(m_window, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y), &hit));
    ASSERT_EQ(static_cast<DWORD_PTR>(HTCAPTION), hit) << "at " << caption.x << "," << caption.y;

    DWORD_PTR result = 0;
    ASSERT_TRUE(
        systest::SendAndWait(m_window, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(caption.x, caption.y), &result))
        << "no answer to the double-click";
    const RECT after = systest::WindowRectOnScreen(m_window);
    EXPECT_FALSE(IsZoomed(m_window)) << "the double-click maximized the window";
    EXPECT_TRUE(EqualRect(&before, &after))
        << "the double-click moved or sized the window to " << after.left << "," << after.top << " " << after.right
        << "," << after.bottom << ", from " << before.left << "," << before.top << " " << before.right << ","
        << before.bottom;
}

// True when the pixel is part of a text in the scheme's text colour of
// 3-D faces.
bool IsInk(COLORREF c)
{
    return systest::NearInk(c, GetSysColor(COLOR_BTNTEXT));
}

// What is wrong with a screenshot of the window: each caption must appear
// exactly as the default GUI font renders it in the scheme's text colour
// (boxes, another font, another code page or another colour would not
// match), each figure label must show text in that colour, each
// group box must have its frame lines, and the face colour must show where
// nothing is drawn. Empty when all is right.
std::string ScreenProblems(HWND window, const std::vector<HWND>& handles, const systest::Screenshot& shot)
{
    std::string problems;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);

    for (int i = 0; i < RowCount(); ++i) {
        const ControlRow& row = Rows()[i];
        if (row.text != Text::Fixed || !handles[i])
            continue;
        probe::Picture image = probe::RenderCaption(row.caption);
        if (image.pixels.empty())
            return "the caption of " + std::string(row.name) + " renders as nothing here";
        RECT area = systest::WindowRectOnScreen(handles[i]);
        if (row.kind == Kind::GroupBox)
            area.bottom = area.top + probe::Scaled(0, 0, 0, 20).height;  // the title
        if (!probe::FindImage(shot, area, image))
            problems += std::string(row.name) + ": its caption is not on the screen; ";
    }

    for (int i = 0; i < RowCount(); ++i) {
        if (Rows()[i].text != Text::Figure || !handles[i])
            continue;
        if (shot.Count(systest::WindowRectOnScreen(handles[i]), IsInk) <= 5)
            problems += std::string(Rows()[i].name) + " shows no text; ";
    }

    // The frame of each group box: a line along every side (the top one beside
    // the title). Its colours and corners belong to the visual style, so a
    // line is any pixel other than the face colour, corners left out.
    auto notFace = [&](COLORREF c) { return c != face; };
    for (int group : {RowOf(ids::kUsageGroup), RowOf(ids::kFiguresGroup)}) {
        const std::string name = Rows()[group].name;
        if (!handles[group])
            return name + " not found";
        RECT g = systest::WindowRectOnScreen(handles[group]);
        const int corner = 6;
        int topLine = -1;
        for (int y = g.top; y < g.top + probe::Scaled(0, 0, 0, 16).height && topLine < 0; ++y)
            if (shot.Count(RECT{g.right - 24, y, g.right - corner, y + 1}, notFace) == 24 - corner)
                topLine = y;
        if (topLine < 0) {
            problems += name + ": no top frame line; ";
            continue;
        }
        int leftGaps = 0, rightGaps = 0, bottomGaps = 0;
        for (int y = topLine + corner; y < g.bottom - corner; ++y) {
            leftGaps += shot.Count(RECT{g.left, y, g.left + 2, y + 1}, notFace) == 0;
            rightGaps += shot.Count(RECT{g.right - 2, y, g.right, y + 1}, notFace) == 0;
        }
        for (int x = g.left + corner; x < g.right - corner; ++x)
            bottomGaps += shot.Count(RECT{x, g.bottom - 2, x + 1, g.bottom}, notFace) == 0;
        if (leftGaps)
            problems += name + ": " + std::to_string(leftGaps) + " rows without a left frame line; ";
        if (rightGaps)
            problems += name + ": " + std::to_string(rightGaps) + " rows without a right frame line; ";
        if (bottomGaps)
            problems += name + ": " + std::to_string(bottomGaps) + " columns without a bottom frame line; ";
    }

    // Where nothing is drawn the 3-D face colour shows: between and below the
    // group boxes (window client area) and inside them beside the controls.
    // The parts are found from the controls' own places on the screen, with
    // room for a group box's frame and title; the room is in 96-dpi units,
    // scaled like the layout.
    auto room = [](int units) { return probe::Scaled(0, 0, units, 0).width; };
    if (!handles[RowOf(ids::kUsageCanvas)])
        return problems + "the canvas not found";
    const RECT usage = systest::WindowRectOnScreen(handles[RowOf(ids::kUsageGroup)]);
    const RECT figures = systest::WindowRectOnScreen(handles[RowOf(ids::kFiguresGroup)]);
    const RECT canvas = systest::WindowRectOnScreen(handles[RowOf(ids::kUsageCanvas)]);
    RECT labels = {};  // all the labels of the figures' group box
    for (int i = 0; i < RowCount(); ++i) {
        if (Rows()[i].parent != RowOf(ids::kFiguresGroup) || !handles[i])
            continue;
        const RECT label = systest::WindowRectOnScreen(handles[i]);
        UnionRect(&labels, &labels, &label);
    }
    // The caption bar is the system's and need not grow with the layout, so
    // the client area can end higher than the layout's bottom: what lies below
    // it is frame, not client.
    const RECT client = systest::ClientRectOnScreen(window);
    const struct {
        const char* where;
        RECT part;
    } kEmpty[] = {
        {"left margin", {client.left, client.top, usage.left, usage.bottom}},
        {"between the group boxes", {usage.right, client.top, figures.left, usage.bottom}},
        {"below the group boxes", {client.left, usage.bottom, figures.right, usage.bottom + room(4)}},
        {"beside the canvas", {canvas.right, usage.top + room(30), usage.right - room(3), canvas.bottom}},
        {"left of the canvas", {usage.left + room(4), usage.top + room(22), canvas.left, canvas.bottom}},
        {"beside the figures",
         {labels.right, figures.top + room(20), figures.right - room(3), labels.bottom - room(3)}},
        {"below the figure labels",
         {figures.left + room(5), labels.bottom, figures.right - room(5), labels.bottom + room(4)}},
    };
    for (const auto& empty : kEmpty) {
        RECT r;
        IntersectRect(&r, &empty.part, &client);
        const int pixels = (r.right - r.left) * (r.bottom - r.top);
        const int faces = shot.Count(r, [&](COLORREF c) { return c == face; });
        if (faces != pixels)
            problems += std::string(empty.where) + ": " + std::to_string(pixels - faces) +
                        " pixels not the face colour; ";
    }
    return problems;
}

// The program's paint reaches the screen a moment after its paint messages
// are done: screenshots are taken until one is right, within a generous
// bound, and a screen that never comes right fails with what is wrong.
TEST_F(MainWindowTest, ScreenShowsChineseCaptionsGroupFramesAndFaceColour)
{
    SYSTEST_SKIP_UNLESS_CODE_PAGE_936();
    SYSTEST_SKIP_UNLESS_REAL_PIXELS();
    SYSTEST_ASSERT_SENT(systest::BringToForeground(m_window));
    const std::vector<HWND> handles = ResolveRows();
    std::string problems = "no screenshot";
    systest::WaitUntil([&] {
        if (!systest::WaitForPaintsDone(m_window))
            return false;
        const systest::Screenshot shot = systest::CaptureWindow(m_window);
        problems = shot.empty() ? "no screenshot" : ScreenProblems(m_window, handles, shot);
        return problems.empty();
    });
    EXPECT_EQ("", problems);
}

// The window is built while hidden: the first refresh has written every
// figure before the window is ever visible. A slow first refresh (1.5 s)
// leaves plenty of time to catch a window that shows too early.
TEST(MainWindowBuild, FirstShownAfterTheFirstRefreshWithItsFigures)
{
    // dwLength, load 37 %, total/avail physical, total/avail paging file,
    // total/avail virtual.
    systest::TestBuild program({32, 37, 1048576, 524288, 2097152, 1024, 4194304, 2048});
    ASSERT_TRUE(program.Start({{L"MEMSTATUS_TEST_REFRESH_SLEEP_MS", L"1500"}}, systest::StartWait::No))
        << program.Child().Error();
    systest::ChildProcess& child = program.Child();
    const systest::ProgramLog& log = program.Log();

    bool seenHidden = false;
    HWND window = nullptr;
    DWORD visibleTick = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < systest::kWindowTimeoutMs && child.Running()) {
        HWND found = probe::FindTopLevelWindow(child.Pid(), window_class::kMainWindow);
        if (found && IsWindowVisible(found)) {
            visibleTick = GetTickCount();
            window = found;
            break;
        }
        if (found)
            seenHidden = true;
        Sleep(2);
    }
    ASSERT_NE(nullptr, window) << "the window never became visible";

    // Read at once, at the first moment the window can be seen.
    const struct {
        uint32_t id;
        const char* text;
    } kFirstTexts[] = {
        {ids::kLoadLabel, "37 %"},         {ids::kTotalPhysLabel, "1024"}, {ids::kAvailPhysLabel, "512"},
        {ids::kTotalVirtualLabel, "4096"}, {ids::kAvailVirtualLabel, "2"}, {ids::kTotalPageFileLabel, "2048"},
        {ids::kAvailPageFileLabel, "1"},
    };
    std::vector<std::string> firstTexts;
    for (const auto& label : kFirstTexts) {
        HWND hwnd = probe::FindDescendant(window, window_class::kLabel, Rows()[RowOf(label.id)].place);
        firstTexts.push_back(hwnd ? systest::WindowTextA(hwnd) : "<no label>");
    }
    for (size_t i = 0; i < firstTexts.size(); ++i)
        EXPECT_EQ(kFirstTexts[i].text, firstTexts[i]) << Rows()[RowOf(kFirstTexts[i].id)].name << " when first visible";
    EXPECT_TRUE(seenHidden) << "the window was never seen hidden while it was being built";

    const std::vector<systest::LogEntry> entries = log.WaitFor(
        [](const std::vector<systest::LogEntry>& l) { return systest::Find(l, "window-shown") != kNotFound; });
    const size_t refreshEnd = systest::Find(entries, "refresh-end");
    const size_t shown = systest::Find(entries, "window-shown");
    const size_t timer = systest::Find(entries, "timer-started");
    ASSERT_NE(kNotFound, refreshEnd) << systest::Dump(entries);
    ASSERT_NE(kNotFound, shown) << systest::Dump(entries);
    EXPECT_NE(kNotFound, timer) << systest::Dump(entries);
    EXPECT_LT(timer, refreshEnd) << systest::Dump(entries);
    EXPECT_LT(refreshEnd, shown) << systest::Dump(entries);
    // Tick counts of two processes: allow for their granularity, nothing more
    // (a window shown before the refresh would be seen 1.5 s early).
    EXPECT_GE(visibleTick + 200, entries[refreshEnd].tick)
        << "visible at " << visibleTick << ", first refresh ended at " << entries[refreshEnd].tick;
}

// Under Wine this runs on a 1023 x 768 desktop, where at 96 dpi
// (1023 - 318) / 2 must truncate to 352: a division that rounds would give
// 353, one pixel off. On Windows it runs on the real screen; the truncation is exercised
// only where the screen's width (or height) leaves an odd remainder, and
// the test says so when it is not.
TEST(MainWindowPlace, CentredOnDesktop1023x768)
{
    const SIZE screen = systest::ScreenSize();
    systest::ChildProcess child;
    ASSERT_TRUE(child.Start(systest::ProductPath())) << child.Error();
    HWND window = child.WaitForMainWindow();
    ASSERT_NE(nullptr, window);
    const Place place = probe::PlaceInParent(window);
    EXPECT_EQ(probe::CentredOnScreen(), place) << probe::ToString(place) << " on a " << screen.cx << " x " << screen.cy
                                               << " screen, expected " << probe::ToString(probe::CentredOnScreen());

    // An odd remainder leaves the window one pixel nearer the left (or top)
    // edge than the right (or bottom) one, never the other way round.
    const int spareX = screen.cx - place.width, spareY = screen.cy - place.height;
    const bool oddX = spareX > 0 && spareX % 2 == 1, oddY = spareY > 0 && spareY % 2 == 1;
    if (oddX) {
        EXPECT_EQ(spareX - 1, 2 * place.left) << "the left edge must truncate, not round";
    }
    if (oddY) {
        EXPECT_EQ(spareY - 1, 2 * place.top) << "the top edge must truncate, not round";
    }
    if (!oddX && !oddY) {
        GTEST_SKIP() << "this " << screen.cx << " x " << screen.cy
                     << " screen divides evenly, so the truncation was not exercised (it is under Wine, on 1023 x 768)";
    }
}

}  // namespace
