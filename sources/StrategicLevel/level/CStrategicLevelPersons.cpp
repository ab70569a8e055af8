/*
 * Installs the person-based answers for three places that cities, captures, forts and hiring call
 * through: the SLPersonHooks table, the hiring services table and the cities' leader-level
 * function. Hooks that take a person ask that person directly. Hiring calls that take an id first
 * look the person up in the person manager, and an unknown id yields a neutral value (0, -1 or an
 * empty string). Everything installed here stays in place until removePersonServices puts all
 * three back to their defaults.
 */
#include "StrategicLevel/level/CStrategicLevelPersons.h"

#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLPersonHooks.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"

#include <cmath>

namespace {

// Null when there is no person manager or no person with this id, so every id-based service below
// treats both cases the same.
SLPerson* registeredPerson(int32_t id)
{
    const SLPersonManager* persons = SLPersonManager::getInstance();
    return persons != nullptr ? persons->getPerson(id) : nullptr;
}

// A person without abilities and a person without this profession both give -1.
int32_t levelOfProfession(const SLPerson* person, const std::string& profession)
{
    const SLPersonAbilities* abilities = person->getAbilities();
    const SLProfession* found = abilities != nullptr ? abilities->getProfession(profession) : nullptr;
    return found != nullptr ? found->Level : -1;
}

// The caller's vector is cleared first, so it ends up holding only this person's profession names,
// or nothing when the person has no abilities.
void professionsOf(const SLPerson* person, std::vector<std::string>& out)
{
    out.clear();
    if (const SLPersonAbilities* abilities = person->getAbilities()) {
        for (const SLProfession& profession : abilities->getProfessions()) {
            out.push_back(profession.name);
        }
    }
}

// The row's faction, 1 .. 7; anything else is none.
int32_t politicalTypeOf(int32_t type)
{
    // For example, 0 and 8 both become -1, while 7 is passed through unchanged.
    return type >= 1 && type <= 7 ? type : -1;
}

// No dissident of the nation's system, a hiring cost that is not negative
// and no other nation named by "OnlyForNation".
bool nationMayTake(const SLPlayer* nation, const SLPerson* person)
{
    // The dissident check and the cost check run before the table lookup, and a negative hire cost
    // makes the person unavailable to this nation.
    if (nation == nullptr || person == nullptr
        || nation->getPoliticSystem()->isDissidentType(person->getPoliticType())
        || person->getHireCost(nation) < 0.0f) {
        return false;
    }
    // An empty "OnlyForNation" lets every nation take the person; otherwise the value must match
    // the nation's name exactly.
    const std::string only = SLSaveNodes::getString(person->getTableRow(), "OnlyForNation");
    return only.empty() || only == nation->getNation();
}

// The person's war-AI task of kind 3 (fortify) ends with the fortification.
void endFortTask(SLPerson* person)
{
    // Any other task kind is left alone. A fort task is removed from the war AI only when the
    // nation has an AI, but it is dropped from the person in every case.
    SLWarAITask* task = person->getTaskAI();
    if (task == nullptr || task->type != ttFort) {
        return;
    }
    const SLPlayer* nation = person->getPlayer();
    if (nation != nullptr && nation->getAI() != nullptr) {
        nation->getAI()->getWarAI()->removeTask(task);
    }
    person->dropTaskAI();
}

SLCity* cityOfAttack(const AbstractCommand* order)
{
    // Null for any order that is not an attack on a city.
    const auto* attack = dynamic_cast<const SLAttackCityActionCmd*>(order);
    return attack != nullptr ? attack->getCity() : nullptr;
}

int32_t personOfAttack(const AbstractCommand* order)
{
    // -1 for any order that is not an attack on a person.
    const auto* attack = dynamic_cast<const SLAttackPersonActionCmd*>(order);
    return attack != nullptr ? attack->getTargetId() : -1;
}

void leaveGame(SLPerson* person, bool dead)
{
    // The queued actions are cleared and the person is stopped before removal, and the dead flag
    // is set only after the person has left the game.
    person->getActionQueue()->clear(false, false);
    person->stop();
    person->removeFromGame();
    if (dead) {
        person->setDead(true);
    }
}

// Hired at the city's figure, for the nation, when the person may be hired.
bool hireAtCity(SLPlayer* nation, int32_t personId, SLCity* city)
{
    // The manager is dereferenced only after the person has been found, and finding a person
    // already requires a manager.
    const SLPersonManager* persons = SLPersonManager::getInstance();
    SLPerson* person = registeredPerson(personId);
    if (nation == nullptr || person == nullptr || city == nullptr
        || !persons->isPersonAvailableForHire(personId)) {
        return false;
    }
    // The result is whether the person actually entered the game, so a hire that went through
    // hirePerson but left the person outside still reports false.
    nation->hirePerson(person, city->getFishPos());
    return person->isInGame();
}

} // namespace

