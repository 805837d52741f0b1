// The font of the window and of every control: the system's default GUI
// font at the size it has at 96 dpi.
#pragma once
#include <windows.h>

#include "app/gdi_owners.h"

class WindowFont {
public:
    WindowFont() = default;
    WindowFont(const WindowFont&) = delete;
    WindowFont& operator=(const WindowFont&) = delete;

    // Picks the font for the display as it is now. At 96 dpi that is the
    // stock DEFAULT_GUI_FONT itself. At another DPI the system grows the GUI
    // font while the window keeps its pixel layout, so the texts would no
    // longer fit their labels: the font is then made anew with the same
    // face, weight and character set at its 96-dpi height. Should that fail,
    // the stock font stays in use.
    void Choose();

    // The font to select or send with WM_SETFONT; the stock font until
    // Choose has run.
    HFONT Get() const;

private:
    GdiObject<HFONT> m_made;
};
