/*
 * Checks the rules TMessage applies when a message is added and when drawMessages advances the
 * list. Each test starts from the empty TMessage in the MessageList fixture. Arguments follow the
 * neighbour rows: y second, duration fourth, the move-up flag sixth, the repeating flag last.
 * Tests that draw first register a FakeTextFont under TMessage::kFont, because without one the
 * list is left as it is.
 */
#include "app/messages/TMessage.h"

#include "FakeTextFont.h"

#include <gtest/gtest.h>

using testing_support::FakeTextFont;
using testing_support::ScopedFontLookup;

namespace {

struct MessageList : ::testing::Test {
    TMessage messages;

    // Collects the y of each stored message in index order, so placements compare as one vector;
    // it is empty when nothing was accepted.
    std::vector<int32_t> ys() const
    {
        std::vector<int32_t> result;
        for (uint16_t i = 0; i < messages.getCount(); ++i) {
            result.push_back(messages.getMessage(i).y);
        }
        return result;
    }
};

} // namespace

TEST_F(MessageList, NewlinesBecomeBlanks)
{
    ASSERT_NE(messages.AddMessage(30, 488, u"two\nwords", 60, 0xFFFFFFFF, false, false), nullptr);
    // The newline becomes one blank, so the stored text keeps the length of the input.
    EXPECT_EQ(messages.getMessage(0).text, u"two words");
}

TEST_F(MessageList, RefusesEmptyTextLowPositionAndThe31st)
{
    // Neither the empty text nor y = 768 takes a slot: after the loop the count is exactly
    // kCapacity, which it could not be if either had been stored.
    EXPECT_EQ(messages.AddMessage(0, 100, u"", 60, 0, false, false), nullptr);
    EXPECT_EQ(messages.AddMessage(0, 768, u"low", 60, 0, false, false), nullptr);
    // The texts "ma", "mb", ... all differ, so the same-text rule refuses none, and y runs -1000,
    // -975, ..., so negative positions are accepted.
    for (int i = 0; i < TMessage::kCapacity; ++i) {
        // Far enough apart that none moves or ends another.
        ASSERT_NE(
            messages.AddMessage(0, -1000 + 25 * i, u"m" + std::u16string(1, u'a' + i), 60, 0, false, false),
            nullptr);
    }
    EXPECT_EQ(messages.AddMessage(0, 600, u"one too many", 60, 0, false, false), nullptr);
    EXPECT_EQ(messages.getCount(), TMessage::kCapacity);
}

TEST_F(MessageList, SameTextWhileShowingKeepsOneAndDurationZeroEndsIt)
{
    FakeTextFont font(8, 12);
    ScopedFontLookup lookup(TMessage::kFont, font);
    messages.AddMessage(30, 488, u"fire", 60, 0, false, false);
    // While "fire" still shows, adding it again returns nullptr and stores nothing.
    EXPECT_EQ(messages.AddMessage(30, 488, u"fire", 60, 0, false, false), nullptr);
    EXPECT_EQ(messages.getCount(), 1u);
    // Duration 0 on the same text also returns nullptr but sets remaining of the showing entry to
    // 0, and the next drawMessages removes it.
    EXPECT_EQ(messages.AddMessage(30, 488, u"fire", 0, 0, false, false), nullptr);
    EXPECT_EQ(messages.getMessage(0).remaining, 0);
    messages.drawMessages();
    EXPECT_EQ(messages.getCount(), 0u);
}

struct NeighbourCase {
    uint16_t duration;
    bool moveUp;
    int32_t firstY;
    int32_t secondY;
    std::vector<int32_t> expectedYs;
    int32_t expectedFirstRemaining;
};

class NeighbourMessages : public MessageList, public ::testing::WithParamInterface<NeighbourCase> { };

// The second message is the one moved, by 15: 105 becomes 120, or 90 with moveUp, while index 0
// keeps the first message, whose remaining shows whether it was ended.
TEST_P(NeighbourMessages, MoveAwayOrEndTheOther)
{
    const NeighbourCase& c = GetParam();
    messages.AddMessage(0, c.firstY, u"first", c.duration, 0, c.moveUp, false);
    messages.AddMessage(0, c.secondY, u"second", c.duration, 0, c.moveUp, false);
    EXPECT_EQ(ys(), c.expectedYs);
    EXPECT_EQ(messages.getMessage(0).remaining, c.expectedFirstRemaining);
}

// Traced: 540 + 15 = 555 lies past 547 and 10 - 15 = -5 below 1, so neither second message moves
// and the first gets remaining 0.
INSTANTIATE_TEST_SUITE_P(TMessage, NeighbourMessages,
    ::testing::Values(
        // Moved once by 15 from its own y.
        NeighbourCase { 60, false, 100, 105, { 100, 120 }, 60 },
        NeighbourCase { 60, true, 100, 105, { 100, 90 }, 60 },
        // A duration of 1 ends the neighbour instead.
        NeighbourCase { 1, false, 100, 105, { 100, 105 }, 0 },
        // The moved place would leave 1..547: the neighbour is ended, the new one stays.
        NeighbourCase { 60, false, 540, 540, { 540, 540 }, 0 },
        NeighbourCase { 60, true, 10, 10, { 10, 10 }, 0 }));

TEST_F(MessageList, RepeatingMessageBlinks)
{
    FakeTextFont font(8, 12);
    ScopedFontLookup lookup(TMessage::kFont, font);
    messages.AddMessage(0, 100, u"blink", 3, 0, false, true);
    std::string shown;
    // remaining is read before each draw: three frames non-zero, three at 0, three non-zero again,
    // and the entry is still there after nine frames.
    for (int frame = 1; frame <= 9; ++frame) {
        shown += messages.getMessage(0).remaining != 0 ? 'x' : '.';
        messages.drawMessages();
    }
    EXPECT_EQ(shown, "xxx...xxx");
    EXPECT_EQ(messages.getCount(), 1u);
}

TEST_F(MessageList, UnknownFontLeavesTheListAsItIs)
{
    // No font is registered under kFont here, so drawMessages neither counts down the duration of
    // 1 nor removes the entry.
    messages.AddMessage(0, 100, u"kept", 1, 0, false, false);
    messages.drawMessages();
    EXPECT_EQ(messages.getCount(), 1u);
    EXPECT_EQ(messages.getMessage(0).remaining, 1);
}
