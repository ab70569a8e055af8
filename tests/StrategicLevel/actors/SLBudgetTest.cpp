/*
 * Tests SLBudget, which keeps seven items for each of two resources: industry as resource 0 and
 * science as resource 1 in these calls. Item 0 is the total of items 1 to 6, which percentage
 * texts name Science, Buildings, Squads, Persons, Skills and Fort. Income and spending at item 0
 * are spread over items 1 to 6, while a call on another item changes that item and the total.
 * Redistribution moves shares or amounts between items, and store and restore carry the tables,
 * thresholds and weekly increases, with restore also reading an older Resources node.
 */
#include "StrategicLevel/actors/SLBudget.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Clearing first makes the result depend only on the list: items[0] goes to item 1 and so on, and
// the total is their sum.
void setItems(SLBudget& budget, int32_t resource, const std::vector<float>& items)
{
    budget.clearResource(resource);
    for (size_t i = 0; i < items.size(); ++i) {
        budget.addResource(resource, items[i], static_cast<int32_t>(i) + 1);
    }
}

// Reads item 0, the total, then items 1 to 6 of one resource.
std::vector<float> items(const SLBudget& budget, int32_t resource)
{
    std::vector<float> values;
    for (int32_t i = 0; i < SLBudget::kItems; ++i) {
        values.push_back(budget.getResource(i, resource));
    }
    return values;
}

} // namespace

TEST(SLBudget, IncomeToTheTotalIsSpreadByPercentage)
{
    SLBudget budget;
    // The default shares of 1.0 on each of six items sum to 6, not 1, so the percentages are not
    // valid.
    EXPECT_FALSE(budget.isPercentageValid()); // industry 1.0 per item
    // Each of the six items takes 100 x 1.0, and the total becomes their sum, 600.
    EXPECT_TRUE(budget.addResource(0, 100.0f, 0));
    EXPECT_EQ(items(budget, 0), std::vector<float>({ 600, 100, 100, 100, 100, 100, 100 }));

    // Entries may be separated by commas, spaces or both.
    budget.setPercentages(1, "Science 20, Buildings 20,Squads 30  Persons 10, Skills 10, Fort 10");
    EXPECT_TRUE(budget.addResource(1, 50.0f, 0));
    const std::vector<float> science = items(budget, 1);
    // 50 science split 20, 20, 30, 10, 10 and 10 percent gives 10, 10, 15, 5, 5 and 5, with the
    // total at 50.
    const float expected[] = { 50, 10, 10, 15, 5, 5, 5 };
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(science[i], expected[i], 1e-4) << i;
    }
    budget.setPercentages(0, "Science 10, Buildings 30, Squads 30, Persons 10, Skills 10, Fort 10");
    // With shares summing to 100 percent, the check now passes.
    EXPECT_TRUE(budget.isPercentageValid());
}

TEST(SLBudget, SpendingFromTheTotalEmptiesSmallItemsFirst)
{
    SLBudget budget;
    setItems(budget, 0, { 2, 4, 10, 10, 10, 10 });
    ASSERT_EQ(budget.getResource(0, 0), 46.0f);
    // Spending 30 from the total over six items is 5 each. The items holding 2 and 4 can give only
    // 6 together, so the other 24 comes from the four items of 10 at 6 each, leaving 4 apiece and
    // a total of 16.
    EXPECT_TRUE(budget.spendResource(0, 30.0f, 0));
    EXPECT_EQ(items(budget, 0), std::vector<float>({ 16, 0, 0, 4, 4, 4, 4 }));
}

