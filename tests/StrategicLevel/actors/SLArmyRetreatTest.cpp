// Retreat into nearby garrisons and the disbanding of armies.
#include "SquadsTestSupport.h"

#include <gtest/gtest.h>

namespace squads_test {
namespace {

// Fixture for the retreat cases: a German commander's army at the origin, and cities whose
// garrison room is set by hand.
class SLArmyRetreatTest : public SquadsTest {
protected:
    // A German commander at the origin with n infantry squads.
    SLArmy* commander(int32_t n)
    {
        SLPerson* person = persons->addPerson(kGermany);
        SLArmy* army = person->createArmy();
        // The "type|count" text adds n squads of one type in one call.
        army->addSquads("Infantry_Germany|" + std::to_string(n));
        return army;
    }

    // A city of the nation at x whose garrison has room for `room` squads.
    SLCity* garrison(const std::string& name, int32_t playerId, float x, int32_t room)
    {
        SLCity* city = addCity(name, playerId, x);
        // SquadsLimit on the garrison army caps how many retreating squads this city takes.
        city->getArmy()->SquadsLimit = room;
        return city;
    }
};

} // namespace

TEST_F(SLArmyRetreatTest, SquadsFillTheNearestGarrisonsInOrder)
{
    SLArmy* army = commander(6);
    // The squads are copied out first because moving them changes the army's own list.
    const std::vector<SLSquad*> squads = army->getSquads();
    SLCity* far = garrison("Munich", kGermany, 20.0f, 5);
    SLCity* near = garrison("Cologne", kGermany, 10.0f, 4);
    // Paris at x 1 is the nearest city and has the most room, so its getting nothing shows that
    // the nation is checked before distance.
    garrison("Paris", kFrance, 1.0f, 50); // not the army's nation
    army->moveSquadsToNearbyCities(squads);
    EXPECT_TRUE(army->isEmpty());
    // Six squads: Cologne at distance 10 fills its 4 places with squads 0 to 3 in list order, and
    // the 2 left go to Munich at distance 20, which had 5 places.
    EXPECT_EQ(near->getArmy()->getSquads(), (std::vector<SLSquad*>(squads.begin(), squads.begin() + 4)));
    EXPECT_EQ(far->getArmy()->getSquads(), (std::vector<SLSquad*>(squads.begin() + 4, squads.end())));
    EXPECT_EQ(squads[5]->getArmy(), far->getArmy());
}

TEST_F(SLArmyRetreatTest, WhatFindsNoRoomStaysAndADeadSquadHoldsNoOneBack)
{
    SLArmy* army = commander(4);
    const std::vector<SLSquad*> squads = army->getSquads();
    // The dead first squad must not stop the others. Cologne's 2 places go to squads 1 and 2, and
    // squad 3 finds no room and stays with the dead squad 0.
    squads[0]->kill();
    SLCity* city = garrison("Cologne", kGermany, 10.0f, 2);
    army->moveSquadsToNearbyCities(squads);
    EXPECT_EQ(city->getArmy()->getSquads(), (std::vector<SLSquad*> { squads[1], squads[2] }));
    EXPECT_EQ(army->getSquads(), (std::vector<SLSquad*> { squads[0], squads[3] }));
}

TEST_F(SLArmyRetreatTest, AGarrisonNeverRetreatsIntoItself)
{
    SLCity* home = garrison("Cologne", kGermany, 0.0f, 50);
    SLCity* other = garrison("Munich", kGermany, 30.0f, 50);
    home->getArmy()->addSquads("Infantry_Germany|2");
    // Five squads are asked for but only two exist. Both leave and land in Munich, even though
    // Cologne itself is nearer and has room.
    home->getArmy()->disbandRandomSquads(5);
    EXPECT_TRUE(home->getArmy()->isEmpty());
    EXPECT_EQ(other->getArmy()->getCount(), 2);

    // An army without an owner has nowhere to start from.
    SLArmy loose;
    loose.setPlayer(kGermany);
    loose.addSquads("Infantry_Germany");
    loose.moveSquadsToNearbyCities(loose.getSquads());
    EXPECT_EQ(loose.getCount(), 1);
}

TEST_F(SLArmyRetreatTest, DisbandingGivesTheRecruitsToTheFourNearestCities)
{
    squads->getSquadParams("Infantry_Germany")->SquadPopulationCost = 2000; // 2.0 a squad
    SLArmy* army = commander(3);
    std::vector<SLCity*> cities;
    for (int i = 0; i < 5; ++i) {
        cities.push_back(garrison("Town" + std::to_string(i), kFrance, 1.0f + static_cast<float>(i), 50));
        cities.back()->getFactors()->population = 100.0f;
    }
    // Three squads at 2.0 each make 6.0, split evenly over the four nearest towns at 1.5 each.
    // Town4 at x 5 is fifth and gets none. The German army has no city of its own here, so French
    // towns receive it.
    army->disband();
    EXPECT_TRUE(army->isEmpty());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(cities[static_cast<size_t>(i)]->getFactors()->population, 101.5f) << i;
    }
    EXPECT_FLOAT_EQ(cities[4]->getFactors()->population, 100.0f);
}

