// The canvas in-process: its back buffer read with GetDIBits, the screen read
// back through the desktop DC, and the GDI objects it owns.
#include "app/gdi_owners.h"
#include "memory/back_buffer.h"
#include "memory/drawing_surface.h"
#include "memory/usage_gauge.h"

#include "tests/windows/system_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

template <typename T>
constexpr bool kNoCopies = !std::is_copy_constructible<T>::value && !std::is_copy_assignable<T>::value;
static_assert(kNoCopies<WindowDC>, "a copied window DC would be released twice");
static_assert(kNoCopies<MemoryDC>, "a copied memory DC would be deleted twice");
static_assert(kNoCopies<GdiObject<HPEN>>, "a copied pen would be deleted twice");
static_assert(kNoCopies<GdiObject<HBRUSH>>, "a copied brush would be deleted twice");
static_assert(kNoCopies<GdiObject<HBITMAP>>, "a copied bitmap would be deleted twice");
static_assert(kNoCopies<ScopedSelect>, "a copied selection would be undone twice");
static_assert(kNoCopies<BackBuffer>, "a copied back buffer would delete its bitmap twice");
static_assert(kNoCopies<BufferDC>, "a copied buffer DC would be deleted twice");
static_assert(kNoCopies<DrawingSurface>, "a copied canvas would own its window twice");

constexpr COLORREF kLit = 0x00FF00;
constexpr COLORREF kUnlit = 0x008000;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kMagenta = 0xFF00FF;
constexpr int kOuterWidth = 98, kOuterHeight = 84;
constexpr int kClientWidth = 94, kClientHeight = 80;

// ---------------------------------------------------------------------------
// Pictures: row-major COLORREF values, top row first.

struct Image {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;

