/*
 * Checks the per-nation and per-person factor tables: their saved text form, the lookup from
 * factor names to indices, and the rules for bad names and indices. It also covers how restore
 * reads back a string of space-separated numbers. Each test builds its own SLPlayerFactors or
 * SLPersonFactors, so nothing is shared between tests.
 */
#include "StrategicLevel/actors/SLFactors.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

// Stored as one string of 15 values, each with six decimals: the first twelve are zero and the
// last three are one. reset keeps the count at 15, and a person's table holds a single zero value.
TEST(SLFactors, ANationsFactorsAreTwelveZerosAndThreeOnes)
{
    SLPlayerFactors factors;
    Attr::AttributeHandle node = Attr::createAttribute("Player_0", Attr::TYPE_OBJECT);
    factors.store(node, "PlayerFactors");
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(node, "PlayerFactors"), ""),
        "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
        "0.000000 1.000000 1.000000 1.000000");
    factors.reset();
    EXPECT_EQ(factors.getValue(ftExchangeRes), 0.0f);
    EXPECT_EQ(factors.getCount(), 15u);
    SLPersonFactors person;
    EXPECT_EQ(person.getCount(), 1u);
    EXPECT_EQ(person.getValue(0), 0.0f);
}

TEST(SLFactors, NamesMapToTypesAndUnknownOnesDoNothing)
{
    // The lookup is case-sensitive. A wrong-case or empty name maps to 16, an index that addValue
    // refuses and getValue reads as 0, just like 15 or -1.
    EXPECT_EQ(SLFactors::getFactorType("ftSquadsCost"), 0);
    EXPECT_EQ(SLFactors::getFactorType("ftGeneralRadius"), 11);
    EXPECT_EQ(SLFactors::getFactorType("ftExchangeRes"), 14);
    EXPECT_EQ(SLFactors::getFactorType("ftexchangeres"), 16);
    EXPECT_EQ(SLFactors::getFactorType(""), 16);
    SLPlayerFactors factors;
    EXPECT_TRUE(factors.addValue(SLFactors::getFactorType("ftIndustry"), 0.25f));
    EXPECT_EQ(factors.getValue(ftIndustry), 0.25f);
    EXPECT_FALSE(factors.addValue(SLFactors::getFactorType("ftNavy"), 1.0f));
    EXPECT_FALSE(factors.addValue(15, 1.0f));
    EXPECT_EQ(factors.getValue(16), 0.0f);
    EXPECT_EQ(factors.getValue(-1), 0.0f);
}

// restore returns true for every text here. An empty text keeps the defaults. A short list fills
// the front, keeps the rest and logs. Sixteen values grow the count to 16. A value that can't be
// read, like "x", leaves 0 in its slot and logs.
TEST(SLFactors, RestoreTable)
{
    struct Case {
        const char* text;
        std::vector<float> expected; // first values, then the count
        size_t count;
        bool logged;
    };
    const Case cases[] = {
        { "", { 0, 0 }, 15, false }, // keeps what it had
        { "0.5 2", { 0.5f, 2.0f }, 15, true }, // the rest keep their defaults
        { "  1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 ", { 1, 2 }, 16, false },
        { "x 3", { 0, 3 }, 15, true },
    };
    for (const Case& c : cases) {
        SLPlayerFactors factors;
        Attr::AttributeHandle node = Attr::createAttribute("Player_0", Attr::TYPE_OBJECT);
        Attr::createChild(node, Attr::TYPE_STRING, "PlayerFactors")->setValueString(c.text);
        QCC::LogCapture log;
        EXPECT_TRUE(factors.restore(node, "PlayerFactors"));
        EXPECT_EQ(factors.getCount(), c.count) << c.text;
        EXPECT_EQ(factors.getValue(0), c.expected[0]) << c.text;
        EXPECT_EQ(factors.getValue(1), c.expected[1]) << c.text;
        EXPECT_EQ(log.contains("the missing ones keep their defaults"), c.logged) << c.text;
        // With the count still at 15, the last factors keep their default of one.
        if (c.count == 15) {
            EXPECT_EQ(factors.getValue(ftPersonCountrySpeed), 1.0f) << c.text;
        }
    }
}
