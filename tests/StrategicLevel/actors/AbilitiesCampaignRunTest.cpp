// The abilities of the 1914 campaign's commanders as shipped: their rows
// give professions, levels and skills within the shipped limits, 1000 days
// of weekly experience never pass the level cap, every person's abilities
// come back whole from a save, and the skill scripts name shipped skills.
#include "NationsTestSupport.h"

#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/cvars/ConfigFiles.h"
#include "foundation/script/ScriptManager.h"
#include "support/SavedCVar.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace abilities_campaign_test {

class AbilitiesCampaignRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each of the four limits is set from its shipped text, so the checks below use the
        // shipped configuration and not a value left by another case. The assert ends SetUp when a
        // value is missing, before setFromString is handed it.
        for (CVar* variable : { cv_ai_slPersonMaxProfessions, cv_ai_slPersonMaxLevel, cv_ai_slPersonSkillMax,
                 cv_ai_slPersonWeeklyExpo }) {
            ASSERT_NE(shippedValue(variable->name), nullptr) << variable->name;
            variable->setFromString(shippedValue(variable->name));
        }
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        // The tables include their parts by paths from the game folder.
        {
            // The directory change lasts only for this block, so the XML load alone runs from the
            // data folder's parent, where the table's include paths resolve.
            const testing_support::ScopedCurrentDirectory game(
                std::filesystem::path(KELMO_DATA_DIR).parent_path());
            params = Attr::loadFromXmlFile("Data/XmlFiles/GameParams.xml");
        }
        ASSERT_TRUE(params);
        // The parameters reach SLPersonAbilities through a static setter and so are shared by the
        // whole program; TearDown sets them back to the null attribute.
        SLPersonAbilities::setGameParams(params);
        persons = std::make_unique<SLPersonManager>(params);
        // An empty list would let every per-person loop below pass without checking anything.
        ASSERT_FALSE(persons->getAll().empty());
    }

    void TearDown() override
    {
        // TearDown releases things in the reverse of SetUp's order: persons, then the shared
        // parameters, then the script manager.
        persons.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        scripts.reset();
    }

    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    Attr::AttributeHandle params;
    std::unique_ptr<SLPersonManager> persons;
    testing_support::SavedCVar maxProfessions { cv_ai_slPersonMaxProfessions };
    testing_support::SavedCVar maxLevel { cv_ai_slPersonMaxLevel };
    testing_support::SavedCVar skillMax { cv_ai_slPersonSkillMax };
    testing_support::SavedCVar weekly { cv_ai_slPersonWeeklyExpo };
};

TEST_F(AbilitiesCampaignRun, CommandersGetProfessionsLevelsAndSkillsWithinTheLimits)
{
    const int32_t maxLevels = cv_ai_slPersonMaxLevel->intValue();
    ASSERT_GT(maxLevels, 0);
    int32_t levelled = 0;
    int32_t skilled = 0;
    for (const auto& person : persons->getAll()) {
        const SLPersonAbilities* abilities = person->getAbilities();
        SCOPED_TRACE(person->getName());
        EXPECT_FALSE(abilities->getProfessions().empty());
        EXPECT_LE(abilities->getProfessions().size(),
            static_cast<size_t>(cv_ai_slPersonMaxProfessions->intValue()));
        EXPECT_LE(abilities->getLevelsSum(), maxLevels);
        EXPECT_LE(abilities->getSkillsCount(), cv_ai_slPersonSkillMax->intValue());
        // A skill counts only if the person holds the profession it belongs to.
        for (int32_t i = 0; i < abilities->getSkillsCount(); ++i) {
            EXPECT_TRUE(abilities->hasProfession(abilities->getSkillByIndex(i)->ProfId));
        }
        // These counters make the case fail if the table loads with no levels or skills at all,
        // since every per-person limit would still hold.
        levelled += abilities->getLevelsSum() > 0 ? 1 : 0;
        skilled += abilities->getSkillsCount() > 0 ? 1 : 0;
        // The row's levels are the experience they stand for.
        float experience = 0.0f;
        for (const SLProfession& profession : abilities->getProfessions()) {
            experience += abilities->getProfessionExperience(profession);
        }
        EXPECT_FLOAT_EQ(experience, static_cast<float>(abilities->getExperience()));
    }
    EXPECT_GT(levelled, 0);
    EXPECT_GT(skilled, 0);
}

TEST_F(AbilitiesCampaignRun, AThousandDaysOfWeeklyExperienceNeverPassTheCap)
{
    const int32_t cap = cv_ai_slPersonMaxLevel->intValue();
    const int32_t amount = cv_ai_slPersonWeeklyExpo->intValue();
    ASSERT_GT(amount, 0);
    // Days 0, 7, …, 994 give 143 weekly grants of `amount` to every person. The assert stops at
    // the first person whose levels pass the cap and reports the day.
    for (int32_t day = 0; day < 1000; day += 7) {
        for (const auto& person : persons->getAll()) {
            person->getAbilities()->addExperience(amount, std::string());
            ASSERT_LE(person->getAbilities()->getLevelsSum(), cap) << person->getName() << " day " << day;
        }
    }
    // At least one person must end exactly at the cap, so the run shows the limit being reached
    // and held.
    int32_t atCap = 0;
    for (const auto& person : persons->getAll()) {
        atCap += person->getAbilities()->getLevelsSum() == cap ? 1 : 0;
    }
    EXPECT_GT(atCap, 0);
}

TEST_F(AbilitiesCampaignRun, EveryPersonsAbilitiesRoundTripThroughASave)
{
    for (const auto& person : persons->getAll()) {
        SCOPED_TRACE(person->getName());
        const SLPersonAbilities* abilities = person->getAbilities();
        const Attr::AttributeHandle saved = Attr::createAttribute("Person", Attr::TYPE_OBJECT);
        abilities->store(saved);
        // The copy starts from the null attribute, so every ability it has comes from restore.
        SLPerson copy(person->getId(), Attr::nullAttribute());
        ASSERT_TRUE(copy.getAbilities()->restore(saved));
        const Attr::AttributeHandle again = Attr::createAttribute("Person", Attr::TYPE_OBJECT);
        copy.getAbilities()->store(again);
        // Storing the copy again must give the same text, and its derived figures must match the
        // original's.
        EXPECT_EQ(nations_test::treeText(saved), nations_test::treeText(again));
        EXPECT_EQ(copy.getAbilities()->getLevelsSum(), abilities->getLevelsSum());
        EXPECT_EQ(copy.getAbilities()->hasSpyAbility(), abilities->hasSpyAbility());
        EXPECT_FLOAT_EQ(copy.getAbilities()->getLargestRadius(), abilities->getLargestRadius());
    }
}

TEST_F(AbilitiesCampaignRun, TheSkillScriptsNameShippedSkills)
{
    ASSERT_EQ(scripts->doFile(std::string(KELMO_DATA_DIR) + "/LuaScripts/sl_skills.lua"), 0);
    // Each child of PersonSkills names a skill, and a global function `sl_skill_<name>` counts as
    // its script. At least three must have one, not all of them.
    const Attr::AttributeHandle& skills = Attr::findChild(params, "PersonSkills");
    int32_t found = 0;
    for (auto entry = Attr::childrenBegin(skills); entry != Attr::childrenEnd(skills); ++entry) {
        found += scripts->getGlobal("sl_skill_" + entry->first).isFunction() ? 1 : 0;
    }
    EXPECT_GE(found, 3);
}

} // namespace abilities_campaign_test
