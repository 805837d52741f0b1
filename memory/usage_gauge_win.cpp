#include "memory/usage_gauge.h"

#include "app/layout.h"
#include "app/window_layer.h"

void DrawUsageGauge(uint32_t load, uint32_t windowId, uint32_t canvasId, uint32_t litColour, uint32_t unlitColour)
{
    // The segments follow the canvas's current outer size, not the layout's.
    int32_t width = ReadIntProperty(windowId, canvasId, prop::kWidth);
    int32_t height = ReadIntProperty(windowId, canvasId, prop::kHeight);
    GaugeCommands commands;
    BuildUsageGauge(load, width, height, litColour, unlitColour, &commands);

    for (int i = 0; i < commands.count; ++i) {
        const GaugeCommand& command = commands.items[i];
        switch (command.kind) {
        case GaugeCommand::Kind::Clear:
            ClearCanvas(windowId, canvasId);
            break;
        case GaugeCommand::Kind::SetPenColour:
            WriteIntProperty(windowId, canvasId, prop::kCanvasPenColour, command.a);
            break;
        case GaugeCommand::Kind::SetBrushColour:
            WriteIntProperty(windowId, canvasId, prop::kCanvasBrushColour, command.a);
            break;
        case GaugeCommand::Kind::SetDrawMode:
            WriteIntProperty(windowId, canvasId, prop::kCanvasDrawMode, command.a);
            break;
        case GaugeCommand::Kind::Rectangle:
            DrawCanvasRectangle(windowId, canvasId, command.a, command.b, command.c, command.d);
            break;
        }
    }
}
