// SLSquadParams, SLSquadUnit and SLSquad: a squad type read from the "Units"
// table, one small record per soldier, gun or machine, and the squad that
// holds them. The strategic layer simulates no men: a unit is five floats
// that carry losses, healing and experience from battle to battle.
//
// Types belong to the squad manager and must outlive every squad (a squad
// keeps a plain pointer to its type); squads belong to their army. Squads
// are made only by the squad manager, which hands out their running ids.
// Main thread only.
#pragma once

#include "foundation/FlagObject.h"
#include "foundation/attr/Attribute.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SLArmy;

class SLSquadParams {
public:
    // Reads the type from its node under "Units" (missing keys take the defaults).
    explicit SLSquadParams(const Attr::AttributeHandle& node);

    // The five saved costs in the given direction; after loading the squad
    // totals are made again.
    void bindCosts(bool loading, const Attr::AttributeHandle& node);
    // "" when the table names none.
    std::string getNeededTechnology() const;
    std::string getNeededBuilding() const;
    // The table's "ExperienceCost", 0 when missing.
    int32_t getExperienceCost() const;
    // The table's "Type", "" when missing.
    std::string getTableTypeAttribute() const;
    const Attr::AttributeHandle& getNode() const { return m_node; }
    const std::string& getName() const { return name; }
    bool isPlane() const { return TableType == "plane"; }
    // Daily heal step (full health / ProductionTime); 0 when the type cannot
    // heal (a production time of 0 or less, logged once per type).
    float getDailyStep() const;

    std::string name;
    std::string BaseName;
    std::string SLType;
    std::string TableType;
    WString DisplayName;
    WString Description;
    std::string IconName;
    std::string Nation;
    int32_t ProductionTime = 0;
    int32_t SquadSize = -1;
    int32_t ScienceCost = 0;
    int32_t SquadScienceCost = 0;
    int32_t IndustryCost = 0;
    int32_t SquadIndustryCost = 0;
    int32_t PopulationCost = 0;
    int32_t SquadPopulationCost = 0;
    float CostFactor = 1.0f;
    float Health = 0.0f;
    int32_t DeltaDissent = 0;
    bool DisabledForAI = false;
    float DCombatProbability = 0.0f;
    int32_t TechStage = 0;

private:
    void computeSquadTotals();

    Attr::AttributeHandle m_node;
    mutable bool m_badTimeLogged = false;
};

struct SLSquadUnit {
    // A new unit of the type ("Health", 1.0 when missing; "Experience").
    explicit SLSquadUnit(const SLSquadParams& type);
    SLSquadUnit() = default;

    // Writes or reads the unit as the child `childName` of the parent: a
    // 19-byte blob when binary is allowed, else an object of four floats.
    // Loading finds either form. False only when loading and the child is missing.
    static bool bind(SLSquadUnit& unit, const Attr::AttributeHandle& parent, bool loading,
        const std::string& childName, bool binaryAllowed);

    float Health = 1.0f;
    float Experience = 0.0f;
    float Moral = 1.0f;
    // Only scripts scale it; nothing sets it, so a full share is where it starts.
    float Ammo = 1.0f;
    float Stamina = 0.0f;

    bool isAlive() const { return Health >= 0.001f; }
};

// The squad's flag bits.
enum : uint8_t {
    SLSQUAD_TACTIC = 0x01,
};

class SLSquad : public QCC::FlagObject<uint8_t> {
public:
    ~SLSquad() override;
    SLSquad(const SLSquad&) = delete;
    SLSquad& operator=(const SLSquad&) = delete;

    int32_t getId() const { return m_id; }
    SLArmy* getArmy() const { return m_army; }
    void setArmy(SLArmy* army) { m_army = army; }
    const SLSquadParams* getParams() const { return m_params; }
    const std::vector<std::unique_ptr<SLSquadUnit>>& getUnits() const { return m_units; }
    int32_t getUnitsCount() const { return static_cast<int32_t>(m_units.size()); }

    void clearUnits();
    // Null when the squad already has SquadSize units or more.
    SLSquadUnit* addUnit();
    // SquadSize new units (none for a size of 0 or less).
    void fillUnits();
    // No living unit (true without units).
    bool isDead() const;
    int32_t countDeadUnits() const;
    // Drops the dead units, keeping the order of the rest; how many went.
    int32_t removeDeadUnits();
    void kill();
    // Means over the units; 0 for a squad without units.
    float getAverageMoral() const;
    float getAverageExperience() const;
    // Summed health over SquadSize (0 for a size of 0 or less).
    float getHealthRatio() const;
    void setMoral(float value, bool add);
    void addMoralPercent(float percent);
    void applyAmmoFactor(float factor);
    // Heals the units and grows towards SquadSize, once a game day.
    void dailyUpdate();

    void bindId(bool loading, const Attr::AttributeHandle& node);
    // Writes the squad node's keys into `node` (units as blobs or objects).
    void store(bool binaryUnits, const Attr::AttributeHandle& node);
    // Rebuilds the units from the node (recreate) or updates the existing
    // ones in place. Always true.
    bool restore(const Attr::AttributeHandle& node, bool recreate);

    // Set by the battle hand-over on squads it adds for one battle.
    int32_t battleTemporary = 0;
    float reinforcementProgress = 0.0f;

private:
    friend class SLSquadManager;
    SLSquad(int32_t id, const SLSquadParams* params);

    int32_t m_id;
    SLArmy* m_army = nullptr;
    const SLSquadParams* m_params;
    std::vector<std::unique_ptr<SLSquadUnit>> m_units;
};

// Helpers of the squad and army saves: a NetDataChunk as the binary
// attribute `name` of the parent (replacing one of that name) and back, and
// the indices of numbered children.
namespace SLSaveNodes {
// The indices i below `count` of the children named prefix + i (decimal, no
// leading zeros), ascending: what a walk over i = 0 .. count - 1 would find,
// without walking a huge count from bad data.
std::vector<int32_t> indexedChildren(
    const Attr::AttributeHandle& node, std::string_view prefix, int32_t count);

// A new child of the type under the name, replacing any child of that name.
Attr::AttributeHandle freshChild(const Attr::AttributeHandle& parent, const std::string& name, int typeCode);
void setInteger(const Attr::AttributeHandle& parent, const std::string& name, int32_t value);
void setFloat(const Attr::AttributeHandle& parent, const std::string& name, float value);
void setString(const Attr::AttributeHandle& parent, const std::string& name, const std::string& value);
// The child's value; the default (or "" / false) when it is missing or of
// another kind. A float read as an integer is truncated.
std::string getString(const Attr::AttributeHandle& node, const char* key);
int32_t getInteger(const Attr::AttributeHandle& node, const char* key, int32_t defaultValue);
float getFloat(const Attr::AttributeHandle& node, const char* key, float defaultValue);
bool getBoolean(const Attr::AttributeHandle& node, const char* key);

class Writer {
public:
    Writer();
    void put(const void* bytes, uint32_t count);
    void store(const Attr::AttributeHandle& parent, const std::string& name) const;

private:
    std::vector<uint8_t> m_payload;
};

// The payload of the binary child, read under the chunk rules: a child
// whose length runs past its bytes is refused (false, with a log line
// naming `owner`); fields beyond the stored length read as 0.
class Reader {
public:
    bool load(const Attr::AttributeHandle& child, const char* owner);
    // Copies the next field; fields ending beyond the 10000-byte payload are not read.
    void get(void* destination, uint32_t count);

private:
    std::vector<uint8_t> m_payload;
    uint32_t m_position = 0;
};
} // namespace SLSaveNodes
