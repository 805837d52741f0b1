#include <climits>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/allocator.h"
#include "app/decimal_text.h"
#include "app/layout.h"
#include "memory/memory_figures.h"
#include "tests/native/test_support.h"

namespace {

// Takes ownership of a text made by the display code.
std::string Take(char* text)
{
    std::string copy(text);
    ReleaseBlock(text);
    return copy;
}

TEST(DecimalText, PlainBaseTenWithSignOnlyWhenNegative)
{
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {1000000, "1000000"},
        {-1, "-1"},
        {-2147483648LL, "-2147483648"},
        {4294967295LL, "4294967295"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        char buffer[kDecimalBufferSize];
        EXPECT_EQ(FormatDecimal(buffer, c.value), std::string(c.text).size()) << c.text;
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(Take(DecimalText(c.value)), c.text);
    }
}

TEST(DecimalText, IgnoresTheLocale)
{
    // A locale with digit grouping must not change the text.
    const char* previous = setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    // Linux names, then the C runtime's names on Windows (built in the
    // Windows tree, these tests run there too).
    const char* const names[] = {"en_US.UTF-8", "zh_CN.UTF-8", "English_United States.1252", "Chinese_China.936"};
    bool found = false;
    for (const char* name : names)
        if (!found && setlocale(LC_ALL, name))
            found = true;
    if (!found)
        GTEST_SKIP() << "no locale with grouping installed";
    EXPECT_EQ(Take(DecimalText(1234567)), "1234567");
    setlocale(LC_ALL, saved.c_str());
}

TEST(LoadPercentText, NumberSpacePercent)
{
    const struct {
        uint32_t load;
        const char* text;
    } cases[] = {{0, "0 %"}, {5, "5 %"}, {37, "37 %"}, {100, "100 %"}, {4294967295u, "4294967295 %"}};
    for (const auto& c : cases)
        EXPECT_EQ(Take(LoadPercentText(c.load)), c.text) << c.load;
}

// The order of the heap calls is not the text's business, but a system test
// counts on it: FatalWhileShown fails the fourth request after the window
// shows (the sample, the digits, the joined text, the label's copy).
// Should this order change, change that test's kFailingRequest with it.
TEST(LoadPercentText, AsksForTheDigitsThenTheJoinedTextThenReleasesTheDigits)
{
    RecordedHeapCalls().clear();
    Take(LoadPercentText(37));
    const std::vector<long> expected = {3, 5, -1, -1};  // "37", "37 %", the digits, Take's release
    EXPECT_EQ(RecordedHeapCalls(), expected);
}

TEST(KilobyteText, WholeKilobytesOfTheUnsignedCount)
{
    // Counts past 2^31 are read as unsigned: a commit limit over 4 GB comes
    // back as 0xFFFFFFFF and must not show as negative kilobytes.
    const struct {
        uint32_t bytes;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1023, "0"},
        {1024, "1"},
        {2047, "1"},
        {2048, "2"},
        {2147483647u, "2097151"},
        {2147483648u, "2097152"},
        {3221225472u, "3145728"},
        {4294966271u, "4194302"},
        {4294966272u, "4194303"},
        {4294967295u, "4194303"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Take(KilobyteText(c.bytes)), c.text) << c.bytes;
}

class ShowMemoryFiguresTest : public ::testing::Test {
protected:
    void SetUp() override { RecordedTextWrites().clear(); }
};

TEST_F(ShowMemoryFiguresTest, WritesSevenCaptionsInOrderFromTheirFields)
{
    // Every field distinct, so a label fed from the wrong field shows.
    MemoryStatusRecord sample = {};
    sample.dwLength = 999;
    sample.dwMemoryLoad = 37;
    sample.dwTotalPhys = 1 * 1024;
    sample.dwAvailPhys = 2 * 1024;
    sample.dwTotalPageFile = 3 * 1024;
    sample.dwAvailPageFile = 4 * 1024;
    sample.dwTotalVirtual = 5 * 1024;
    sample.dwAvailVirtual = 6 * 1024;
    const int blocksBefore = OutstandingBlocks();

    ShowMemoryFigures(sample);

    const struct {
        uint32_t label;
        const char* text;
    } expected[] = {
        {ids::kLoadLabel, "37 %"},       {ids::kTotalPhysLabel, "1"},    {ids::kAvailPhysLabel, "2"},
        {ids::kTotalVirtualLabel, "5"},  {ids::kAvailVirtualLabel, "6"}, {ids::kTotalPageFileLabel, "3"},
        {ids::kAvailPageFileLabel, "4"},
    };
    const auto& writes = RecordedTextWrites();
    ASSERT_EQ(writes.size(), std::size(expected));
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].windowId, ids::kMainWindow);
        EXPECT_EQ(writes[i].controlId, expected[i].label) << "write " << i;
        EXPECT_EQ(writes[i].number, prop::kCaption);
        EXPECT_EQ(writes[i].text, expected[i].text) << "write " << i;
    }
    // Each text is released once its label has it.
    EXPECT_EQ(OutstandingBlocks(), blocksBefore);
}

TEST_F(ShowMemoryFiguresTest, AllZeroRecordShowsZeros)
{
    ShowMemoryFigures(MemoryStatusRecord{});
    ASSERT_EQ(RecordedTextWrites().size(), 7u);
    EXPECT_EQ(RecordedTextWrites()[0].text, "0 %");
    for (std::size_t i = 1; i < 7; ++i)
        EXPECT_EQ(RecordedTextWrites()[i].text, "0");
}

TEST_F(ShowMemoryFiguresTest, SameSampleTwiceWritesEveryLabelAgain)
{
    MemoryStatusRecord sample = {};
    sample.dwMemoryLoad = 50;
    ShowMemoryFigures(sample);
    ShowMemoryFigures(sample);
    ASSERT_EQ(RecordedTextWrites().size(), 14u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(RecordedTextWrites()[i].controlId, RecordedTextWrites()[i + 7].controlId);
        EXPECT_EQ(RecordedTextWrites()[i].text, RecordedTextWrites()[i + 7].text);
    }
}

}  // namespace
