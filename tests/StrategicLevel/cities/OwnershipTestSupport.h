// Helpers of the ownership tests (captures, rebellions, epidemics,
// fortifications): fixed random draws, and infantry squad types for the
// city fixture's nations.
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/math/RandomTables.h"

#include <memory>
#include <string>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace cities_test {

// Fixes the next draws of the shared random float table for one test and
// puts the table and its cursor back afterwards.

class RandomDraws {
public:
    // The next frand() calls return the values in order, then `rest`.
    explicit RandomDraws(std::initializer_list<float> values, float rest = 0.999f, size_t restCount = 4096)
        : m_cursor(g_randomFloatCursor)
        , m_saved(g_randomFloatTable, g_randomFloatTable + kRandomTableSize)
    {
        g_randomFloatCursor = 0;
        int index = 1;
        for (float value : values) {
            g_randomFloatTable[index++] = value;
        }
        for (size_t i = 0; i < restCount && index < kRandomTableSize; ++i) {
            g_randomFloatTable[index++] = rest;
        }
    }
    ~RandomDraws()
    {
        std::copy(m_saved.begin(), m_saved.end(), g_randomFloatTable);
        g_randomFloatCursor = m_cursor;
    }
    RandomDraws(const RandomDraws&) = delete;
    RandomDraws& operator=(const RandomDraws&) = delete;

    // How many draws were taken since the table was set.
    static int taken() { return g_randomFloatCursor; }

private:
    uint16_t m_cursor;
    std::vector<float> m_saved;
};

// "Units" with a four-man infantry squad type "Infantry_" + nation of the
// class "soldier" for each nation, and the squad manager over them.
inline std::unique_ptr<SLSquadManager> makeInfantry(
    const Attr::AttributeHandle& gameParams, std::initializer_list<const char*> nations)
{
    const Attr::AttributeHandle units = Attr::createChild(gameParams, Attr::TYPE_OBJECT, "Units");
    for (const char* nation : nations) {
        const Attr::AttributeHandle type
            = Attr::createChild(units, Attr::TYPE_OBJECT, std::string("Infantry_") + nation);
        Attr::createChild(type, Attr::TYPE_STRING, "Nation")->setValueString(nation);
        Attr::createChild(type, Attr::TYPE_STRING, "SLType")->setValueString("soldier");
        Attr::createChild(type, Attr::TYPE_STRING, "TableType")->setValueString("infantry");
        Attr::createChild(type, Attr::TYPE_INTEGER, "SquadSize")->setValueString("4");
        Attr::createChild(type, Attr::TYPE_FLOAT, "Health")->setValueString("1.0");
        Attr::createChild(type, Attr::TYPE_FLOAT, "DCombatProbability")->setValueString("1.0");
    }
    auto squads = std::make_unique<SLSquadManager>(gameParams, "OptionsDifficulty_Easy");
    squads->loadSquadTypes();
    return squads;
}

// Full squads of the type added to the army (as many as fit).
inline void addSquads(SLArmy* army, const std::string& type, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        army->addNewSquad(type);
    }
}

} // namespace cities_test
