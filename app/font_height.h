// The height at 96 dpi of a font that the system made for another display
// DPI. No Windows needed.
#pragma once

// `height` is a LOGFONT height as the system gave it at `dpi`: negative for a
// character height, positive for a cell height. Returns the height the same
// font has at 96 dpi. At 96 dpi (or an unknown DPI of 0 or less) and for a
// height of 0 (the face's default size) it returns `height` unchanged.
int FontHeightAt96Dpi(int height, int dpi);