TEST(SLBudget, SpendingTable)
{
    struct Case {
        const char* name;
        float amount; // spent; negative adds
        int32_t item;
        std::vector<float> after; // items 0 to 6 of industry
    };
    const float third = 20.0f / 3.0f;
    // Two rows need tracing. Spending 10 from item 3, which holds 4, leaves it at -6 and the total
    // at 40. Spending 20 from the total takes 10/3 from every item, since all six can afford it.
    const Case cases[] = {
        { "one item may go negative", 10, 3, { 40, 10, 10, -6, 10, 10, 6 } },
        { "the whole total empties the resource", 50, 0, { 0, 0, 0, 0, 0, 0, 0 } },
        { "more than the total too", 80, 2, { 0, 0, 0, 0, 0, 0, 0 } },
        { "a negative spend adds", -5, 6, { 55, 10, 10, 4, 10, 10, 11 } },
        { "the total takes evenly, small items first", 20, 0,
            { 30, third, third, 4 - 10.0f / 3.0f, third, third, 6 - 10.0f / 3.0f } },
    };
    for (const Case& c : cases) {
        SLBudget budget;
        setItems(budget, 0, { 10, 10, 4, 10, 10, 6 });
        setItems(budget, 1, { 1, 1, 1, 1, 1, 1 });
        ASSERT_EQ(budget.getResource(0, 0), 50.0f);
        EXPECT_TRUE(budget.spendResource(0, c.amount, c.item)) << c.name;
        const std::vector<float> after = items(budget, 0);
        for (int i = 0; i < 7; ++i) {
            EXPECT_NEAR(after[i], c.after[i], 1e-4) << c.name << ", item " << i;
        }
        EXPECT_EQ(budget.getResource(0, 1), 6.0f) << c.name; // the other resource is left alone
    }
    SLBudget budget;
    // -0.0 is accepted, while item 7 and resource 2 are out of range and refused. Reads out of
    // range give 0.
    EXPECT_TRUE(budget.addResource(0, -0.0f, 0));
    EXPECT_FALSE(budget.addResource(0, 1.0f, 7));
    EXPECT_FALSE(budget.addResource(2, 1.0f, 0));
    EXPECT_FALSE(budget.spendResource(0, 1.0f, -1));
    EXPECT_EQ(budget.getResource(7, 0), 0.0f);
    EXPECT_EQ(budget.getResource(0, 2), 0.0f);
    QCC::LogCapture log;
    // NaN and infinity are refused with one log line each, and the total stays at 0.
    EXPECT_FALSE(budget.addResource(0, std::nanf(""), 0));
    EXPECT_FALSE(budget.spendResource(1, INFINITY, 0));
    EXPECT_EQ(log.count(), 2u);
    EXPECT_EQ(budget.getResource(0, 0), 0.0f);
}

TEST(SLBudget, PercentageTextsOfAnotherLengthAreIgnored)
{
    SLBudget budget;
    // A text with a seventh entry, an empty text and resource 2 all change nothing, so every
    // industry share stays at the default 1.0.
    budget.setPercentages(0, "Science 10, Buildings 30, Squads 30, Persons 10, Skills 10, Fort 10, Extra");
    budget.setPercentages(0, "");
    budget.setPercentages(2, "Science 10, Buildings 30, Squads 30, Persons 10, Skills 10, Fort 10");
    for (int32_t i = 1; i < 7; ++i) {
        EXPECT_EQ(budget.getPercentage(i, 0), 1.0f);
    }
    // An unknown name sets item 0, which the arithmetic does not use.
    budget.setPercentages(1, "Navy 50, Buildings 20, Squads 20, Persons 20, Skills 20, Fort 20");
    // Navy 50 becomes 0.5 in item 0, and item 1, which the text does not name, reads 1/6.
    EXPECT_FLOAT_EQ(budget.getPercentage(0, 1), 0.5f);
    EXPECT_FLOAT_EQ(budget.getPercentage(1, 1), 1.0f / 6.0f);
}

TEST(SLBudget, SciencePercentageGoesToTheItemsThatHaveOne)
{
    SLBudget budget;
    budget.setPercentages(1, "Science 40, Buildings 20, Squads 20, Persons 0, Skills 20, Fort 0");
    // Science's 40 is split evenly over the three items with a nonzero share, 40/3 points each.
    // Items at 0 stay at 0, and so does Science itself.
    budget.redistributeSciencePercentage();
    const float expected[] = { 0, 0, 0.2f + 0.4f / 3, 0.2f + 0.4f / 3, 0, 0.2f + 0.4f / 3, 0 };
    for (int32_t i = 1; i < 7; ++i) {
        EXPECT_NEAR(budget.getPercentage(i, 1), expected[i], 1e-6) << i;
    }
}

TEST(SLBudget, RedistributeMovesAnItemAboveTheLimitBackToTheTotal)
{
    SLBudget budget;
    budget.setPercentages(0, "Science 10, Buildings 30, Squads 30, Persons 10, Skills 10, Fort 10");
    budget.addResource(0, 40.0f, 6);
    // Item 6 holds 40 after the add, which is under the limit of 50, so nothing moves.
    budget.redistributeIfAbove(0, 6, 50.0f);
    EXPECT_EQ(budget.getResource(6, 0), 40.0f);
    // Above the limit of 30, the whole 40 goes back to the total and is spread by share. Fort at
    // 10 percent keeps 4, Buildings at 30 percent gets 12, and the total stays at 40.
    budget.redistributeIfAbove(0, 6, 30.0f);
    EXPECT_NEAR(budget.getResource(6, 0), 4.0f, 1e-5);
    EXPECT_NEAR(budget.getResource(2, 0), 12.0f, 1e-5);
    EXPECT_NEAR(budget.getResource(0, 0), 40.0f, 1e-5);
}

