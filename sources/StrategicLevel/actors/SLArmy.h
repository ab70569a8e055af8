// SLArmySquads and SLArmy: the squads one strategic military object holds
// (a person leading troops, a city's garrison, a fortification's garrison),
// kept in three lists (all, ground, plane), with its nation, its owner, its
// room (never more than 50 squads) and its daily upkeep; its save and the
// battle hand-over's form of it (SLArmySave.cpp); its strength, condition
// and battle bookkeeping; the retreat of its squads into nearby garrisons
// and its disbanding (SLArmyRetreat.cpp).
//
// An army owns the squads of its list 0. A bare SLArmySquads without an
// owner (a battle side) shares squads and owns none. Holders keep their
// army in an SLArmyHandle. Main thread only.
#pragma once

#include "StrategicLevel/actors/SLSquad.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "foundation/script/ScriptBound.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SLArmy;
class SLCity;
class SLFortification;
class SLPerson;

// The room limit every army obeys whatever its SquadsLimit says.
constexpr int32_t kArmyMaxSquads = 50;

class SLArmySquads {
public:
    enum ListKind : int32_t { kAll = 0, kGround = 1, kPlane = 2 };

    explicit SLArmySquads(SLArmy* owner);
    // An owner-less copy sharing the other's squads, list by list.
    explicit SLArmySquads(const SLArmySquads& other);
    SLArmySquads& operator=(const SLArmySquads&) = delete;
    ~SLArmySquads();

    SLArmy* getOwner() const { return m_owner; }
    const std::vector<SLSquad*>& getList(int32_t kind) const { return m_lists[kind]; }
    int32_t getCount() const { return static_cast<int32_t>(m_lists[kAll].size()); }
    int32_t getListCount(int32_t kind) const { return static_cast<int32_t>(m_lists[kind].size()); }
    int32_t getAliveCount(int32_t kind) const;
    bool contains(const SLSquad* squad) const;
    // No room check and no army pointer change; false for null or a squad
    // already listed.
    bool add(SLSquad* squad);
    // Unlists the squad (not deleted; it keeps its army pointer).
    void remove(const SLSquad* squad);
    void clear();
    void deleteAllSquads();
    // Appends the other's lists, no duplicate check, army pointers untouched.
    void append(const SLArmySquads& other);

    // Squads and, when asked, their cost.
    int32_t getCountAndCost(float* cost) const;
    float getLossesExperience() const;
    float getDestroyedHeavyValue() const;
    // Drops dead units, then deletes squads left without units.
    void removeDeadUnits();
    // The armies of the listed squads that have ground squads.
    int32_t collectOwnerArmies(std::vector<SLArmy*>* out) const;

    void store(bool binaryUnits, const Attr::AttributeHandle& armySquadsNode) const;
    void restore(const Attr::AttributeHandle& armySquadsNode, bool recreate);

private:
    SLArmy* m_owner;
    std::array<std::vector<SLSquad*>, 3> m_lists;
};

class SLArmy : public ScriptMgr::ScriptBound {
public:
    enum OwnerKind : int32_t { kOwnerPerson = 0, kOwnerCity = 1, kOwnerFortification = 2, kOwnerNone = 3 };

    SLArmy();
    ~SLArmy();
    SLArmy(const SLArmy&) = delete;
    SLArmy& operator=(const SLArmy&) = delete;

    // --- Nation and owner ---
    int32_t getPlayerId() const { return PlayerId; }
    // Also takes the nation's ArmySquadsLimit (at most 50) when the nation exists.
    void setPlayer(int32_t playerId);
    void setOwner(SLPerson* person);
    void setOwner(SLCity* city);
    void setOwner(SLFortification* fortification);
    int32_t getOwnerKind() const { return m_ownerKind; }
    SLPerson* getOwnerPerson() const { return m_ownerPerson; }
    SLCity* getOwnerCity() const { return m_ownerCity; }
    SLFortification* getOwnerFortification() const { return m_ownerFortification; }
    const std::string& getUniq() const { return SLUniq; }
    Vector3 getPosition() const;
    // The fortification whose artillery covers the army, or null.
    SLFortification* getFortification() const;

