// The exchange of squads between a commander and another army.
#include "StrategicLevel/actors/PersonOrdersFixture.h"

#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"

#include <gtest/gtest.h>

namespace person_orders_test {

// Each case of the tests below reuses this one dialog and re-opens it on the case's two armies
// before passing any squads.
class CSLSwapArmiesDlgTest : public PersonOrdersFixture {
protected:
    CSLSwapArmiesDlg dialog;
};

TEST_F(CSLSwapArmiesDlgTest, ChosenSquadsPassUpToTheReceiversFreePlaces)
{
    struct Case {
        const char* what;
        // The count of squads taken from the front of the giver's list. With -1 the loop below
        // adds none, and the dialog is still expected to pass exactly one squad.
        int32_t chosen; // -1: none chosen
        int32_t receiverLimit;
        bool toOther;
        int32_t moved;
    };
    // Both armies start with 4 squads. A receiver limit of 4 leaves no free place, so 2 chosen
    // squads move 0. A limit of 5 leaves one place, so 3 chosen move 1.
    const Case cases[] = {
        { "none chosen passes the first", -1, 50, true, 1 },
        { "two chosen pass", 2, 50, true, 2 },
        { "a full receiver takes nothing", 2, 4, true, 0 },
        { "one free place takes one", 3, 5, true, 1 },
        { "down to the acting commander", 2, 50, false, 2 },
    };
    for (const Case& c : cases) {
        SLPerson* other = commander(kArland, pos("Alba"), 4);
        SLPerson* own = commander(kArland, pos("Alba"), 4);
        // With toOther the own commander gives to the other one. Otherwise the other commander
        // gives to the acting own commander.
        SLArmy* receiver = c.toOther ? other->getArmy() : own->getArmy();
        SLArmy* giver = c.toOther ? own->getArmy() : other->getArmy();
        receiver->SquadsLimit = c.receiverLimit;
        // The other army is always opened first and the own army second. Only the flag passed to
        // passSquads picks the direction.
        dialog.open(other->getArmy(), u"other", own->getArmy(), u"own");
        std::vector<SLSquad*> chosen;
        for (int32_t i = 0; i < c.chosen; ++i) {
            chosen.push_back(giver->getSquads()[static_cast<size_t>(i)]);
        }
        // The giver's first squad is taken before the pass. Whenever anything moves, including the
        // none-chosen case, that squad must end up with the receiver.
        SLSquad* first = giver->getSquads().front();
        EXPECT_EQ(dialog.passSquads(c.toOther, chosen), c.moved) << c.what;
        EXPECT_EQ(giver->getCount(), 4 - c.moved) << c.what;
        EXPECT_EQ(receiver->getCount(), 4 + c.moved) << c.what;
        if (c.moved > 0) {
            EXPECT_TRUE(receiver->getSquadLists().contains(first)) << c.what;
        }
        // Both commanders are given a null player at the end of each case. The next iteration
        // creates two new ones.
        other->setPlayer(nullptr);
        own->setPlayer(nullptr);
    }
}

TEST_F(CSLSwapArmiesDlgTest, ACommanderOnForeignGroundKeepsAtLeastOneSquad)
{
    struct Case {
        const char* what;
        int32_t owner; // the nation of the commanders
        int32_t relation; // of the ground's owner (Borsk) towards them
        bool all;
    };
    const Case cases[] = {
        { "own ground", kBorsk, rtNeutral, true },
        { "foreign ground", kArland, rtNeutral, false },
        { "allied ground", kArland, rtAllies, true },
    };
    for (const Case& c : cases) {
        // Borsk's relation towards Arland is set before the commanders are made. In the first case
        // the commanders are Borsk's own, so they stand on their own ground.
        setRelation(kArland, kBorsk, c.relation);
        SLPerson* other = commander(c.owner, pos("Dova"), 1);
        SLPerson* own = commander(c.owner, pos("Dova"), 2);
        dialog.open(other->getArmy(), u"other", own->getArmy(), u"own");
        // Control boxes are cleared here so that the count checked below comes from this pass
        // only.
        clearControlBoxes();
        // Offering both of the own commander's 2 squads is expected to move all of them, or none
        // plus one control box when the ground is neutral and foreign.
        const int32_t moved = dialog.passSquads(true, own->getArmy()->getSquads());
        EXPECT_EQ(moved, c.all ? 2 : 0) << c.what;
        EXPECT_EQ(getControlBoxCount(), c.all ? 0 : 1) << c.what;
        if (!c.all) {
            EXPECT_EQ(own->getArmy()->getCount(), 2) << c.what;
            // One of two may still go.
            EXPECT_EQ(dialog.passSquads(true, { own->getArmy()->getSquads().front() }), 1) << c.what;
        }
        other->setPlayer(nullptr);
        own->setPlayer(nullptr);
    }
}

TEST_F(CSLSwapArmiesDlgTest, AGarrisonTakesNoMoreThanItsFreeSlots)
{
    SLCity* alba = city("Alba");
    SLArmy* garrison = alba->getArmy();
    // With the garrison emptied and its limit set to 2, the 4 offered squads split into 2 that
    // enter and 2 that stay with the commander.
    garrison->removeAllSquads();
    garrison->SquadsLimit = 2;
    SLPerson* own = commander(kArland, pos("Alba"), 4);
    dialog.open(garrison, u"Alba", own->getArmy(), u"own");
    // The dialog's static count of free places must agree with the city's own count of free
    // garrison slots.
    EXPECT_EQ(CSLSwapArmiesDlg::freePlaces(garrison), alba->getFreeGarrisonSlots());
    EXPECT_EQ(dialog.passSquads(true, own->getArmy()->getSquads()), 2);
    EXPECT_EQ(garrison->getCount(), 2);
    EXPECT_EQ(own->getArmy()->getCount(), 2);
}

} // namespace person_orders_test