namespace strategic_persons {

void installPersonServices()
{
    SLPersonHooks& hooks = SLPersonHooks::get();
    hooks.professionLevel = &levelOfProfession;
    hooks.professions = &professionsOf;
    hooks.isInGame = [](const SLPerson* person) { return person->isInGame(); };
    hooks.fullName = [](const SLPerson* person) { return person->getFullName(); };
    hooks.isCityInRadius = [](const SLPerson* person, const SLCity* city, const std::string& profession) {
        return person->isCityInRadius(city, profession);
    };
    hooks.scriptObject = [](SLPerson* person) {
        const SLPersonManager* persons = SLPersonManager::getInstance();
        return persons != nullptr ? persons->createScriptObject(person) : LuaPlus::LuaObject();
    };
    hooks.politicalType = [](const SLPerson* person) { return politicalTypeOf(person->getPoliticType()); };
    hooks.canEnterForeignTerritory
        = [](const SLPerson* person) { return person->canEnterForeignTerritory(); };
    hooks.checkNationRestriction = &nationMayTake;
    hooks.setPlayer = [](SLPerson* person, int32_t playerId) { person->setPlayerId(playerId); };
    hooks.removeFromGame = &leaveGame;
    hooks.endFortificationTask = &endFortTask;
    hooks.attackedCity = &cityOfAttack;
    hooks.attackedPersonId = &personOfAttack;
    // The communist nation's leader raises its cities' industry.
    SLCity::setLeaderLevelFunction([](int32_t personId) {
        const SLPerson* person = registeredPerson(personId);
        return person != nullptr ? levelOfProfession(person, "Leader") : -1;
    });

    SLHiringServices& hiring = hiringServices();
    hiring.canHirePerson
        = [](const SLPlayer* nation) { return nation != nullptr && nation->canHirePerson(); };
    hiring.getHireCost = [](int32_t personId, const SLPlayer* nation) {
        const SLPerson* person = registeredPerson(personId);
        // The cost is rounded to the nearest integer, so 12.5 becomes 13 and 12.4 becomes 12; an
        // unknown id costs 0.
        return person != nullptr ? static_cast<int32_t>(std::lround(person->getHireCost(nation))) : 0;
    };
    hiring.hirePerson = &hireAtCity;
    hiring.getNameText = [](int32_t personId) {
        const SLPerson* person = registeredPerson(personId);
        return person != nullptr ? person->getNameText(false) : WString();
    };
    hiring.getPoliticType = [](int32_t personId) {
        const SLPerson* person = registeredPerson(personId);
        return person != nullptr ? person->getPoliticType() : 0;
    };
    hiring.getTableKey = [](int32_t personId) {
        const SLPerson* person = registeredPerson(personId);
        return person != nullptr ? person->getName() : std::string();
    };
    hiring.exists = [](int32_t personId) { return registeredPerson(personId) != nullptr; };
    hiring.findPersonByKey = [](const std::string& key) {
        const SLPersonManager* persons = SLPersonManager::getInstance();
        const SLPerson* person = persons != nullptr ? persons->getPersonByName(key) : nullptr;
        // -1 when there is no manager or no person with that key.
        return person != nullptr ? person->getId() : -1;
    };
}

void removePersonServices()
{
    // Undoes installPersonServices: the hooks are reset, the leader function is cleared and the
    // hiring table is replaced by a default-built one.
    SLPersonHooks::reset();
    SLCity::setLeaderLevelFunction(nullptr);
    hiringServices() = SLHiringServices();
}

} // namespace strategic_persons
