// The zone numbers and zone keys the map's generator gives the campaign's
// cities (a city's row is its zone number, its zone key "IDS_" + its id),
// put into the rows of "StrategicCitiesStartParams" of a game parameters
// tree, for tests and benchmarks on the map of Europe.
#pragma once

#include "foundation/attr/AttributeTree.h"

#include <cstdint>
#include <string>

namespace testing_support {

inline void giveCitiesTheirZones(const Attr::AttributeHandle& gameParams)
{
    const Attr::AttributeHandle table = Attr::getChild(gameParams, "StrategicCitiesStartParams");
    int32_t row = 0;
    for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it, ++row) {
        Attr::getOrCreateChild(it->second, "ZoneColour", Attr::TYPE_INTEGER)
            ->setValueString(std::to_string(row));
        Attr::getOrCreateChild(it->second, "ZoneId", Attr::TYPE_STRING)
            ->setValueString("IDS_" + it->second->name);
    }
}

} // namespace testing_support
