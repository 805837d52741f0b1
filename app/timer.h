// A timer: a hidden child window that carries a platform timer and raises its
// periodic event once for every WM_TIMER it receives.
#pragma once
#include <windows.h>
#include <cstdint>

#include "app/layout.h"
#include "app/window_base.h"

class Timer : public WindowBase {
public:
    // Created hidden. The platform timer starts with the window, so the
    // first tick is due one interval after creation.
    bool Create(HWND parent, const ControlRecord& record, uint32_t windowId, UINT_PTR childId);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr UINT_PTR kTimerId = 1000;

    uint32_t m_windowId = 0;
    uint32_t m_controlId = 0;
    int32_t m_interval = 0;
};
