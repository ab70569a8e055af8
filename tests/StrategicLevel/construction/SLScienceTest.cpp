/*
 * Tests a nation's research: timing, paying, queueing, stopping, ages and save and load. Each
 * nation's SLScience holds a table of technologies with a Status and CurrentTime. update(day)
 * advances the techs in its research list only on the nation's research days and marks them
 * finished on time. addToResearch reports the outcome as kStarted, kQueued, kNoMoney, kUnknown or
 * kAlreadyDone. With queueing allowed and too little money, the research waits in the nation's
 * queue and starts once processWaitingQueue finds the money.
 */
#include "ConstructionTestSupport.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/hud/SLResearchDoneGUI.h"
#include "foundation/log/Log.h"
#include "support/MessageStoreSupport.h"

using namespace construction_test;

namespace {

// Runs research every third day; the period must be set before the base SetUp builds the nations.
// A WeekRndShift of 1 then picks which day of each period counts.
class ScienceTest : public ConstructionTest {
protected:
    void SetUp() override
    {
        researchPeriod = 3;
        ConstructionTest::SetUp();
        nation(kFrance)->WeekRndShift = 1;
        nation(kGermany)->WeekRndShift = 1;
    }
};

} // namespace

TEST_F(ScienceTest, ResearchRunsOnTheNationsDaysAndFinishesOnTime)
{
    SLScience* german = science(kGermany);
    ASSERT_EQ(german->addToResearch("Telegraph", 0.0f, false, false), SLScience::kStarted);
    std::vector<int32_t> researchDays;
    int32_t finishedOn = -1;
    for (int32_t day = 1; day <= 9; ++day) {
        const float before = german->getTech("Telegraph")->CurrentTime;
        // With period 3 and shift 1, only days 2 and 5 advance the research, and two steps finish
        // Telegraph, so day 8 changes nothing.
        german->update(day);
        if (german->getTech("Telegraph")->CurrentTime != before) {
            researchDays.push_back(day);
        }
        if (finishedOn < 0 && german->getTech("Telegraph")->Status == 1) {
            finishedOn = day;
        }
    }
    EXPECT_EQ(researchDays, std::vector<int32_t>({ 2, 5 }));
    EXPECT_EQ(finishedOn, 5);
    EXPECT_EQ(german->DevelopedTechsCount, 1);
    // The finished tech is logged as "Name:1;", 1 being the finished Status.
    EXPECT_EQ(global("science_log").getString(), std::string("Telegraph:1;"));
    EXPECT_EQ(testing_support::messageStore().count("IDS_MSG_OnTechDevelopingDone"), 1);
    // A computer nation's technology is no news on the panel.
    EXPECT_TRUE(SLResearchDoneGUI::instance().getTechs().empty());
}

TEST_F(ScienceTest, StartPercentScientistAndDebugFactors)
{
    SLScience* french = science(kFrance);
    // Starting at 50 percent puts Radio at 5, half of its full time of 10.
    ASSERT_EQ(french->addToResearch("Radio", 50.0f, false, false), SLScience::kStarted);
    EXPECT_FLOAT_EQ(french->getTech("Radio")->CurrentTime, 5.0f);
    french->DebugForceK = 2.0f;
    french->update(1);
    EXPECT_FLOAT_EQ(french->getTech("Radio")->CurrentTime, 9.0f);
    french->DebugForceK = 1.0f;
    french->ScientistFactor = 0.5f;
    ASSERT_EQ(french->addToResearch("Tanks", 0.0f, false, false), SLScience::kStarted);
    french->update(2); // Radio done (9 + 3 >= 10 / 1.5), Tanks at 3 of 6
    french->update(5);
    EXPECT_EQ(french->getTech("Tanks")->Status, 1);
    EXPECT_EQ(SLResearchDoneGUI::instance().getTechs(), std::vector<std::string>({ "Tanks" }));
    EXPECT_TRUE(SLResearchDoneGUI::instance().isShown());
    // The panel is a single shared instance, so it is hidden again to keep its state out of the
    // next test.
    SLResearchDoneGUI::instance().hide();
}

TEST_F(ScienceTest, PayingQueueingAndStopping)
{
    // Telegraph costs 12 for a computer nation; 24 for the human one.
    SLScience* german = science(kGermany);
    EXPECT_EQ(german->getTechCost(*german->getTech("Telegraph")), 12);
    EXPECT_EQ(science(kFrance)->getTechCost(*science(kFrance)->getTech("Telegraph")), 24);
    nation(kGermany)->getBudget()->addResource(1, 10.0f, 1);
    // 10 science cannot cover the 12; without queueing the call fails and the tech stays untouched
    // at Status 0.
    EXPECT_EQ(german->addToResearch("Telegraph", 0.0f, true, false), SLScience::kNoMoney);
    EXPECT_EQ(german->getTech("Telegraph")->Status, 0);
    // With queueing allowed the tech gets Status 3 and waits in the nation's queue at its full
    // cost.
    EXPECT_EQ(german->addToResearch("Telegraph", 0.0f, true, true), SLScience::kQueued);
    EXPECT_EQ(german->getTech("Telegraph")->Status, 3);
    ASSERT_EQ(waiting(kGermany)->getWaitingQueue().size(), 1u);
    EXPECT_FLOAT_EQ(waiting(kGermany)->getWaitingQueue()[0]->costEducation, 12.0f);
    EXPECT_EQ(german->addToResearch("Zeppelin", 0.0f, true, true), SLScience::kUnknown);

    nation(kGermany)->getBudget()->addResource(1, 2.0f, 1);
    // The 2 more make exactly 12. The queue then pays it all and starts the research (Status 2),
    // leaving 0.
    waiting(kGermany)->processWaitingQueue();
    EXPECT_EQ(german->getTech("Telegraph")->Status, 2);
    EXPECT_EQ(german->getTech("Telegraph")->PaidCost, 12);
    EXPECT_FLOAT_EQ(nation(kGermany)->getBudget()->getResource(1, 1), 0.0f);
    german->update(2);
    // Stopping refunds the 12 paid, resets progress and removes the tech from the research list.
    german->stopResearch("Telegraph");
    EXPECT_FLOAT_EQ(nation(kGermany)->getBudget()->getResource(1, 1), 12.0f);
    EXPECT_EQ(german->getTech("Telegraph")->Status, 0);
    EXPECT_FLOAT_EQ(german->getTech("Telegraph")->CurrentTime, 0.0f);
    EXPECT_TRUE(german->getResearchList().empty());

    german->finishResearchAtOnce("Telegraph");
    EXPECT_EQ(german->getTech("Telegraph")->Status, 1);
    // A finished tech is reported as such and is not started again.
    EXPECT_EQ(german->addToResearch("Telegraph", 0.0f, true, true), SLScience::kAlreadyDone);
}

