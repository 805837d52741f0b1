// The window layer: builds a window from its layout and gives the rest of the
// program its controls by window identifier and control identifier, their
// properties by number. The control identifier of the window itself is its
// own identifier.
#pragma once
#include <cstdint>

#include "app/event_gate.h"

// The gate every event passes: closed while a window is being built and, for
// good, once shutdown or a fatal error has begun.
EventGate& WindowEventGate();

// Runs the routine bound to an event, if the gate lets it through.
void RaiseEvent(uint32_t windowId, uint32_t sourceId, int eventNumber);

// Builds the window, delivers its created event and shows it. False when the
// layout does not exist or the window or a control cannot be created.
bool BuildWindow(uint32_t windowId);

bool WindowExists(uint32_t windowId);

int32_t ReadIntProperty(uint32_t windowId, uint32_t controlId, int number);
void WriteIntProperty(uint32_t windowId, uint32_t controlId, int number, int32_t value);
// The control stores its own copy of the text.
void WriteTextProperty(uint32_t windowId, uint32_t controlId, int number, const char* text);
const char* ReadTextProperty(uint32_t windowId, uint32_t controlId, int number);

// Drawing commands of a canvas control.
void ClearCanvas(uint32_t windowId, uint32_t canvasId);
void DrawCanvasRectangle(uint32_t windowId, uint32_t canvasId, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
