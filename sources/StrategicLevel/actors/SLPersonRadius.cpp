// The cities inside a person's profession radii: kept per profession as the
// person moves, with the script hooks of a city entering and leaving a
// radius; and the armies that fight beside the person.
#include "StrategicLevel/actors/SLPerson.h"

#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/visuals/SLUnitRadius.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptManager.h"

#include <cmath>

namespace {

// A linear search by pointer. A null list, as when a profession has no list yet, holds nothing.
bool listHolds(const PtrArray* list, const SLCity* city)
{
    PROFILE_SCOPE("SLPerson::isCityInRadius prof*");
    if (list == nullptr) {
        return false;
    }
    for (void* entry : *list) {
        if (entry == city) {
            return true;
        }
    }
    return false;
}

// Reads the IsArmy flag at PersonProfessions.<name> in the game parameters.
bool isArmyProfession(const std::string& name)
{
    return SLSaveNodes::getBoolean(
        Attr::findPath(SLPersonAbilities::gameParams(), "PersonProfessions." + name), "IsArmy");
}

} // namespace

// Walks every city against every profession of the person. A city gets into the profession's list
// in m_citiesInRadius when it comes within profession.radius, and leaves the list when it goes out
// of it. The matching script hook is called for each change. Example: with radius 50, an unlisted
// city at distance 40 is pushed and sl_skills_on_city_entry_in_radius is called.
void SLPerson::updateCitiesInRadiuses()
{
    PROFILE_SCOPE("SLPerson::updateCitiesInRadiuses");
    const SLGame* level = SLGame::get();
    SLCityManager* cities = SLCityManager::getInstance();
    // Nothing happens without a nation or a city manager, or while the game restores a save;
    // restorePerson rebuilds the lists from the saved text.
    if (m_playerId < 0 || cities == nullptr || (level != nullptr && level->restoring)) {
        return;
    }
    // Scripts the hooks run may delete persons: they go when the walk ends.
    const SLPersonManager::DeletionGuard guard;
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    LuaPlus::LuaObject entryHook;
    LuaPlus::LuaObject leavingHook;
    if (scripts != nullptr) {
        entryHook = scripts->getGlobalFunction("sl_skills_on_city_entry_in_radius");
        leavingHook = scripts->getGlobalFunction("sl_skills_on_city_going_out_from_radius");
    }
    // Each hook gets the person and the city as script objects plus the profession name. A failed
    // call is only logged, and the walk goes on.
    const auto callHookOf
        = [&](const LuaPlus::LuaObject& hook, const char* name, SLCity* city, const std::string& profession) {
              SLPersonManager* persons = SLPersonManager::getInstance();
              if (!hook.isFunction() || persons == nullptr) {
                  return;
              }
              const LuaPlus::LuaCallResult result = hook.call(
                  1, persons->createScriptObject(this), cities->createScriptObject(city), profession);
              if (!result.ok()) {
                  logWarning("Persons: the hook %s of \"%s\" failed: %s", name, m_name.c_str(),
                      result.error.c_str());
              }
          };
    std::vector<SLProfession>& professions = m_abilities->getProfessions();
    for (const auto& owned : cities->getCities()) {
        SLCity* city = owned.get();
        const float distance = (city->getFishPos() - pos).length();
        for (size_t i = 0; i < professions.size(); ++i) {
            SLProfession& profession = professions[i];
            // A city at exactly the radius counts as inside.
            const bool inside = profession.radius >= distance;
            const bool listed = listHolds(profession.citiesInRadius, city);
            if (inside && !listed) {
                PtrArray& list = m_citiesInRadius[profession.name];
                list.push(city);
                // The profession keeps a pointer to its list in the map, so later calls check
                // membership through listHolds.
                profession.citiesInRadius = &list;
                // The name is copied because the hook may reallocate the professions vector, and
                // that would leave `profession` dangling.
                const std::string name = profession.name;
                callHookOf(entryHook, "sl_skills_on_city_entry_in_radius", city, name);
            } else if (!inside && listed) {
                profession.citiesInRadius->remove(city);
                const std::string name = profession.name;
                callHookOf(leavingHook, "sl_skills_on_city_going_out_from_radius", city, name);
            }
            // A hook may have given the person a profession: the list moved.
            if (professions.data() != m_abilities->getProfessions().data()) {
                // The rest of the cities and professions are not checked in this call.
                return;
            }
        }
    }
}

// Looks the list up by profession name, so an unknown profession gives false.
bool SLPerson::isCityInRadius(const SLCity* city, const std::string& profession) const
{
    PROFILE_SCOPE("SLPerson::isCityInRadius");
    const auto entry = m_citiesInRadius.find(profession);
    return entry != m_citiesInRadius.end() && listHolds(&entry->second, city);
}