    Image() = default;
    Image(int w, int h, COLORREF fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    COLORREF& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    COLORREF at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

using systest::FromDib;
using systest::TopDown32;

Image ReadBitmap(HBITMAP bitmap)
{
    BITMAP header = {};
    if (!bitmap || !GetObjectA(bitmap, sizeof header, &header))
        return Image();
    Image image(header.bmWidth, header.bmHeight, 0);
    std::vector<uint32_t> raw(image.pixels.size());
    BITMAPINFO info = TopDown32(image.width, image.height);
    WindowDC screen(nullptr);
    if (GetDIBits(screen.Get(), bitmap, 0, image.height, raw.data(), &info, DIB_RGB_COLORS) != image.height)
        return Image();
    for (size_t i = 0; i < raw.size(); ++i)
        image.pixels[i] = FromDib(raw[i]);
    return image;
}

// What the screen shows of a window's client area.
Image ReadScreen(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    Image image(client.right, client.bottom, 0);
    BITMAPINFO info = TopDown32(image.width, image.height);
    void* bits = nullptr;
    WindowDC screen(nullptr);
    GdiObject<HBITMAP> section(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    MemoryDC memory(screen.Get());
    {
        ScopedSelect selection(memory.Get(), section.Get());
        BitBlt(memory.Get(), 0, 0, image.width, image.height, screen.Get(), origin.x, origin.y, SRCCOPY);
        GdiFlush();
    }
    const uint32_t* raw = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = FromDib(raw[i]);
    return image;
}

::testing::AssertionResult SamePicture(const Image& actual, const Image& expected)
{
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    int wrong = 0;
    std::string where;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (actual.at(x, y) != expected.at(x, y) && ++wrong <= 5) {
                char text[80];
                snprintf(text, sizeof text, " (%d,%d)=%06lx want %06lx", x, y, (unsigned long)actual.at(x, y),
                         (unsigned long)expected.at(x, y));
                where += text;
            }
    if (wrong)
        return ::testing::AssertionFailure() << wrong << " pixels differ:" << where;
    return ::testing::AssertionSuccess();
}

// The gauge at the design size: segment rows 5, 11, ..., 59, each split into
// columns 10-46 and 50-83; everything else black.
Image GaugePicture(const std::vector<int>& litRows)
{
    Image image(kClientWidth, kClientHeight, kBlack);
    for (int row = 5; row <= 59; row += 6) {
        bool lit = false;
        for (int r : litRows)
            lit = lit || r == row;
        for (int x = 10; x <= 83; ++x)
            if (x < 47 || x > 49)
                image.at(x, row) = lit ? kLit : kUnlit;
    }
    return image;
}

void RunGauge(DrawingSurface& surface, uint32_t load)
{
    GaugeCommands commands;
    BuildUsageGauge(load, surface.Width(), surface.Height(), kLit, kUnlit, &commands);
    for (int i = 0; i < commands.count; ++i) {
        const GaugeCommand& c = commands.items[i];
        switch (c.kind) {
        case GaugeCommand::Kind::Clear:
            surface.Clear();
            break;
        case GaugeCommand::Kind::SetPenColour:
            surface.SetPenColour(c.a);
            break;
        case GaugeCommand::Kind::SetBrushColour:
            surface.SetBrushColour(c.a);
            break;
        case GaugeCommand::Kind::SetDrawMode:
            surface.SetDrawMode(c.a);
            break;
        case GaugeCommand::Kind::Rectangle:
            surface.DrawRectangle(c.a, c.b, c.c, c.d);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Windows around the canvas: a parent, a sibling above it, a cover. Each
// paints itself in one colour.

class ColourWindow : public WindowBase {
public:
    explicit ColourWindow(COLORREF colour) : m_colour(colour) {}
    ~ColourWindow() override
    {
        if (m_hwnd)
            DestroyWindow(m_hwnd);
    }

    bool Create(DWORD exStyle, DWORD style, int x, int y, int w, int h, HWND parent)
    {
        return RegisterWindowClass("DrawingSurfaceTestColour") &&
               CreateWindowObject(exStyle, "DrawingSurfaceTestColour", "", style, x, y, w, h, parent, 0);
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return message == WM_ERASEBKGND ? 1 : WindowBase::HandleMessage(message, wParam, lParam);
    }
    void PaintContent(HDC dc, const RECT&) override
    {
        RECT client;
        GetClientRect(m_hwnd, &client);
        FillSolid(dc, client.right, client.bottom, m_colour);
    }

private:
    COLORREF m_colour;
};

// Lets every pending paint happen, the children's included.
void Settle(HWND top)
{
    for (int round = 0; round < 3; ++round) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
        Sleep(10);
    }
}

constexpr CanvasSettings kCanvasAtStart = {true, 0x000000, 12, 0x008000, 0x008000};

class DrawingSurfaceTest : public ::testing::Test {
protected:
    // The canvas sits in a magenta parent at (9, 16), hidden as created.
    void SetUp() override
    {
        ASSERT_TRUE(
            m_parent.Create(WS_EX_TOOLWINDOW, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 200, 150, 140, 130, nullptr));
        // Read from the screen: nothing else may cover the parent meanwhile.
        std::string why;
        ASSERT_TRUE(systest::ShowOnTop(m_parent.Handle(), &why)) << why;
        m_canvas.reset(new DrawingSurface);
        ASSERT_TRUE(m_canvas->Create(m_parent.Handle(), 9, 16, kOuterWidth, kOuterHeight, 7, kCanvasAtStart));
        Settle(m_parent.Handle());
    }

    void Show()
    {
        ShowWindow(m_canvas->Handle(), SW_SHOWNA);
        Settle(m_parent.Handle());
    }

    Image Buffer() const { return ReadBitmap(m_canvas->BackBufferBitmap()); }

    // What the screen shows of the canvas once done(picture) holds, or the
    // last reading if it never does within a generous bound. A window's
    // drawing reaches the screen a moment after it is done: under Wine once
    // messages are processed, on Windows once the desktop window manager has
    // composed the screen from the windows' pictures. So the screen is read
    // until it shows what the test expects, with messages processed between
    // the reads, on both systems alike.
    template <typename Done>
    Image ScreenWhen(Done done)
    {
        constexpr DWORD kTimeoutMs = 20000;
        const DWORD start = GetTickCount();
        for (;;) {
            Settle(m_parent.Handle());
            Image screen = ReadScreen(m_canvas->Handle());
            if (done(screen) || GetTickCount() - start >= kTimeoutMs)
                return screen;
        }
    }
    Image ScreenShowing(const Image& expected)
    {
        return ScreenWhen([&](const Image& screen) { return bool(SamePicture(screen, expected)); });
    }

    // What the commands themselves put on the screen: with no part of the
    // canvas awaiting a repaint, nothing but the commands can draw it.
    Image ScreenAfterCommands(const Image& expected)
    {
        EXPECT_FALSE(GetUpdateRect(m_canvas->Handle(), nullptr, FALSE)) << "a repaint was due";
        return ScreenShowing(expected);
    }

    ColourWindow m_parent{kMagenta};
    std::unique_ptr<DrawingSurface> m_canvas;
};

// ---------------------------------------------------------------------------

TEST(GdiOwners, ReleaseWhatTheyOwnAndUndoTheirSelections)
{
    MemoryDC dc(nullptr);
    ASSERT_NE(dc.Get(), nullptr);
    HGDIOBJ originalPen = GetCurrentObject(dc.Get(), OBJ_PEN);
    HPEN kept;
    {
        GdiObject<HPEN> pen(CreatePen(PS_SOLID, 0, kRed));
        kept = pen.Get();
        {
            ScopedSelect selection(dc.Get(), pen.Get());
            EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), pen.Get());
        }
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), originalPen);
        {
            ScopedSelect selection(dc.Get(), pen.Get(), GetStockObject(WHITE_PEN));
        }
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), GetStockObject(WHITE_PEN));
        EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_PEN));
    }
    EXPECT_EQ(GetObjectType(kept), 0u) << "the pen outlived its owner";

    GdiObject<HBRUSH> first(CreateSolidBrush(kRed)), second(CreateSolidBrush(kLit));
    HBRUSH a = first.Get(), b = second.Get();
    first.Swap(second);
    EXPECT_EQ(first.Get(), b);
    first.Reset();
    EXPECT_EQ(GetObjectType(b), 0u);
    EXPECT_EQ(GetObjectType(a), static_cast<DWORD>(OBJ_BRUSH));
}

