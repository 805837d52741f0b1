#include "memory/usage_gauge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLit = 0x00FF00;
constexpr uint32_t kUnlit = 0x008000;

std::string Describe(const GaugeCommand& command)
{
    char text[64];
    switch (command.kind) {
    case GaugeCommand::Kind::Clear:
        return "clear";
    case GaugeCommand::Kind::SetPenColour:
        std::snprintf(text, sizeof text, "pen %06x", static_cast<unsigned>(command.a));
        return text;
    case GaugeCommand::Kind::SetBrushColour:
        std::snprintf(text, sizeof text, "brush %06x", static_cast<unsigned>(command.a));
        return text;
    case GaugeCommand::Kind::SetDrawMode:
        std::snprintf(text, sizeof text, "mode %d", command.a);
        return text;
    case GaugeCommand::Kind::Rectangle:
        std::snprintf(text, sizeof text, "rect %d %d %d %d", command.a, command.b, command.c, command.d);
        return text;
    }
    return "?";
}

std::vector<std::string> Build(uint32_t load, int32_t width = 98, int32_t height = 84)
{
    GaugeCommands commands;
    commands.count = -1;
    BuildUsageGauge(load, width, height, kLit, kUnlit, &commands);
    EXPECT_GE(commands.count, 0);
    EXPECT_LE(commands.count, kMaxGaugeCommands);
    std::vector<std::string> out;
    for (int i = 0; i < commands.count; ++i)
        out.push_back(Describe(commands.items[i]));
    return out;
}

// At the design size, segment k is the single row 6k - 1.
std::string Segment(int row)
{
    return "rect 10 " + std::to_string(row) + " 84 " + std::to_string(row + 1);
}

TEST(UsageGauge, Load45AtDesignSizeIsExactlyTheDocumentedSequence)
{
    std::vector<std::string> expected = {
        "clear",
        "pen 008000",
        "brush 008000",
        "mode 12",
        "rect 10 5 84 6",
        "rect 10 11 84 12",
        "rect 10 17 84 18",
        "rect 10 23 84 24",
        "rect 10 29 84 30",
        "rect 10 35 84 36",
        "rect 10 41 84 42",
        "rect 10 47 84 48",
        "rect 10 53 84 54",
        "rect 10 59 84 60",
        "pen 00ff00",
        "brush 00ff00",
        "rect 10 59 84 60",
        "rect 10 53 84 54",
        "rect 10 47 84 48",
        "rect 10 41 84 42",
        "mode 2",
        "rect 47 0 50 84",
    };
    EXPECT_EQ(Build(45), expected);
}

TEST(UsageGauge, LightsOneSegmentPerFullTenPercentFromTheBottomUp)
{
    struct Case {
        uint32_t load;
        std::vector<int> litRows;  // in drawing order
    };
    const Case cases[] = {
        {0, {}},
        {9, {}},
        {10, {59}},
        {45, {59, 53, 47, 41}},
        {99, {59, 53, 47, 41, 35, 29, 23, 17, 11}},
        {100, {59, 53, 47, 41, 35, 29, 23, 17, 11, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("load " + std::to_string(c.load));
        std::vector<std::string> expected = {"clear", "pen 008000", "brush 008000", "mode 12"};
        for (int row = 5; row <= 59; row += 6)
            expected.push_back(Segment(row));
        expected.push_back("pen 00ff00");
        expected.push_back("brush 00ff00");
        for (int row : c.litRows)
            expected.push_back(Segment(row));
        expected.push_back("mode 2");
        expected.push_back("rect 47 0 50 84");
        EXPECT_EQ(Build(c.load), expected);
    }
}

TEST(UsageGauge, OnlyFullTensCount)
{
    EXPECT_EQ(Build(9), Build(0));
    EXPECT_EQ(Build(19), Build(10));
    EXPECT_NE(Build(20), Build(19));
}

TEST(UsageGauge, LoadsAboveHundredLightTenSegmentsAndNoMore)
{
    const std::vector<std::string> full = Build(100);
    for (uint32_t load : {101u, 110u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE("load " + std::to_string(load));
        EXPECT_EQ(Build(load), full);
    }
}

// Other sizes: segments and the cut follow the outer size, and both floor
// divisions round toward minus infinity where the size is below the margins.
TEST(UsageGauge, GeometryFollowsTheCanvasSize)
{
    struct Case {
        int32_t width, height;
        const char* topSegment;
        const char* bottomSegment;
        const char* cut;
    };
    const Case cases[] = {
        {120, 124, "rect 10 5 106 10", "rect 10 95 106 100", "rect 58 0 61 124"},  // S = 10
        {99, 84, "rect 10 5 85 6", "rect 10 59 85 60", "rect 47 0 50 84"},         // odd width
        {98, 20, "rect 10 5 84 -1", "rect 10 -4 84 -10", "rect 47 0 50 20"},       // S = floor(-0.4) = -1
        {-5, 13, "rect 10 5 -19 -2", "rect 10 -13 -19 -20", "rect -5 0 -2 13"},    // S = -2, W/2 -> -3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<std::string> list = Build(100, c.width, c.height);
        ASSERT_EQ(list.size(), 28u);
        EXPECT_EQ(list[4], c.topSegment);
        EXPECT_EQ(list[13], c.bottomSegment);
        EXPECT_EQ(list[16], c.bottomSegment);  // the first lit one
        EXPECT_EQ(list[25], c.topSegment);     // the last lit one
        EXPECT_EQ(list[27], c.cut);
    }
}

}  // namespace
