// The ten-segment gauge of the memory load, as the list of drawing commands
// that paints it. Working out the commands needs no window; executing them
// on the canvas is DrawUsageGauge.
#pragma once
#include <cstdint>

struct GaugeCommand {
    enum class Kind : uint8_t { Clear, SetPenColour, SetBrushColour, SetDrawMode, Rectangle };
    Kind kind;
    int32_t a, b, c, d;  // colour or mode in a; rectangle corners in a..d
};

// At most: clear, 3 settings, 10 unlit segments, 2 colours, 10 lit
// segments, the draw mode and the middle cut.
constexpr int kMaxGaugeCommands = 28;

struct GaugeCommands {
    GaugeCommand items[kMaxGaugeCommands];
    int count;
};

// width and height are the canvas's outer size; the load is in percent.
void BuildUsageGauge(uint32_t load, int32_t width, int32_t height, uint32_t litColour, uint32_t unlitColour,
                     GaugeCommands* out);

// Draws the gauge on the canvas `canvasId` of the window `windowId`.
void DrawUsageGauge(uint32_t load, uint32_t windowId, uint32_t canvasId, uint32_t litColour, uint32_t unlitColour);