TEST_F(SLArmyRetreatTest, AFullCityPassesTheRestOn)
{
    squads->getSquadParams("Infantry_Germany")->SquadPopulationCost = 2000;
    SLArmy* army = commander(3);
    std::vector<SLCity*> cities;
    for (int i = 0; i < 4; ++i) {
        cities.push_back(garrison("Town" + std::to_string(i), kFrance, 1.0f + static_cast<float>(i), 50));
        cities.back()->getFactors()->population = 0.0f;
    }
    // Town0's quarter of 6.0 would be 1.5, but it takes only 0.5 before reaching 10000. The 5.5
    // left passes on, each later town taking what remains divided by the towns still to come:
    // 5.5/3, then (5.5 - 5.5/3)/2 twice.
    cities[0]->getFactors()->population = 9999.5f;
    army->disband();
    EXPECT_FLOAT_EQ(cities[0]->getFactors()->population, 10000.0f);
    EXPECT_FLOAT_EQ(cities[1]->getFactors()->population, 5.5f / 3.0f);
    EXPECT_FLOAT_EQ(cities[2]->getFactors()->population, (5.5f - 5.5f / 3.0f) / 2.0f);
    // Town3 gets a tolerance because its share comes from repeated float subtraction.
    EXPECT_NEAR(cities[3]->getFactors()->population, (5.5f - 5.5f / 3.0f) / 2.0f, 1e-5f);
}

TEST_F(SLArmyRetreatTest, DisbandingPrefersOwnGarrisonsAndWorksWithoutANation)
{
    SLArmy* army = commander(2);
    SLCity* cologne = garrison("Cologne", kGermany, 10.0f, 50);
    cologne->getFactors()->population = 0.0f;
    army->getSquads()[0]->kill(); // moved all the same
    army->disband();
    EXPECT_TRUE(army->isEmpty());
    // The whole army, dead squad included, joins Cologne's garrison. The 0.3 that Cologne shows at
    // the end comes only from the second disband.
    EXPECT_EQ(cologne->getArmy()->getCount(), 2);

    // Without a nation the type's own cost counts, at factor 1.
    SLPerson* stray = persons->addPerson(-1);
    SLArmy* strayArmy = stray->createArmy();
    strayArmy->addSquads("Infantry_France");
    SLCity* paris = garrison("Paris", kFrance, 5.0f, 50);
    paris->getFactors()->population = 10.0f;
    strayArmy->disband();
    EXPECT_TRUE(strayArmy->isEmpty());
    // 1.2 in all: a quarter to Paris, a third of the rest to Cologne, and
    // the cities run out.
    EXPECT_FLOAT_EQ(paris->getFactors()->population, 10.3f);
    EXPECT_FLOAT_EQ(cologne->getFactors()->population, 0.3f);
}

} // namespace squads_test