// Filters the stored list again by the radius of the profession's circle in the radius set, with
// the bound included. Matches are appended and `out` is not cleared. An unknown circle, list or
// radius set adds nothing.
void SLPerson::getCitiesInProfRadius(const std::string& profession, PtrArray& out)
{
    PROFILE_SCOPE("SLPerson::getCitiesInProfRadius");
    const int32_t circle = m_abilities->getCircleIndex(profession);
    const auto entry = m_citiesInRadius.find(profession);
    if (circle < 0 || entry == m_citiesInRadius.end() || getRadiusSet() == nullptr) {
        return;
    }
    const float radius = getRadiusSet()->getCircles()[static_cast<size_t>(circle)].circle->radius;
    for (void* city : entry->second) {
        if ((static_cast<SLCity*>(city)->getFishPos() - pos).length() <= radius) {
            out.push(city);
        }
    }
}

bool SLPerson::isPointInProfRadius(const std::string& profession, const Vector3& point)
{
    const int32_t circle = m_abilities->getCircleIndex(profession);
    if (circle < 0 || getRadiusSet() == nullptr) {
        return false;
    }
    // The bound is strict: with a circle radius of 30, a point at exactly 30 is outside.
    return (point - pos).length() < getRadiusSet()->getCircles()[static_cast<size_t>(circle)].circle->radius;
}

// An army-presence record, when set, decides alone: its radius, or -1 without an army. Otherwise
// the result is the largest circle radius among army professions, cut to an int. Example: circles
// of 12.7 and 20.4 give 20, and `professionName` gets the 20.4 profession. With none, the result
// is -1 and the name is left untouched.
int32_t SLPerson::getMaxArmyRadius(std::string* professionName) const
{
    if (m_armyPresence) {
        return m_armyPresence->hasArmy ? static_cast<int32_t>(m_armyPresence->radius) : -1;
    }
    float best = -1.0f;
    const SLUnitRadiusSet* circles = getRadiusSet();
    for (const SLProfession& profession : m_abilities->getProfessions()) {
        const int32_t circle = m_abilities->getCircleIndex(profession.name);
        if (circle < 0 || circles == nullptr || !isArmyProfession(profession.name)) {
            continue;
        }
        const float radius = circles->getCircles()[static_cast<size_t>(circle)].circle->radius;
        if (radius > best) {
            best = radius;
            if (professionName != nullptr) {
                *professionName = profession.name;
            }
        }
    }
    return static_cast<int32_t>(best);
}

// The map and the professions' pointers into it are cleared together, so no profession points into
// a freed list.
void SLPerson::clearCitiesInRadiuses()
{
    m_citiesInRadius.clear();
    for (SLProfession& profession : m_abilities->getProfessions()) {
        profession.citiesInRadius = nullptr;
    }
}

// Collects the squad lists that fight beside the person. It returns false without an army, a
// nation or a positive army radius. Only cities and persons of the person's own nation are
// scanned.
bool SLPerson::addBattleArmies(SLArmySquads& lists)
{
    if (!army || m_player == nullptr) {
        return false;
    }
    const int32_t reach = getMaxArmyRadius();
    if (reach <= 0) {
        return false;
    }
    const auto radius = static_cast<float>(reach);
    const SLCityManager* cities = SLCityManager::getInstance();
    for (const std::string& name : m_player->getCityIds()) {
        SLCity* city = cities != nullptr ? cities->getCity(name) : nullptr;
        if (city == nullptr) {
            continue;
        }
        // City armies join only when the city is strictly inside the army radius.
        if ((city->getFishPos() - pos).length() < radius && city->getArmy() != nullptr) {
            lists.append(city->getArmy()->getSquadLists());
        }
        // A built fortification fights when he is within reach of it or it within reach of him.
        const SLFortification* fortification = city->getFortification();
        if (fortification == nullptr || !fortification->isBuilt() || fortification->getArmy() == nullptr) {
            continue;
        }
        const float away = (fortification->getFishPos() - pos).length();
        if (away < radius || away <= fortification->getBattleRadius()) {
            lists.append(fortification->getArmy()->getSquadLists());
        }
    }
    const SLPersonManager* persons = SLPersonManager::getInstance();
    for (int32_t id : m_player->personIds) {
        SLPerson* other = persons != nullptr ? persons->getPerson(id) : nullptr;
        if (other == nullptr || other == this || !other->isInGame() || !other->army || other->isAtSea()) {
            continue;
        }
        const float distance = (other->getPos() - pos).length();
        // Another person joins when either radius covers the distance. Example: with a reach of 10
        // and another person's radius of 25 at distance 20, that person joins.
        if (distance <= static_cast<float>(other->getMaxArmyRadius()) || distance <= radius) {
            lists.append(other->army->getSquadLists());
        }
    }
    return true;
}