TEST(SLBudget, SaveAndLoadKeepEveryTable)
{
    SLBudget budget;
    budget.setPercentages(0, "Science 10, Buildings 30, Squads 30, Persons 10, Skills 10, Fort 10");
    // With Persons at 10 percent, 1000 industry puts 100 in item 4, stored next to science's 77.
    budget.addResource(0, 1000.0f, 0);
    budget.addResource(1, 77.0f, 4);
    budget.setThreshold(5, 1, 300.0f);
    for (float day : { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f }) {
        // Eight days go in, but only the last seven, 2 to 8, are saved, summing to 35.
        budget.addWeeklyIncrease(0, day);
    }
    budget.addWeeklyIncrease(1, 0.25f);
    Attr::AttributeHandle nation = Attr::createAttribute("Player_0", Attr::TYPE_OBJECT);
    budget.store(nation);
    const Attr::AttributeHandle saved = Attr::getChild(nation, "Budget");
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(saved, "Items.4"), ""), "100.000000 77.000000");
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(saved, "IndustryWeeklyIncrease"), ""),
        "2.000000_3.000000_4.000000_5.000000_6.000000_7.000000_8.000000");
    // A threshold that was never set is stored as -1.
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(saved, "RThreshold.0"), ""), "-1.000000 -1.000000");

    SLBudget loaded;
    ASSERT_TRUE(loaded.restore(nation));
    for (int32_t i = 0; i < 7; ++i) {
        for (int32_t r = 0; r < 2; ++r) {
            EXPECT_NEAR(loaded.getResource(i, r), budget.getResource(i, r), 1e-3) << i << " " << r;
            // "%f" keeps six decimals of a share.
            EXPECT_NEAR(loaded.getPercentage(i, r), budget.getPercentage(i, r), 1e-6);
            EXPECT_FLOAT_EQ(loaded.getThreshold(i, r), budget.getThreshold(i, r));
        }
    }
    EXPECT_EQ(loaded.getIndustryWeeklyIncreaseSum(), 35.0f);
    EXPECT_EQ(loaded.getWeeklyIncreases(1).size(), 1u);
}

TEST(SLBudget, BadRowsEndTheLoadOrReadAsZero)
{
    struct Case {
        const char* name;
        const char* row4; // "Items.4"
        bool result;
        float item4; // industry of item 4 after the load
        const char* logged;
    };
    const Case cases[] = {
        { "empty row stops after rows 0 to 3", "", false, 0.0f, "row \"4\" of \"Items\" is empty" },
        { "non-numeric reads 0", "lots many", true, 0.0f, "lacks number 1" },
        { "one number, the second 0", "5.5", true, 5.5f, "lacks number 2" },
    };
    for (const Case& c : cases) {
        SLBudget budget;
        budget.addResource(0, 10.0f, 0);
        Attr::AttributeHandle nation = Attr::createAttribute("Player_0", Attr::TYPE_OBJECT);
        budget.store(nation);
        // Each case overwrites only row 4 of a budget whose items hold 10 each.
        Attr::findPath(nation, "Budget.Items.4")->setValueString(c.row4);
        SLBudget loaded;
        QCC::LogCapture log;
        EXPECT_EQ(loaded.restore(nation), c.result) << c.name;
        EXPECT_EQ(loaded.getResource(4, 0), c.item4) << c.name;
        // Row 3 is read before the bad row, so it loads in every case.
        EXPECT_EQ(loaded.getResource(3, 0), 10.0f) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
}

TEST(SLBudget, OlderSavesKeepResources)
{
    Attr::AttributeHandle nation = Attr::createAttribute("Player_0", Attr::TYPE_OBJECT);
    SLBudget budget;
    EXPECT_FALSE(budget.restore(nation));
    EXPECT_FALSE(budget.restore(Attr::nullAttribute()));
    Attr::AttributeHandle resources = Attr::createChild(nation, Attr::TYPE_OBJECT, "Resources");
    // The old single Industry value of 10 reads back as a total of 60, the same as adding 10 at
    // item 0 with the default shares.
    Attr::createChild(resources, Attr::TYPE_INTEGER, "Industry")->setValueString("10");
    // Old weekly increases are separated by underscores: 1 and 2 sum to 3.
    Attr::createChild(resources, Attr::TYPE_STRING, "IndustryWeeklyIncrease")->setValueString("1_2");
    EXPECT_TRUE(budget.restore(nation));
    EXPECT_EQ(budget.getResource(0, 0), 60.0f);
    EXPECT_EQ(budget.getResource(0, 1), 0.0f);
    EXPECT_EQ(budget.getIndustryWeeklyIncreaseSum(), 3.0f);
}
