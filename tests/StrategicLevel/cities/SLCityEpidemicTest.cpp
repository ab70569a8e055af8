// Epidemics: the outbreak days, catching and recovering, spreading to near
// cities, the factors, and periods that are no periods.
#include "CitiesTestSupport.h"
#include "OwnershipTestSupport.h"
#include "StrategicLevel/construction/SLCityBuildings.h"

#include "StrategicLevel/messages/SLMessageManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cities_test;

namespace {

// Builds on the base fixture, adds the message manager whose records the factor test reads back,
// then makes the cities.
class EpidemicTest : public CitiesTest {
protected:
    void SetUp() override
    {
        CitiesTest::SetUp();
        messages = std::make_unique<SLMessageManager>();
        makeCities();
    }

    // Every city catches whatever the draw.
    void makeEveryoneCatch()
    {
        for (const auto& each : cities->getCities()) {
            each->getFactors()->bonus_epidemic = 1000.0f;
        }
    }
    // Counts the cities in the manager's list whose IsEpidemic is set.
    int32_t infected() const
    {
        return static_cast<int32_t>(std::count_if(cities->getCities().begin(), cities->getCities().end(),
            [](const auto& each) { return each->IsEpidemic; }));
    }

    std::unique_ptr<SLMessageManager> messages;
    // Held for each test's lifetime so the epidemic cvars a test sets do not carry into the next
    // one.
    testing_support::SavedCVar base { cv_ai_slEpidemicBase };
    testing_support::SavedCVar shift { cv_ai_slEpidemicShift };
    testing_support::SavedCVar recovery { cv_ai_slEpidemicRecoverChance };
};

} // namespace

// With a base of 30 and a shift of 5 the expected days are those where the day plus the shift is a
// multiple of 30: 25+5=30, 55+5=60 and 85+5=90. Recovery is off with a period of 0. Each outbreak
// that is caught is cleared at once, so the next one shows as a fresh rise in infected().
TEST_F(EpidemicTest, OutbreaksAreTriedOnTheShiftedPeriodDays)
{
    cv_ai_slEpidemicBase->setFromString("30");
    cv_ai_slEpidemicShift->setFromString("5");
    cv_ai_slEpidemicRecoverChance->setFromString("0");
    makeEveryoneCatch();
    std::vector<int32_t> days;
    for (int32_t day = 1; day <= 90; ++day) {
        cities->updateEpidemic(day);
        if (infected() > 0) {
            days.push_back(day);
            for (const auto& each : cities->getCities()) {
                each->stopEpidemic();
            }
        }
    }
    EXPECT_EQ(days, (std::vector<int32_t> { 25, 55, 85 }));
}

// A period of 0 or -5 for both the outbreak and the recovery step turns both off. Even with every
// city set to catch, Paris's own epidemic reaches no other city, so spreading also waits on a
// positive recovery period.
TEST_F(EpidemicTest, PeriodsOfZeroOrLessSkipTheirStep)
{
    makeEveryoneCatch();
    for (const char* period : { "0", "-5" }) {
        cv_ai_slEpidemicBase->setFromString(period);
        cv_ai_slEpidemicRecoverChance->setFromString(period);
        city(kParis)->startEpidemic(1);
        for (int32_t day = 0; day < 10; ++day) {
            cities->updateEpidemic(day);
        }
        // No outbreak, no recovery, no spreading: only Paris is sick.
        EXPECT_EQ(infected(), 1) << period;
        // Cleared so that the next period starts from a healthy Paris.
        city(kParis)->stopEpidemic();
    }
}

// With both bonuses at 100, a life quality of 50 puts the threshold at 0.5: a draw of 0.49 catches
// and a draw of exactly 0.5 does not. From a life quality of 100 upward no draw catches, not even
// 0.
TEST_F(EpidemicTest, TheChanceToCatchFallsWithLifeQuality)
{
    CCityFactors* factors = city(kParis)->getFactors();
    factors->bonus_epidemic = 100.0f;
    factors->bonus_life_quality = 100.0f;
    const struct {
        float life;
        float draw;
        bool catches;
    } cases[] = { { 50.0f, 0.49f, true }, { 50.0f, 0.5f, false }, { 100.0f, 0.0f, false },
        { 150.0f, 0.0f, false } };
    for (const auto& c : cases) {
        factors->life_quality = c.life;
        RandomDraws draws({ c.draw });
        EXPECT_EQ(city(kParis)->canCatchEpidemic(), c.catches) << c.life << " " << c.draw;
    }
}

