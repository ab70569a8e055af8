// SLPersonManager and SLPerson: the commanders and statesmen of the
// campaign. A stand-in so far: it holds persons by id with their player and
// notes the daily death check and the per-step update (SLStandInCalls); the
// persons' lives, armies and movement come with the strategic actors.
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "foundation/Singleton.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class SLPerson {
public:
    SLPerson(int32_t id, int32_t playerId)
        : m_id(id)
        , m_playerId(playerId)
    {
    }
    int32_t getId() const { return m_id; }
    // -1 for a person no player holds.
    int32_t getPlayerId() const { return m_playerId; }
    // The person's day, inside its nation's daily update (noted in SLStandInCalls).
    void dailyUpdate(int32_t dayCount);

    // The army, made when the person first needs one (null until then).
    SLArmy* getArmy() const { return army.get(); }
    SLArmy* createArmy() { return army.create(this, m_playerId); }
    // Where the person stands and the index of the city whose zone holds it (-1 none).
    const Vector3& getPos() const { return pos; }
    int32_t getZoneCityIndex() const { return zoneCityIndex; }
    SLArmyHandle army;
    Vector3 pos;
    int32_t zoneCityIndex = -1;

private:
    int32_t m_id;
    int32_t m_playerId;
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
    // Per step.
    void update();

private:
    std::vector<std::unique_ptr<SLPerson>> m_persons;
};
