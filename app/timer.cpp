#include "app/timer.h"

#include "app/test_seams.h"
#include "app/window_classes.h"
#include "app/window_layer.h"

bool Timer::Create(HWND parent, const ControlRecord& record, uint32_t windowId, UINT_PTR childId)
{
    m_windowId = windowId;
    m_controlId = record.id;
    m_interval = record.timerInterval;
    return RegisterWindowClass(window_class::kTimer) &&
           CreateWindowObject(0, window_class::kTimer, "", WS_CHILD | WS_CLIPSIBLINGS, record.left, record.top,
                              record.width, record.height, parent, childId);
}

LRESULT Timer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (m_interval > 0) {
            SetTimer(m_hwnd, kTimerId, static_cast<UINT>(m_interval), nullptr);
            SeamLog("timer-started");
        }
        return 0;
    case WM_TIMER: {
        LRESULT result = WindowBase::HandleMessage(message, wParam, lParam);
        RaiseEvent(m_windowId, m_controlId, event::kTimerPeriodic);
        // Last, once the tick is handled: shows whether the next one already
        // waits (after a refresh longer than the interval it must).
        SeamLogTickPending(m_hwnd);
        return result;
    }
    case WM_DESTROY:
        KillTimer(m_hwnd, kTimerId);
        SeamLog("timer-stopped");
        return 0;
    }
    return WindowBase::HandleMessage(message, wParam, lParam);
}
