// The map objects of ".\Data\StrategicMap\StrategicCities.xml": the "Object"
// elements under "All", each a kind (0 a city figure, 2 a fortification
// figure), a name, a model file and its placement. Objects are tied to cities
// by the segments of their names: runs of "_" cut a name into segments, the
// last one keeping whatever "_" follow. Bad text gives no objects and one log
// line naming the file. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SLCityMapObject {
    // -1 without "ObjectType" or with both of its attributes empty.
    int32_t kind = -1;
    std::string name;
    std::string modelFile;
    Vector3 translate;
    Vector3 scale { 1.0f, 1.0f, 1.0f };
    Vector3 rotate;
};

// The name cut into at most maxBoundaries + 1 segments: each run of "_"
// ends a segment; one at the very start gives none but counts as a boundary;
// one at the very end gives no empty segment; after maxBoundaries boundaries
// the rest is one segment.
std::vector<std::string_view> splitObjectName(std::string_view name, int maxBoundaries);
// The name has exactly position + 1 segments and segment `position` is the key.
bool objectNameMatches(std::string_view name, int position, std::string_view key);

class SLCityMapObjects {
public:
    enum Kind : int32_t { kCity = 0, kFortification = 2 };

    // From the file (through the game's file system); false, logged, when it
    // is missing, does not parse or has no "All".
    bool load(const std::string& fileName);
    // The same from text held in memory; `source` names it in the log.
    bool parse(const char* text, size_t length, const std::string& source);

    // The first object in file order of the kind whose name matches the key
    // at the position; null when none.
    const SLCityMapObject* find(int32_t kind, int position, std::string_view key) const;
    const SLCityMapObject* findCity(std::string_view cityId) const { return find(kCity, 1, cityId); }
    // How many city objects match the id (more than one: only the first counts).
    size_t countCities(std::string_view cityId) const;
    // The fortification of the zone key ("ZoneId" without its first four
    // characters).
    const SLCityMapObject* findFortification(std::string_view zoneKey) const
    {
        return find(kFortification, 3, zoneKey);
    }

    const std::vector<SLCityMapObject>& objects() const { return m_objects; }
    bool loaded() const { return m_loaded; }

private:
    std::vector<SLCityMapObject> m_objects;
    bool m_loaded = false;
};
