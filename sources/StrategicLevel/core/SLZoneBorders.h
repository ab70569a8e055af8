// SLZoneBorders: the borders between the city zones of the strategic map,
// and which zones border each other. "StrategicBorders.dat" names one
// border mesh per child of its root; the stem of each name (before the
// first ".") says what the segment is, the digits 0, 1 and 2 being
// separators (zone names hold none of them):
//   A0B        A's side of the border between zones A and B
//   A1B        the single line drawn when A and B have one owner
//   C, C2...   a border of C that faces no other zone
// Zone keys are "IDS_" + the zone name, the cities' zone id texts.
//
// So far the tables and the neighbour questions the route finder asks; the
// segments' drawing comes with the map visuals. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SLCity;
class SLCityManager;

class SLZoneBorders : public QCC::Singleton<SLZoneBorders> {
public:
    static constexpr const char* kBordersFile = "StrategicBorders.dat";

    // One border mesh.
    struct Segment {
        std::string file;
        bool visible = false;
    };

    // Reads "StrategicBorders.dat" (logged when it is missing or no tree).
    SLZoneBorders(const Vector3& meshPosition, float scale);
    // Reads the named border list instead.
    SLZoneBorders(const Vector3& meshPosition, float scale, const std::string& borderFile);
    ~SLZoneBorders() override;

    // Enters the mesh file into its table by its stem; false for a stem
    // that fits no row (loaded, never shown).
    bool addSegment(const std::string& meshFile);
    // Every city named under the game parameters' "StrategicCitiesStartParams"
    // that the manager knows, by its zone key; then ready.
    void buildZoneIndex(const SLCityManager* cities, const Attr::AttributeHandle& gameParams);

    // Appends the cities whose zones border the city's zone (side segments
    // only), neighbour keys in order; nothing for a zone without sides.
    void getNeighbourCities(const SLCity* city, std::vector<SLCity*>& out) const;
    bool bordersPlayer(const SLCity* city, int32_t playerId) const;

    bool isReady() const { return m_ready; }
    const std::map<std::string, std::map<std::string, size_t>>& getSideSegments() const { return m_sides; }
    const std::map<std::string, std::map<std::string, size_t>>& getLoneSegments() const { return m_lone; }
    const std::map<std::string, std::map<std::string, size_t>>& getSharedSegments() const { return m_shared; }
    const std::vector<Segment>& getSegments() const { return m_segments; }
    const std::map<std::string, SLCity*>& getZoneIndex() const { return m_zoneIndex; }

    bool visible = true;
    // Set when ownership or relations change; the highlight refresh clears it.
    bool highlightDirty = false;

private:
    void readBorderList(const std::string& borderFile);

    bool m_ready = false;
    Vector3 m_meshPosition;
    float m_scale;
    std::vector<Segment> m_segments;
    std::map<std::string, std::map<std::string, size_t>> m_sides;
    std::map<std::string, std::map<std::string, size_t>> m_lone;
    std::map<std::string, std::map<std::string, size_t>> m_shared;
    std::map<std::string, SLCity*> m_zoneIndex;
};
