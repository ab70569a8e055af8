/*
 * Checks three helpers: balancePercentages, which shifts values within 0 to 100 until they sum to
 * a total; storeFloatList and restoreFloatList, which keep a float list as one space-separated
 * string attribute; and isPersonFree, which looks at which players list a person.
 */
#include "StrategicLevel/map/SLListHelpers.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "foundation/attr/AttributeTree.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// One balancing input: the values, the total they should reach, and the values expected
// afterwards.
struct BalanceCase {
    std::vector<float> values;
    float total;
    std::vector<float> expected;
};

} // namespace

TEST(SLListHelpers, BalancePercentagesServesTheLeastRoomFirst)
{
    // Worked case two: raising 95 and 0 by 20 offers each 10, but 95 has only 5 of room below 100,
    // so it stops at 100 and the other takes the remaining 15.
    const BalanceCase cases[] = {
        { { 20, 30, 50 }, 110, { 20 + 10.0f / 3, 30 + 10.0f / 3, 50 + 10.0f / 3 } },
        { { 95, 0 }, 115, { 100, 15 } },
        { { 10, 60 }, 50, { 0, 50 } }, // lowering: 10 can give only 10, 60 gives the rest
        { { 120, 0 }, 50, { 120, 0 } }, // out of range: untouched
        { { 20, -1 }, 50, { 20, -1 } },
        { { 40, 60 }, 100.0000001f, { 40, 60 } }, // already at the total
        { { 100, 100 }, 250, { 100, 100 } }, // no room left: clamped
        {},
    };
    for (const BalanceCase& c : cases) {
        std::vector<float> values = c.values;
        balancePercentages(values, c.total);
        ASSERT_EQ(values.size(), c.expected.size());
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(values[i], c.expected[i], 1e-4f) << "case total " << c.total << " index " << i;
        }
    }
}

TEST(SLListHelpers, FloatListsRoundTripThroughOneAttribute)
{
    const Attr::AttributeHandle parent = Attr::createAttribute("Player", Attr::TYPE_OBJECT);
    storeFloatList({ 0.5f, 2.0f, -1.25f }, parent, "Factors");
    // Each float is written with six decimals, joined by single spaces.
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(parent, "Factors"), ""), "0.500000 2.000000 -1.250000");
    std::vector<float> back { 7.0f };
    // Restoring replaces the list's contents, so the earlier 7 is gone.
    EXPECT_TRUE(restoreFloatList(back, parent, "Factors"));
    EXPECT_EQ(back, std::vector<float>({ 0.5f, 2.0f, -1.25f }));
    // A missing child counts as success and leaves the list as it was.
    EXPECT_TRUE(restoreFloatList(back, parent, "Missing"));
    EXPECT_EQ(back.size(), 3u);
}

TEST(SLListHelpers, PersonHeldByAnotherPlayerIsNotFree)
{
    EXPECT_TRUE(isPersonFree(nullptr));
    SLPlayersManager players;
    SLPersonManager persons;
    SLPlayer* germany = players.addPlayer("Germany");
    SLPlayer* france = players.addPlayer("France");
    SLPerson* general = persons.addPerson(germany->getId());
    SLPerson* nobodys = persons.addPerson(-1);
    germany->personIds.push_back(general->getId());
    // A person listed only by its owner is free; a second player listing it, or any player listing
    // one owned by nobody, makes it taken.
    EXPECT_TRUE(isPersonFree(general));
    EXPECT_TRUE(isPersonFree(nobodys));
    france->personIds.push_back(general->getId());
    EXPECT_FALSE(isPersonFree(general));
    germany->personIds.push_back(nobodys->getId());
    EXPECT_FALSE(isPersonFree(nobodys));
}
