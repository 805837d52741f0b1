#include <gtest/gtest.h>

#include "app/event_gate.h"

namespace {

TEST(EventGate, HeldBackUntilLetThroughAndClosedForGoodAfterwards)
{
    EventGate gate;
    EXPECT_FALSE(gate.Allows()) << "a program that is starting holds events back";
    gate.LetThrough();
    EXPECT_TRUE(gate.Allows());
    gate.HoldBack();
    EXPECT_FALSE(gate.Allows());
    gate.LetThrough();
    gate.CloseForGood();
    EXPECT_FALSE(gate.Allows());
    // Once shutdown or a fatal error has begun nothing reopens it.
    gate.LetThrough();
    EXPECT_FALSE(gate.Allows());
    gate.HoldBack();
    EXPECT_EQ(gate.GetState(), EventGate::State::ClosedForGood);
}

}  // namespace
