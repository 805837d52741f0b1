// Decides whether an event may reach its routine. Events raised while the
// window is being built, or once shutdown or a fatal error has begun, are
// dropped, never queued for later.
#pragma once

class EventGate {
public:
    enum class State { HeldBack, Open, ClosedForGood };

    void HoldBack();
    // Has no effect once the gate is closed for good.
    void LetThrough();
    void CloseForGood();
    bool Allows() const { return m_state == State::Open; }
    State GetState() const { return m_state; }

private:
    // A freshly started program holds events back until its window is built.
    State m_state = State::HeldBack;
};
