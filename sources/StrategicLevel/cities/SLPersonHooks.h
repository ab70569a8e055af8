// What the cities and nations ask of a person beyond the person's present
// interface: its professions and their levels, whether it is in the game,
// its name, political type and script table, whether a city lies in a
// profession's radius, its orders' targets, and the changes a nation makes
// to it (new nation, out of the game, the end of its fortification task).
// The persons fill these in (SLPersonHooks::get()); without them a person
// has no profession and no political type, is in the game, has an empty
// name, may go anywhere, and leaving the game only stops it. Main thread
// only.
#pragma once

#include "platform/CodePage.h"
#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <string>
#include <vector>

class AbstractCommand;
class SLCity;
class SLPerson;
class SLPlayer;

struct SLPersonHooks {
    // The level of the profession; -1 without it.
    int32_t (*professionLevel)(const SLPerson* person, const std::string& profession) = nullptr;
    // The person's professions in their order.
    void (*professions)(const SLPerson* person, std::vector<std::string>& out) = nullptr;
    bool (*isInGame)(const SLPerson* person) = nullptr;
    WString (*fullName)(const SLPerson* person) = nullptr;
    bool (*isCityInRadius)(const SLPerson* person, const SLCity* city, const std::string& profession)
        = nullptr;
    // The person's table for scripts (nil without one).
    LuaPlus::LuaObject (*scriptObject)(SLPerson* person) = nullptr;
    // The fortification is built: the person's war-AI task of kind 3 ends.
    void (*endFortificationTask)(SLPerson* person) = nullptr;
    // The political type 1 .. 7; -1 none.
    int32_t (*politicalType)(const SLPerson* person) = nullptr;
    bool (*canEnterForeignTerritory)(const SLPerson* person) = nullptr;
    // Not a dissident of the nation, a hiring cost, no other "OnlyForNation".
    bool (*checkNationRestriction)(const SLPlayer* nation, const SLPerson* person) = nullptr;
    // The person serves the nation from now on (-1: none).
    void (*setPlayer)(SLPerson* person, int32_t playerId) = nullptr;
    // Out of the game (and dead when said).
    void (*removeFromGame)(SLPerson* person, bool dead) = nullptr;
    // The target of an attack order: a city, or a person's id (-1 unknown).
    SLCity* (*attackedCity)(const AbstractCommand* order) = nullptr;
    int32_t (*attackedPersonId)(const AbstractCommand* order) = nullptr;

    static SLPersonHooks& get();
    // Every hook back to none (tests).
    static void reset() { get() = SLPersonHooks(); }
};

// The hooks with their fallbacks.
int32_t personProfessionLevel(const SLPerson* person, const std::string& profession);
// The sum of the levels of the person's professions (0 without any).
int32_t personProfessionLevelsSum(const SLPerson* person);
bool isPersonInGame(const SLPerson* person);
WString personFullName(const SLPerson* person);
LuaPlus::LuaObject personScriptObject(SLPerson* person);
// The chance to be captured where a city falls: 2 x the levels /
// "ai_slPersonMaxLevel" + 0.5; with a maximum of 0 or less the levels count
// nothing (the division would be undefined).
float personCaptureChance(const SLPerson* person);
// The person's orders end and it stands.
void stopPerson(SLPerson* person);
// At once into the city (stopped there).
void teleportPersonToCity(SLPerson* person, const SLCity* city);
void removePersonFromGame(SLPerson* person, bool dead);
