#include "app/window_font.h"

#include "app/font_height.h"

void WindowFont::Choose()
{
    m_made.Reset();
    HFONT stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    int dpi = 0;
    {
        WindowDC screen(nullptr);
        if (screen.Get())
            dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    }
    LOGFONTA font;
    if (!stock || GetObjectA(stock, sizeof font, &font) != sizeof font)
        return;
    const int height = FontHeightAt96Dpi(font.lfHeight, dpi);
    if (height == font.lfHeight)
        return;
    // The width is scaled with the height; 0 lets the face choose it.
    if (font.lfWidth)
        font.lfWidth = static_cast<LONG>(static_cast<long long>(font.lfWidth) * height / font.lfHeight);
    font.lfHeight = height;
    m_made.Reset(CreateFontIndirectA(&font));
}

HFONT WindowFont::Get() const
{
    return m_made.Get() ? m_made.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}