TEST_F(ScienceTest, KeyTechnologyOpensTheNextAge)
{
    SLScience* german = science(kGermany);
    EXPECT_EQ(german->CurrentAge, 1);
    EXPECT_EQ(german->getCurrentAgeKeyTech(), german->getTech("Railways"));
    // Railways is the key tech of age 1 and is not finished yet.
    EXPECT_FALSE(german->isKeyTechnologyOpen());
    ASSERT_EQ(german->addToResearch("Railways", 0.0f, false, false), SLScience::kStarted);
    // One research day finishes Railways and moves both CurrentAge and LastAge to 2; age 2 has no
    // key tech.
    german->update(2);
    EXPECT_EQ(german->CurrentAge, 2);
    EXPECT_EQ(german->LastAge, 2);
    EXPECT_EQ(german->getCurrentAgeKeyTech(), nullptr);
    // Finishing a tech that is not a key tech leaves the age where it is.
    german->finishResearchAtOnce("Tanks");
    EXPECT_EQ(german->CurrentAge, 2);
    std::vector<TechDesc*> done;
    german->getTechsInState(1, done);
    EXPECT_EQ(done.size(), 2u);
}

TEST_F(ScienceTest, ResearchSurvivesSaveAndLoad)
{
    SLScience* german = science(kGermany);
    german->addToResearch("Radio", 0.0f, false, false);
    german->addToResearch("Telegraph", 50.0f, false, false);
    german->ScientistFactor = 0.25f;
    const Attr::AttributeHandle node = Attr::createAttribute("Player_1", Attr::TYPE_OBJECT);
    german->store(node);
    // The list is stored as names, each followed by a space, in research order.
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(node, "Science.Research"), ""), "Radio Telegraph ");

    SLScience loaded(nation(kGermany));
    // A name that is not in the table is skipped on load, and the rest keep their order.
    Attr::findPath(node, "Science.Research")->setValueString("Radio Gone Telegraph");
    ASSERT_TRUE(loaded.restore(node));
    ASSERT_EQ(loaded.getResearchList().size(), 2u);
    EXPECT_EQ(loaded.getResearchList().front()->Name, "Radio");
    EXPECT_EQ(loaded.getResearchList().back()->Name, "Telegraph");
    // Telegraph was started at 50 percent, so CurrentTime 3 means a full time of 6. It comes back
    // still being researched.
    EXPECT_FLOAT_EQ(loaded.getTech("Telegraph")->CurrentTime, 3.0f);
    EXPECT_EQ(loaded.getTech("Telegraph")->Status, 2);
    EXPECT_FLOAT_EQ(loaded.ScientistFactor, 0.25f);
    EXPECT_FALSE(loaded.restore(Attr::createAttribute("Player_9", Attr::TYPE_OBJECT)));
}

TEST_F(ScienceTest, OrdersOutsideTheSlotsAreRefused)
{
    // "Misplaced" has Order 9 with 6 slots per age.
    EXPECT_EQ(science(kGermany)->getTech("Misplaced"), nullptr);
    // Misplaced is left out of the table, so only 4 techs load, while age 1 still reports its 6
    // slots.
    EXPECT_EQ(science(kGermany)->techCount, 4);
    EXPECT_EQ(science(kGermany)->getAgeTechs(1)->size(), 6u);

    // With zero slots per age no tech fits, the table stays empty, CurrentAge is -1 and the
    // refusal is logged.
    cv_ai_slScienceAgeTechAmount->setInt(0);
    QCC::LogCapture log;
    SLScience none(nation(kGermany));
    EXPECT_EQ(none.techCount, 0);
    EXPECT_EQ(none.CurrentAge, -1);
    EXPECT_TRUE(log.contains("outside the 0 slots"));
}

TEST_F(ConstructionTest, ResearchPeriodZeroCountsAsOne)
{
    // A period of 0 is logged and treated as 1, so every day is a research day and three updates
    // finish Railways.
    cv_ai_slScienceDT->setInt(0);
    QCC::LogCapture log;
    SLScience every(nation(kGermany));
    EXPECT_EQ(every.getResearchPeriod(), 1);
    EXPECT_TRUE(log.contains("\"ai_slScienceDT\" is 0"));
    every.addToResearch("Railways", 0.0f, false, false);
    every.update(1);
    every.update(2);
    every.update(3);
    EXPECT_EQ(every.getTech("Railways")->Status, 1);
}