TEST_F(DrawingSurfaceTest, OuterSizeIsReadWhileDrawingAddressesTheClientArea)
{
    EXPECT_EQ(m_canvas->Width(), kOuterWidth);
    EXPECT_EQ(m_canvas->Height(), kOuterHeight);
    RECT client;
    GetClientRect(m_canvas->Handle(), &client);
    EXPECT_EQ(client.right, kClientWidth);
    EXPECT_EQ(client.bottom, kClientHeight);
    EXPECT_TRUE(SamePicture(Buffer(), Image(kClientWidth, kClientHeight, kBlack))) << "a fresh buffer is black";

    // A client area of nothing still gets a buffer of one pixel.
    DrawingSurface empty;
    ASSERT_TRUE(empty.Create(m_parent.Handle(), 0, 0, 0, 0, 2, {false, 0x000000, 12, 0x008000, 0x008000}));
    const Image tiny = ReadBitmap(empty.BackBufferBitmap());
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);

    // A canvas whose window could not be made still answers its design size.
    DrawingSurface orphan;
    EXPECT_FALSE(orphan.Create(nullptr, 0, 0, kOuterWidth, kOuterHeight, 1, kCanvasAtStart));
    EXPECT_EQ(orphan.Width(), kOuterWidth);
    EXPECT_EQ(orphan.Height(), kOuterHeight);
}

// Each case paints the whole client area in `under`, then draws one rectangle
// in `colour` with draw mode `mode`.
TEST_F(DrawingSurfaceTest, DrawModeSelectsTheMixModeOneHigherAndIsClamped)
{
    struct Case {
        int32_t mode;
        COLORREF under, colour, result;
    };
    const Case cases[] = {
        {12, kRed, kLit, kLit},                                       // R2_COPYPEN
        {2, kLit, kLit, kBlack},                                      // R2_MASKNOTPEN
        {2, kUnlit, kLit, kBlack},    {2, 0xFF80FF, kLit, kMagenta},  // only the green bits go
        {6, 0x00FFFF, kLit, kRed},                                    // R2_XORPEN
        {0, kRed, kLit, kBlack},                                      // R2_BLACK
        {-7, kRed, kLit, kBlack},                                     // clamped to 0
        {15, kRed, kLit, 0xFFFFFF},                                   // R2_WHITE
        {1000, kRed, kLit, 0xFFFFFF},                                 // clamped to 15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        m_canvas->SetDrawMode(12);
        m_canvas->SetPenColour(c.under);
        m_canvas->SetBrushColour(c.under);
        m_canvas->DrawRectangle(0, 0, kClientWidth, kClientHeight);
        m_canvas->SetDrawMode(c.mode);
        m_canvas->SetPenColour(c.colour);
        m_canvas->SetBrushColour(c.colour);
        m_canvas->DrawRectangle(20, 10, 30, 40);
        Image buffer = Buffer();
        ASSERT_EQ(buffer.width, kClientWidth);
        EXPECT_EQ(buffer.at(20, 10), c.result) << "outline";
        EXPECT_EQ(buffer.at(25, 20), c.result) << "interior";
        EXPECT_EQ(buffer.at(30, 20), c.under) << "column right is not touched";
        EXPECT_EQ(buffer.at(25, 40), c.under) << "row bottom is not touched";
    }
}

