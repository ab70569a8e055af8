// libFuzzer target for a person's abilities in a save: the input is a
// tree's XML whose first node holds an "SLPersonAbilities" node (professions and
// skills as binary records or older keys, a spy ability). A person reads
// it, lives a few days with experience coming and going, uses and resets
// its skills, saves again and reads its own save back.
#include "FuzzReach.h"
#include "FuzzSupport.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Fixed game parameters shared by every input: one nation, three professions (only General flagged
// IsArmy), two profession levels with DExp 100 and 200 (level 2 also sets IsNewSkill), and one key
// skill, Rally, belonging to Leader.
constexpr const char* kTables = R"(<?xml version="1.0" standalone="yes" ?>
<root><object name="GameParams"><object name="PlayersCampaignDefault"><object name="France" /></object>
<object name="PersonProfessions"><object name="General"><boolean name="IsArmy" value="true" /></object>
<object name="Leader" /><object name="Spy" /></object>
<object name="ProfessionLevels"><object name="1"><integer name="DExp" value="100" /></object>
<object name="2"><integer name="DExp" value="200" /><boolean name="IsNewSkill" value="true" /></object></object>
<object name="PersonSkills"><object name="Rally"><string name="Profession" value="Leader" />
<boolean name="IsKey" value="true" /><integer name="Time" value="2" /></object></object>
</object></root>)";

// Created once in LLVMFuzzerInitialize and kept for the whole run, before any person is built.
std::unique_ptr<ScriptMgr::ScriptManager> g_scripts;
// Parsed once, then handed to both the players manager and the abilities' static parameters on
// each input.
Attr::AttributeHandle g_tables;

} // namespace

// Runs once before any input, so the caps set here hold for every run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_scripts = std::make_unique<ScriptMgr::ScriptManager>();
    g_tables = Attr::parseAttributeXml(kTables);
    cv_ai_slPersonMaxProfessions->setFromString("3");
    cv_ai_slPersonMaxLevel->setFromString("5");
    cv_ai_slPersonSkillMax->setFromString("3");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Input that does not parse as a tree is dropped before any manager is built.
    const Attr::AttributeHandle tree = fuzz::parseInputTree(data, size);
    if (!tree) {
        return 0;
    }
    // Built per input; the players manager reads the nation list from the "PlayersCampaignDefault"
    // node of the shared tables.
    CRelationsManager relations;
    SLPlayersManager players("CampaignDefault", g_tables);
    SLPersonAbilities::setGameParams(g_tables);
    {
        // The inner scope destroys the person and its abilities before the static parameters are
        // cleared below.
        SLPersonManager persons;
        SLPerson* person = persons.addPerson(0);
        SLPersonAbilities* abilities = person->getAbilities();
        // A refused node ends the input quietly; only an accepted one goes on to updates and the
        // round trip.
        if (abilities->restore(tree)) {
            fuzz::reached();
            // Each of the three days gains 150 experience under an empty profession name and loses
            // 40 under profession 0's name, so the totals cross the level thresholds from both
            // sides.
            for (int day = 0; day < 3; ++day) {
                abilities->dailyUpdate();
                abilities->addExperience(150, std::string());
                abilities->removeExperience(40, abilities->getProfessionName(0));
            }
            // Every skill is enabled and then looked up by its own name; getSkillByIndex's result
            // is used without a null check.
            for (int32_t i = 0; i < abilities->getSkillsCount(); ++i) {
                abilities->setSkillStateByIndex(i, true);
                (void)abilities->isSkillEnabled(abilities->getSkillByIndex(i)->name);
            }
            (void)abilities->getMainProfession(false);
            // The abilities' own save must read back; a refused round trip traps so the fuzzer
            // reports it as a crash.
            const Attr::AttributeHandle saved = Attr::createAttribute("Person_0", Attr::TYPE_OBJECT);
            abilities->store(saved);
            if (!abilities->restore(saved)) {
                __builtin_trap();
            }
            abilities->resetAbilities(std::string());
        }
    }
    // Clears the static parameters so no abilities state keeps the shared tables in use between
    // inputs.
    SLPersonAbilities::setGameParams(Attr::nullAttribute());
    return 0;
}
