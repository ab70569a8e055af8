// SLFortification: a city's fortification on the strategic map, placed by
// the map data near its city. It has its own figure, garrison army and
// artillery; a "General" of the owning nation builds it in 35 - 2 x level
// days, and once built it gathers artillery strikes day by day up to
// "ai_slFortStrikeMax". In a battle there it adds the city's garrison and
// the armies of the owner's persons within reach. The fortification's
// nation is its city's owner; it lives as long as its city. Its save is the
// child "SLFortification" of the city's node.
//
// Live fortifications are listed so the map's pick finds them. Main thread
// only.
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/visuals/SLUnitRadius.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SLCity;
class SLCityFish;
class SLPerson;
class SLSquad;
struct SLCityMapObject;

enum : uint32_t {
    SLFORT_HILITE = 0x2,
    SLFORT_SELECTED = 0x4, // always highlighted
};

class SLFortification {
public:
    // A fortification of a small map (tests and tools): a figure at the
    // point, not built, shown.
    explicit SLFortification(SLCity* city = nullptr, const Vector3& figurePos = Vector3());
    // From the city and its map object; built and shown when the city's
    // row says "Fortification" true, else hidden.
    SLFortification(SLCity* city, const SLCityMapObject& mapObject);
    ~SLFortification();
    SLFortification(const SLFortification&) = delete;
    SLFortification& operator=(const SLFortification&) = delete;

    SLCity* getCity() const { return m_city; }
    const Vector3& getFishPos() const { return m_figurePos; }
    SLCityFish* getFish() const { return m_fish.get(); }
    bool hasFlag(uint32_t flag) const { return (flags & flag) != 0; }
    void setFlag(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    SLUnitRadiusSet& getRadiusSet() { return m_radiusSet; }
    SLArmy* getArmy() const { return army.get(); }
    bool isBuilt() const { return BuildingTimer == 0; }
    bool isVisible() const { return figureShown; }

    // --- The day and the building ---
    // A "General" starts building: 35 - 2 x its level days (a level of 18
    // or more still takes one day); anyone else changes nothing.
    void startBuilding(SLPerson* person);
    // Construction, then the artillery's growth.
    void dailyUpdate();
    void completeBuilding();
    // Figure and info panel together.
    void setVisible(bool on);
    float getBattleRadius() const { return m_battleRadius; }
    // Flag 0x4 keeps it lit; moves the figure between the render groups.
    void setHilite(bool on);
    // The defenders' squads: the city's garrison, then the armies of the
    // owner's persons within reach. True.
    bool addBattleArmies(std::vector<SLSquad*>& squads) const;
    // "IDS_Battle_FortName" with the city's display name.
    WString getNameW() const;

    // --- Save (under the city's node) ---
    void store(const Attr::AttributeHandle& cityNode) const;
    // False, nothing changed, without a child "SLFortification".
    bool restore(const Attr::AttributeHandle& cityNode);

    // Every live fortification, oldest first.
    static const std::vector<SLFortification*>& getAll();

    uint32_t flags = 0;
    bool temporary = false;
    bool hilite = false;
    bool figureShown = true;
    float figureRadius = 100.0f;
    SLArmyHandle army;
    int32_t BuilderId = -1;
    // Days of construction left: 0 built, -1 not being built.
    int32_t BuildingTimer = -1;
    int32_t BuildingTimeMax = -1;
    float ArtStrikesCount = 0.0f;
    // The picture of the fortification panel ("sl_fort_" + number).
    int32_t PictNum = 1;
    bool IsGuardModeOn = true;

private:
    void init();
    void postCompletionMessages(const SLPerson* builder) const;
    void abandonBuilding();

    SLCity* m_city;
    Vector3 m_figurePos;
    std::unique_ptr<SLCityFish> m_fish;
    SLUnitRadiusSet m_radiusSet;
    float m_battleRadius = 0.0f;
};

// The first shown fortification whose figure lies within its pick radius of
// the point, or null.
SLFortification* getFortAtPoint(const Vector3& point);
