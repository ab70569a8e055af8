// SLPersonManager and SLPerson: the commanders and statesmen of the
// campaign. A stand-in so far: it holds persons by id with their player,
// moves them once per step and notes the daily death check (SLStandInCalls);
// a person walks the map (SLMovableGameObject), carries skill influences and
// timers (SLGameObject), and keeps its orders in its action queue. Its
// lives, armies and the orders themselves come with the strategic actors:
// until then the order helpers are noted and queue nothing, and the army is
// only what the map controls ask of it (setArmyPresence).
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLDailyProcessesQueue.h"
#include "StrategicLevel/objects/SLGameObject.h"
#include "StrategicLevel/objects/SLMovableGameObject.h"
#include "commands/queue/ObjectCmdQueue.h"
#include "foundation/Singleton.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SLCity;
class SLFortification;

// Bits of a person's flag word.
enum : uint32_t {
    SLPERSON_FORT_MODE = 0x1, // building or holding a fortification
    SLPERSON_NO_HILITE = 0x2, // figure highlighting off
    SLPERSON_CROSS_FOREIGN = 0x100, // the planned path may cross foreign territory
    SLPERSON_NOT_MOVABLE = 0x200, // the person may not be moved
    SLPERSON_NO_HILITE_2 = 0x2000, // figure highlighting off
};

class SLPerson : public SLMovableGameObject, public SLGameObject {
public:
    SLPerson(int32_t id, int32_t playerId);
    ~SLPerson() override;

    int32_t getId() const { return m_id; }
    // -1 for a person no player holds.
    int32_t getPlayerId() const { return m_playerId; }
    // The person's day, inside its nation's daily update (noted in SLStandInCalls).
    void dailyUpdate(int32_t dayCount);

    // The figure, made on first request.
    SLMovableFish* getFish() override;
    SLMovableFish* getFishRenderObject() override { return getFish(); }
    // The person's timer of that name in its daily processes (person timers
    // carry no author: any author matches), or null.
    SLTimerCmd* findTimer(const std::string& name, int32_t authorId) override;
    // Takes ownership: a timer or agent joins the person's daily processes.
    void addDailyProcess(AbstractCommand* process) { m_dailyQueue->addProcess(process); }

    ObjectCmdQueue<SLPerson>* getActionQueue() const { return m_actionQueue.get(); }

    uint32_t getFlags() const { return m_flags; }
    bool hasFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    void setFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

    // The army, made when the person first needs one (null until then).
    SLArmy* getArmy() const { return army.get(); }
    SLArmy* createArmy() { return army.create(this, m_playerId); }
    SLArmyHandle army;

    // --- The army, as far as the map controls ask ---
    bool hasArmy() const { return m_hasArmy; }
    // An army with squads not of the class "plane".
    bool hasLandSquads() const { return m_hasArmy && m_hasLandSquads; }
    bool hasSquads() const { return m_hasArmy && m_squadCount > 0; }
    // The largest army radius; 0 without army.
    float getMaxArmyRadius() const { return m_hasArmy ? m_armyRadius : 0.0f; }
    void setArmyPresence(bool hasArmy, int32_t squadCount, bool hasLandSquads, float radius);

    // At sea with a sea transfer (then it takes no orders).
    bool isAtSea() const { return m_atSea; }
    void setAtSea(bool on) { m_atSea = on; }
    // Forgets the sea transfer's route and its display.
    void resetSeaTransfer() { }

    // --- Order helpers: true when something was queued ---
    bool addAttackPersonAction(SLPerson* target);
    bool addAttackCityAction(SLCity* city);
    bool addAttackFortAction(SLFortification* fortification);
    bool addForcesExchangeActions(
        SLPerson* other, SLCity* city, SLFortification* fortification, float radius);
    bool findRouteToCity(SLCity* city);
    bool moveToCityBySea(SLCity* port);
    // False for a point off the map.
    bool canMoveTo(const Vector3& point) const;
    // Without SLPERSON_CROSS_FOREIGN: neutral territories closed, enemy ones
    // open at an extra cost; true then (the caller resets the passability
    // after its search). With it nothing changes: false.
    bool setAccessibleTerritories();

    // The render groups of the figure, highlighted and plain.
    std::string hiliteRenderGroup = "Hilite";
    std::string normalRenderGroup = "Normal";

private:
    int32_t m_id;
    int32_t m_playerId;
    uint32_t m_flags = 0;
    bool m_hasArmy = false;
    bool m_hasLandSquads = false;
    int32_t m_squadCount = 0;
    float m_armyRadius = 0.0f;
    bool m_atSea = false;
    std::unique_ptr<ObjectCmdQueue<SLPerson>> m_actionQueue;
    std::unique_ptr<SLDailyProcessesQueue<SLPerson, AbstractCommand>> m_dailyQueue;
};

class SLPersonManager : public QCC::Singleton<SLPersonManager> {
public:
    SLPersonManager();
    ~SLPersonManager() override;

    // A new person of the player (-1: none); its id is its index.
    SLPerson* addPerson(int32_t playerId);
    // Null for an unknown id.
    SLPerson* getPerson(int32_t id) const;
    // The ids of the player's persons (all with -1), in id order, appended
    // to the list; their number.
    int32_t getPersons(std::vector<int32_t>& out, int32_t playerId) const;

    // Daily: persons whose death date has come die.
    void checkDeaths();
    // Per step: each person's orders, then its movement.
    void update();
    const std::vector<std::unique_ptr<SLPerson>>& getAll() const { return m_persons; }

private:
    std::vector<std::unique_ptr<SLPerson>> m_persons;
};
