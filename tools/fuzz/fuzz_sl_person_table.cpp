// libFuzzer target for the person table: the input is a game-parameter
// tree's XML whose "StrategicPerson" rows (keys, dates, professions) the
// person manager builds its persons from; every person is then looked up,
// named, priced, offered for hire and walked through a death check.
#include "FuzzReach.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

std::unique_ptr<ScriptMgr::ScriptManager> g_scripts;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_scripts = std::make_unique<ScriptMgr::ScriptManager>();
    cv_ai_slPersonMaxProfessions->setFromString("3");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Attr::AttributeHandle tree = Attr::parseAttributeXml(text.c_str());
    if (!tree) {
        return 0;
    }
    CRelationsManager relations;
    SLPlayersManager players;
    SLPlayer* france = players.addPlayer("France");
    SLPersonAbilities::setGameParams(tree);
    {
        SLPersonManager persons(tree);
        if (!persons.getAll().empty()) {
            fuzz::reached();
        }
        for (const auto& person : persons.getAll()) {
            if (persons.getPerson(person->getId()) == nullptr) {
                __builtin_trap();
            }
            (void)persons.getPersonByName(person->getName());
            (void)person->getNameW();
            (void)person->getHireCost(france);
            (void)person->getMaxArmyRadius();
            (void)persons.isPersonAvailableForHire(person->getId());
        }
        persons.checkDeaths();
    }
    SLPersonAbilities::setGameParams(Attr::nullAttribute());
    return 0;
}