TEST_F(DrawingSurfaceTest, ClearFillsWithTheBackgroundInEveryDrawMode)
{
    for (int32_t mode : {2, 0, 15, 6}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        m_canvas->SetDrawMode(12);
        m_canvas->SetPenColour(kLit);
        m_canvas->SetBrushColour(kLit);
        m_canvas->DrawRectangle(0, 0, kClientWidth, kClientHeight);
        m_canvas->SetDrawMode(mode);
        m_canvas->Clear();
        EXPECT_TRUE(SamePicture(Buffer(), Image(kClientWidth, kClientHeight, kBlack)));
    }
}

TEST_F(DrawingSurfaceTest, CornersInAnyOrderDrawTheNormalisedRectangle)
{
    m_canvas->SetPenColour(kRed);
    m_canvas->SetBrushColour(kLit);
    m_canvas->DrawRectangle(12, 7, 40, 30);
    const Image normalised = Buffer();
    EXPECT_EQ(normalised.at(12, 7), kRed);
    EXPECT_EQ(normalised.at(39, 29), kRed);
    EXPECT_EQ(normalised.at(20, 20), kLit);
    EXPECT_EQ(normalised.at(40, 30), kBlack);

    const RECT orders[] = {{40, 7, 12, 30}, {12, 30, 40, 7}, {40, 30, 12, 7}};
    for (const RECT& r : orders) {
        SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
                     std::to_string(r.bottom));
        m_canvas->Clear();
        m_canvas->DrawRectangle(r.left, r.top, r.right, r.bottom);
        EXPECT_TRUE(SamePicture(Buffer(), normalised));
    }
}

// Loads from high to low, on one canvas: every picture must come from a
// cleared canvas, whatever the previous one lit. Each command reaches the
// screen by itself, without a repaint from the buffer.
TEST_F(DrawingSurfaceTest, GaugePicturesArePixelExactInBufferAndOnScreen)
{
    Show();
    struct Case {
        uint32_t load;
        std::vector<int> litRows;
    };
    const Case cases[] = {
        {100, {5, 11, 17, 23, 29, 35, 41, 47, 53, 59}},
        {99, {11, 17, 23, 29, 35, 41, 47, 53, 59}},
        {45, {41, 47, 53, 59}},
        {10, {59}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("load " + std::to_string(c.load));
        RunGauge(*m_canvas, c.load);
        const Image expected = GaugePicture(c.litRows);
        EXPECT_TRUE(SamePicture(Buffer(), expected)) << "back buffer";
        EXPECT_TRUE(SamePicture(ScreenAfterCommands(expected), expected)) << "screen";
    }
}

// WM_PRINTCLIENT goes the same way as a paint: the whole picture from the
// back buffer into the DC it brings, hidden canvas or not.
TEST_F(DrawingSurfaceTest, PrintingCopiesTheWholePictureFromTheBackBuffer)
{
    RunGauge(*m_canvas, 45);
    const Image expected = GaugePicture({41, 47, 53, 59});
    WindowDC screen(nullptr);
    MemoryDC memory(screen.Get());
    GdiObject<HBITMAP> printed(CreateCompatibleBitmap(screen.Get(), kClientWidth, kClientHeight));
    {
        ScopedSelect selection(memory.Get(), printed.Get());
        FillSolid(memory.Get(), kClientWidth, kClientHeight, kMagenta);
        SendMessageA(m_canvas->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.Get()), PRF_CLIENT);
    }
    EXPECT_TRUE(SamePicture(ReadBitmap(printed.Get()), expected));
}

TEST_F(DrawingSurfaceTest, DrawingBeforeTheCanvasIsShownAppearsAtTheFirstPaint)
{
    RunGauge(*m_canvas, 45);
    const Image expected = GaugePicture({41, 47, 53, 59});
    EXPECT_TRUE(SamePicture(Buffer(), expected));
    const Image parent(kClientWidth, kClientHeight, kMagenta);
    EXPECT_TRUE(SamePicture(ScreenShowing(parent), parent)) << "hidden: the parent shows";

    Show();
    EXPECT_TRUE(SamePicture(ScreenShowing(expected), expected));
}

