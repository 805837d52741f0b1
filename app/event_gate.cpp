#include "app/event_gate.h"

void EventGate::HoldBack()
{
    if (m_state != State::ClosedForGood)
        m_state = State::HeldBack;
}

void EventGate::LetThrough()
{
    if (m_state != State::ClosedForGood)
        m_state = State::Open;
}

void EventGate::CloseForGood()
{
    m_state = State::ClosedForGood;
}
