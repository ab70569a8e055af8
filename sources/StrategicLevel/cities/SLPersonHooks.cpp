/*
 * Gives the cities and nations a person's professions, name, script table and removal through the
 * one set of function pointers that the persons fill in. Each wrapper falls back when the hook or
 * the person is missing.
 */
#include "StrategicLevel/cities/SLPersonHooks.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "foundation/cvars/CVarCatalogue.h"

#include <algorithm>

SLPersonHooks& SLPersonHooks::get()
{
    // One static instance, made on first use and shared by every caller.
    static SLPersonHooks hooks;
    return hooks;
}

int32_t personProfessionLevel(const SLPerson* person, const std::string& profession)
{
    const SLPersonHooks& hooks = SLPersonHooks::get();
    return person != nullptr && hooks.professionLevel != nullptr ? hooks.professionLevel(person, profession)
                                                                 : -1;
}

int32_t personProfessionLevelsSum(const SLPerson* person)
{
    const SLPersonHooks& hooks = SLPersonHooks::get();
    if (person == nullptr || hooks.professions == nullptr) {
        return 0;
    }
    std::vector<std::string> professions;
    hooks.professions(person, professions);
    int32_t sum = 0;
    for (const std::string& profession : professions) {
        // A level of -1 (profession missing) counts as 0, so it never lowers the sum.
        sum += std::max(personProfessionLevel(person, profession), 0);
    }
    return sum;
}

bool isPersonInGame(const SLPerson* person)
{
    const SLPersonHooks& hooks = SLPersonHooks::get();
    // Without the hook, any non-null person counts as in the game.
    return person != nullptr && (hooks.isInGame == nullptr || hooks.isInGame(person));
}

WString personFullName(const SLPerson* person)
{
    const SLPersonHooks& hooks = SLPersonHooks::get();
    return person != nullptr && hooks.fullName != nullptr ? hooks.fullName(person) : WString();
}

LuaPlus::LuaObject personScriptObject(SLPerson* person)
{
    const SLPersonHooks& hooks = SLPersonHooks::get();
    return person != nullptr && hooks.scriptObject != nullptr ? hooks.scriptObject(person)
                                                              : LuaPlus::LuaObject();
}

void stopPerson(SLPerson* person)
{
    if (person == nullptr) {
        return;
    }
    person->getActionQueue()->clear(false, false);
    person->stop();
}

void teleportPersonToCity(SLPerson* person, const SLCity* city)
{
    if (person == nullptr || city == nullptr) {
        return;
    }
    stopPerson(person);
    person->setPos(city->getPos());
}

void removePersonFromGame(SLPerson* person, bool dead)
{
    const SLPersonHooks& hooks = SLPersonHooks::get();
    if (person == nullptr) {
        return;
    }
    // The hook replaces the fallback entirely; without it the person is only stopped, dead or not.
    if (hooks.removeFromGame != nullptr) {
        hooks.removeFromGame(person, dead);
        return;
    }
    stopPerson(person);
}

float personCaptureChance(const SLPerson* person)
{
    const int32_t most = cv_ai_slPersonMaxLevel != nullptr ? cv_ai_slPersonMaxLevel->intValue() : 0;
    if (most <= 0) {
        return 0.5f;
    }
    // With "ai_slPersonMaxLevel" 100 and levels summing to 10, the chance is 2 x 10 / 100 + 0.5 =
    // 0.7; a sum of 50 gives 1.5.
    return 2.0f * static_cast<float>(personProfessionLevelsSum(person)) / static_cast<float>(most) + 0.5f;
}
