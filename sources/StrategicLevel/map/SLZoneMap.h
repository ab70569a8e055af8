// SLZoneMap: which city's zone each point of the strategic map lies in, as a
// byte grid of zone numbers over the map (row 0 at z = 0, rows running
// toward negative z) and a table from zone numbers to city ids; and the
// history of every zone (battles, captures, rebellions, annexations) for the
// zone hint and the save game.
//
// The grid comes from the file named by "ai_slZoneMap", or is built from the
// blue channel of the TGA named by "ai_slZoneMapTex" and then written to the
// "ai_slZoneMap" file (in the writable layer). The scale from map units to
// cells is worked out from the strategic map's extent the first time it is
// needed and again after each map load. Main thread only.
#pragma once

#include "StrategicLevel/map/BaseMap2d.h"
#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "platform/CodePage.h"
#include "platform/SystemTime.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SLCityManager;

struct SLZoneHistoryRecord {
    enum Type : int32_t { RebelToNeutral = 0, Battle = 1, Capture = 2, RebelCapture = 3, Annexation = 4 };
    SYSTEMTIME date {};
    int32_t type = 0;
    int32_t winnerPlayerId = 0;
    int32_t loserPlayerId = 0;
};

class SLZoneMap : public BaseMap2d<unsigned char>, public QCC::Singleton<SLZoneMap> {
public:
    static constexpr int32_t kZoneCount = 256;

    // Builds the grid and, from the "ZoneColour" of each child of the game
    // parameters' "StrategicCitiesStartParams", the zone table. Without a
    // city manager the table stays empty (every zone answers -1), logged.
    SLZoneMap(const SLCityManager* cities, const Attr::AttributeHandle& gameParams);
    ~SLZoneMap() override;

    // The grid from the image's blue channel; false when it does not load.
    bool buildFromTexture(const std::string& imagePath);

    // City id of the zone at a map position; -1 outside every zone or the grid.
    int32_t getCityId(const Vector3& position);
    // That city's name; empty when there is none.
    std::string getCityName(const Vector3& position);
    // Grid cell of a map position (truncated toward zero); false, with the
    // cell at (-1, -1), while the strategic map has no extent.
    bool convertStrategMapToZoneMap(const Vector3& position, int32_t& x, int32_t& y);
    // Forgets the scale: the next conversion takes the current map's extent.
    void resetScale() { m_scaleReady = false; }

    // Appends to the key's history; an empty key is ignored.
    void addZoneHistoryRecord(const std::string& zoneKey, const SLZoneHistoryRecord& record);
    // Null when the key has no history.
    const std::vector<SLZoneHistoryRecord>* getZoneHistory(const std::string& zoneKey) const;
    // The history's lines of the zone hint.
    void appendZoneHistoryHint(const std::string& zoneKey, WString& text) const;
    // The node "SLZoneMap" under the parent (nothing for a null parent).
    void storeHistory(const Attr::AttributeHandle& parent) const;
    // False, the history unchanged, without a child "SLZoneMap".
    bool restoreHistory(const Attr::AttributeHandle& parent);

    int32_t getZoneCity(int32_t zone) const;
    const std::string& getFilePath() const { return m_filePath; }

private:
    std::array<int32_t, kZoneCount> m_zoneTable;
    std::string m_filePath;
    std::map<std::string, std::vector<SLZoneHistoryRecord>> m_history;
    const SLCityManager* m_cities;
    Attr::AttributeHandle m_gameParams;
    bool m_scaleReady = false;
    float m_xScale = 0.0f;
    float m_zScale = 0.0f;
};

// The "ZoneId" text of the city whose zone holds the last picked map point.
std::string getPickedZoneId();
// The "TacticMap" text of a city; empty for an empty name or none given.
std::string getCityTacticMapName(const std::string& cityName);