    // --- Squads ---
    SLArmySquads& getSquadLists() { return *m_squads; }
    const SLArmySquads& getSquadLists() const { return *m_squads; }
    const std::vector<SLSquad*>& getSquads() const { return m_squads->getList(SLArmySquads::kAll); }
    int32_t getCount() const { return m_squads->getCount(); }
    bool isEmpty() const { return m_squads->getCount() == 0; }
    bool hasGroundSquads() const { return m_squads->getListCount(SLArmySquads::kGround) > 0; }
    // count + n fits min(SquadsLimit, 50).
    bool canAddSquads(int32_t n) const;
    // min(SquadsLimit, 50) - count; negative above the limit.
    int32_t getRoom() const;
    bool addSquad(SLSquad* squad);
    // A full new squad of the type; null without room or for an unknown type.
    SLSquad* addNewSquad(const std::string& typeName);
    SLSquad* addNewSquadOfSLType(const std::string& slType, const std::string& nation);
    // "type|n other ..." (see the .cpp); false when a squad could not be made.
    bool addSquads(const std::string& text);
    bool removeRandomSquad();
    void removeAllSquads();
    // 0 none, 1 up to 15, 2 up to 30, 3 more.
    int32_t getSizeClass() const;
    // Heals and grows the squads, then sheds squads above SquadsLimit.
    void dailyUpdate();

    // --- Strength and condition ---
    // What a viewing nation believes: enemies see MisinformationFactor of it.
    int32_t getApparentCountAndCost(int32_t viewerId, float* cost) const;
    int32_t getUnitCount() const;
    int32_t countSquadsOfTableType(const std::string& tableType) const;
    void countSquadsBySLType(std::map<std::string, int32_t>& counts) const;
    float getAverageMoral() const;
    float getAverageExperience() const;
    void setMoral(float value, bool add);
    void addMoralPercent(float percent);
    int32_t collectAliveUnits(std::vector<SLSquadUnit*>& out) const;
    void shareExperience(float amount);
    void applyAmmoFactor(float factor);

    // --- Retreat and disbanding ---
    // Squads of this army go to the nearest own garrisons with room.
    void moveSquadsToNearbyCities(const std::vector<SLSquad*>& squads);
    void disbandRandomSquads(int32_t n);
    void disband();

    // --- Save and battle data ---
    void store(bool binaryUnits, const Attr::AttributeHandle& parent) const;
    // False, nothing changed, without "Army".
    bool restore(const Attr::AttributeHandle& parent, bool recreate);
    void bindState(const Attr::AttributeHandle& armyNode, bool loading);
    void storePlaneSupport(const std::string& kind, const Attr::AttributeHandle& kindNode) const;

    int32_t PlayerId = -1;
    int32_t ArtSupportBonus = 0;
    float MisinformationFactor = 1.0f;
    int32_t SquadsLimit = kArmyMaxSquads;

private:
    void storeState(const Attr::AttributeHandle& armyNode) const;

    std::unique_ptr<SLArmySquads> m_squads;
    std::string SLUniq;
    int32_t m_ownerKind = kOwnerNone;
    SLCity* m_ownerCity = nullptr;
    SLPerson* m_ownerPerson = nullptr;
    SLFortification* m_ownerFortification = nullptr;
};

// The holder's side of an army: persons, cities and fortifications keep
// one, empty until they make their army. Deleting it deletes the army and
// its squads.
class SLArmyHandle {
public:
    SLArmyHandle();
    ~SLArmyHandle();
    SLArmyHandle(const SLArmyHandle&) = delete;
    SLArmyHandle& operator=(const SLArmyHandle&) = delete;

    SLArmy* get() const { return m_army.get(); }
    SLArmy* operator->() const { return m_army.get(); }
    explicit operator bool() const { return m_army != nullptr; }
    // A new empty army of that owner (replacing any); the person's takes its nation.
    SLArmy* create(SLPerson* person, int32_t playerId);
    SLArmy* create(SLCity* city);
    SLArmy* create(SLFortification* fortification);
    void reset();

private:
    std::unique_ptr<SLArmy> m_army;
};