TEST_F(DrawingSurfaceTest, UncoveringRestoresTheLastPicture)
{
    Show();
    RunGauge(*m_canvas, 45);
    const Image expected = GaugePicture({41, 47, 53, 59});

    RECT outer;
    GetWindowRect(m_canvas->Handle(), &outer);
    {
        ColourWindow cover(kRed);
        ASSERT_TRUE(cover.Create(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WS_POPUP, outer.left - 5,
                                 outer.top - 5, 60, 200, nullptr));
        ShowWindow(cover.Handle(), SW_SHOWNA);
        EXPECT_EQ(ScreenWhen([](const Image& screen) { return screen.at(20, 5) == kRed; }).at(20, 5), kRed)
            << "the cover must hide the canvas for this test to mean anything";
    }
    EXPECT_TRUE(SamePicture(ScreenShowing(expected), expected));
    EXPECT_TRUE(SamePicture(Buffer(), expected));
}

// Like the percentage label over the canvas's lower band: a sibling stacked
// above the canvas stays visible through every command, and the back buffer
// still holds the canvas's whole picture underneath it.
TEST_F(DrawingSurfaceTest, SiblingAboveStaysVisibleWhileTheBufferHoldsEverything)
{
    Show();
    ColourWindow band(kRed);
    // Canvas client columns 3-91, rows 64-76 with the 2-pixel edge.
    ASSERT_TRUE(band.Create(0, WS_CHILD | WS_CLIPSIBLINGS, 14, 82, 89, 13, m_parent.Handle()));
    SetWindowPos(band.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(band.Handle(), SW_SHOWNA);
    Settle(m_parent.Handle());

    m_canvas->SetPenColour(kLit);
    m_canvas->SetBrushColour(kLit);
    m_canvas->Clear();
    m_canvas->DrawRectangle(0, 0, kClientWidth, kClientHeight);

    Image withBand(kClientWidth, kClientHeight, kLit);
    for (int y = 64; y <= 76; ++y)
        for (int x = 3; x <= 91; ++x)
            withBand.at(x, y) = kRed;
    EXPECT_TRUE(SamePicture(ScreenAfterCommands(withBand), withBand));
    EXPECT_TRUE(SamePicture(Buffer(), Image(kClientWidth, kClientHeight, kLit)));

    InvalidateRect(m_canvas->Handle(), nullptr, FALSE);
    EXPECT_TRUE(SamePicture(ScreenShowing(withBand), withBand)) << "after a repaint from the buffer";
}

// Each resize keeps the top-left part of the picture that fits, starts the
// rest in the background colour and deletes the old bitmap.
TEST_F(DrawingSurfaceTest, ResizingKeepsTheTopLeftOfThePicture)
{
    RunGauge(*m_canvas, 45);
    Image picture = GaugePicture({41, 47, 53, 59});
    struct Case {
        int outerWidth, outerHeight, bufferWidth, bufferHeight;
    };
    const Case cases[] = {{130, 100, 126, 96}, {60, 40, 56, 36}, {98, 84, 94, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outerWidth) + "x" + std::to_string(c.outerHeight));
        HBITMAP old = m_canvas->BackBufferBitmap();
        SetWindowPos(m_canvas->Handle(), nullptr, 0, 0, c.outerWidth, c.outerHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(GetObjectType(old), 0u) << "the old bitmap was not deleted";
        Image expected(c.bufferWidth, c.bufferHeight, kBlack);
        for (int y = 0; y < c.bufferHeight && y < picture.height; ++y)
            for (int x = 0; x < c.bufferWidth && x < picture.width; ++x)
                expected.at(x, y) = picture.at(x, y);
        const Image buffer = Buffer();
        EXPECT_TRUE(SamePicture(buffer, expected));
        picture = buffer;
    }
}

// Pens that fill the process's GDI handle table until no object can be
// made; released, all or some, on request and at the end of the scope. The
// table's size differs: 65536 entries under Wine, a quota of 10000 by
// default on Windows (the GDIProcessHandleQuota setting can raise it to
// 65536). Nothing here depends on the size: the hoard fills until creation
// fails, and the tests count only in small rooms left free below it.
class HandleHoard {
public:
    HandleHoard() = default;
    HandleHoard(const HandleHoard&) = delete;
    HandleHoard& operator=(const HandleHoard&) = delete;
    ~HandleHoard() { Release(m_pens.size()); }

    void Fill()
    {
        for (HPEN pen; (pen = CreatePen(PS_SOLID, 0, RGB(m_pens.size() & 0xFF, 1, 2))) != nullptr;)
            m_pens.push_back(pen);
    }
    void Release(size_t count)
    {
        for (; count && !m_pens.empty(); --count) {
            DeleteObject(m_pens.back());
            m_pens.pop_back();
        }
    }
    size_t Size() const { return m_pens.size(); }

private:
    std::vector<HPEN> m_pens;
};

// With the table full, a colour change cannot make its pen or brush, and the
// canvas draws with the stock black pen and white brush.
TEST_F(DrawingSurfaceTest, PenAndBrushThatCannotBeMadeLeaveTheStockOnesInUse)
{
    bool penMissing, brushMissing;
    {
        HandleHoard hoard;
        hoard.Fill();
        ASSERT_GT(hoard.Size(), 100u);
        m_canvas->SetPenColour(kRed);  // fails, and frees the old pen's entry
        hoard.Fill();
        m_canvas->SetBrushColour(kRed);  // fails likewise
        penMissing = m_canvas->Pen() == nullptr;
        brushMissing = m_canvas->Brush() == nullptr;
        hoard.Release(16);  // room for the command's own DC and fill brush
        m_canvas->DrawRectangle(10, 10, 20, 20);
    }
    ASSERT_TRUE(penMissing && brushMissing) << "the handle table did not run full";
    Image buffer = Buffer();
    EXPECT_EQ(buffer.at(10, 10), kBlack);
    EXPECT_EQ(buffer.at(19, 15), kBlack);
    EXPECT_EQ(buffer.at(15, 15), 0xFFFFFFu);

    // Once objects can be made again, the next colour change builds them.
    m_canvas->SetPenColour(kLit);
    m_canvas->SetBrushColour(kLit);
    m_canvas->DrawRectangle(10, 10, 20, 20);
    buffer = Buffer();
    EXPECT_EQ(buffer.at(10, 10), kLit);
    EXPECT_EQ(buffer.at(15, 15), kLit);
}

// GetGuiResources counts GDI objects on Windows but always answers 0 under
// Wine, so its check is taken only when the count is not 0 (on Windows a
// process with windows never has none): the behaviour tells, nothing asks
// which system runs. Beyond it: with only
// kRoom free entries left in the handle table, more commands and colour
// changes than could each leave one object behind must still end in a
// drawing; and every object the canvas owned is gone with its window.
TEST_F(DrawingSurfaceTest, LeavesNoGdiObjectBehind)
{
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    Show();
    constexpr size_t kRoom = 500;
    COLORREF last;
    {
        HandleHoard hoard;
        hoard.Fill();
        hoard.Release(kRoom);
        // Per round: two commands, each with a memory DC and, for the
        // clear, two fill brushes; a new pen and a new brush.
        for (size_t i = 0; i < kRoom; ++i) {
            m_canvas->SetPenColour(i & 1 ? kLit : kUnlit);
            m_canvas->SetBrushColour(i & 1 ? kUnlit : kLit);
            m_canvas->Clear();
            m_canvas->DrawRectangle(int(i % 50), 3, 60, 40);
        }
        m_canvas->SetPenColour(kRed);
        m_canvas->SetBrushColour(kRed);
        m_canvas->DrawRectangle(0, 0, 10, 10);
        last = Buffer().at(5, 5);
        ASSERT_NE(m_canvas->Pen(), nullptr) << "the table ran full: something leaked";
        ASSERT_NE(m_canvas->Brush(), nullptr) << "the table ran full: something leaked";
    }
    EXPECT_EQ(last, kRed) << "the last command could not be drawn: something leaked";

    const HGDIOBJ owned[] = {m_canvas->BackBufferBitmap(), m_canvas->Pen(), m_canvas->Brush()};
    for (HGDIOBJ object : owned)
        ASSERT_NE(GetObjectType(object), 0u);
    DestroyWindow(m_parent.Handle());
    for (HGDIOBJ object : owned)
        EXPECT_EQ(GetObjectType(object), 0u) << "an object outlived the canvas window";
    m_canvas.reset();

    const DWORD after = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (before != 0) {
        EXPECT_LE(after, before);
    }
}

}  // namespace