// Recovery is tried on day 14, a multiple of the period 7. With a hospital the chance is 0.7, so a
// draw of 0.69 recovers and a draw of 0.7, equal to the chance, stays sick. Outbreaks are off with
// the base at 0.
TEST_F(EpidemicTest, AHospitalCityRecoversWithSeventyPercent)
{
    cv_ai_slEpidemicBase->setFromString("0");
    cv_ai_slEpidemicRecoverChance->setFromString("7");
    SLCity* paris = city(kParis);
    paris->getBuildings()->completeBuilding("Hospital", false);
    CCityFactors* factors = paris->getFactors();
    factors->life_quality = 50.0f;
    factors->bonus_life_quality = 100.0f;
    for (const auto& [draw, recovers] : { std::pair { 0.69f, true }, std::pair { 0.7f, false } }) {
        paris->startEpidemic(1);
        RandomDraws draws({ draw });
        cities->updateEpidemic(14);
        EXPECT_EQ(paris->IsEpidemic, !recovers) << draw;
        paris->stopEpidemic();
    }
}

// A population of 9 recovers on day 7 without taking the queued draw, and taken() confirms that it
// stays unused.
TEST_F(EpidemicTest, ASmallCityRecoversWithoutADraw)
{
    cv_ai_slEpidemicBase->setFromString("0");
    cv_ai_slEpidemicRecoverChance->setFromString("7");
    SLCity* paris = city(kParis);
    paris->startEpidemic(1);
    paris->getFactors()->population = 9.0f;
    RandomDraws draws({ 0.0f });
    cities->updateEpidemic(7);
    EXPECT_FALSE(paris->IsEpidemic);
    EXPECT_EQ(RandomDraws::taken(), 0);
}

// With the recovery period at 1, day 2 is a recovery step and the epidemic spreads from Sick. Near
// is 99.9 away and catches, while Far is exactly 100 away and does not, so the distance must be
// under 100.
TEST_F(EpidemicTest, OnlyCitiesCloserThanAHundredCatchIt)
{
    cv_ai_slEpidemicBase->setFromString("0");
    cv_ai_slEpidemicRecoverChance->setFromString("1");
    SLCity* sick = cities->addCity("Sick", kFrance, Vector3(5000.0f, 0.0f, 0.0f));
    SLCity* far = cities->addCity("Far", kFrance, Vector3(5100.0f, 0.0f, 0.0f));
    SLCity* near = cities->addCity("Near", kFrance, Vector3(5000.0f, 0.0f, -99.9f));
    makeEveryoneCatch();
    for (SLCity* each : { sick, far, near }) {
        each->getFactors()->population = 1000.0f;
    }
    sick->getFactors()->life_quality = 0.0f; // it never recovers
    sick->startEpidemic(1);
    // No queued draws are given, so every draw returns 0.5.
    RandomDraws draws({}, 0.5f);
    cities->updateEpidemic(2);
    EXPECT_TRUE(sick->IsEpidemic);
    EXPECT_TRUE(near->IsEpidemic);
    EXPECT_FALSE(far->IsEpidemic);
}

// A second start while sick changes neither the industry malus of 50 nor the start day 40, and a
// second stop does not restore the malus twice. The stop also keeps EpidemicStartTime. Only one
// start and one stop message are posted in all, and the start message has type 8 and a link script
// that selects Paris.
TEST_F(EpidemicTest, FactorsComeAndGoWithTheEpidemicAndStartsDoNotStack)
{
    CCityFactors* factors = city(kParis)->getFactors();
    const float industry = factors->bonus_industry;
    city(kParis)->startEpidemic(40);
    city(kParis)->startEpidemic(41);
    EXPECT_FLOAT_EQ(factors->bonus_industry, industry - 50.0f);
    EXPECT_EQ(city(kParis)->EpidemicStartTime, 40);
    city(kParis)->stopEpidemic();
    city(kParis)->stopEpidemic();
    EXPECT_FLOAT_EQ(factors->bonus_industry, industry);
    EXPECT_EQ(city(kParis)->EpidemicStartTime, 40);
    const SLMessage* start = messages->findLast("IDS_MSG_StartEpidemic");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getType(), 8);
    EXPECT_EQ(start->getArguments()[0]->script,
        "sl_game_msg_log_on_city_name_click(\"Paris\")\tSL:get_my_player():select_city(\"Paris\",false)");
    EXPECT_EQ(messages->count("IDS_MSG_StartEpidemic") + messages->count("IDS_MSG_StopEpidemic"), 2);
}
