// SLWarAI and SLBuilderAI: the war and building parts of a nation's computer
// player. The war AI keeps the nation's war tasks (what its persons work
// for), names the persons free for a task, scores the nation's cities, tests
// the strength of two armies and plans an attack on a city; the rest of its
// planning comes with the computer player. Owned by the nation's SLPlayerAI;
// main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SLArmy;
class SLCity;
class SLPerson;
class SLPlayer;
class SLPlayerAI;
class SLWarAI;

// Task types of the war AI.
enum SLWarTaskType : int32_t {
    ttAttackCity = 0,
    ttAttackPerson = 1,
    ttDissentChange = 2,
    ttFort = 3,
    ttApplySkill = 4,
    ttForcesRedeployment = 5,
    ttReinforcement = 6,
    ttAgitation = 7,
    ttMinister = 8,
    ttInvalid = 9,
};

// The type's name as the map's debug hints show it; "ttInvalid" for any
// type out of range.
const char* taskTypeName(int32_t type);

class SLWarAITask {
public:
    SLWarAITask(int32_t type, std::string name, SLWarAI* ai)
        : type(type)
        , name(std::move(name))
        , ai(ai)
    {
    }
    int32_t type;
    std::string name;
    SLWarAI* ai;
};

class SLWarAI {
public:
    // Army strength ratio an attack needs (the nations have no strategies
    // of their own yet).
    static constexpr float kAttackStrengthRatio = 1.5f;

    explicit SLWarAI(SLPlayerAI* ai)
        : m_ai(ai)
    {
    }
    // Plans forces against a rebel city the nation held.
    void putDownRebellion(SLCity* city);
    // A foreign person stands in one of the nation's city zones (noted in
    // SLStandInCalls until the war AI plans its answer).
    void onForeignPersonInZone(SLPerson* person);
    // A computer-run attack: the person gathers squads, marches and attacks.
    void attackCity(SLPerson* person, SLCity* city);

    // --- Tasks ---
    // A new task the AI owns.
    SLWarAITask* createTask(int32_t type, const std::string& name);
    // Null for a type out of range or no such task.
    SLWarAITask* findTask(int32_t type, const std::string& name) const;
    // Deletes the task; a pointer the AI does not hold is left alone.
    void removeTask(const SLWarAITask* task);
    bool hasTask(const SLWarAITask* task) const;
    size_t getTaskCount() const { return m_tasks.size(); }

    // The nation's persons with an army free for the task type: not at sea,
    // not immovable, quest-locked or quest persons; in the nation's order.
    std::vector<SLPerson*> getCandidates(int32_t taskType) const;
    // Every city of the nation with its score, lowest first: the squads its
    // garrison holds (ties by the nation's order).
    std::vector<std::pair<SLCity*, int32_t>> getCityScores() const;
    // Own strength / enemy strength reaches the ratio; false without own
    // strength. Flag 1 counts the squads that live only.
    static bool isStrongEnough(const SLArmy* own, const SLArmy* enemy, int32_t flag);

    SLPlayerAI* getPlayerAI() const { return m_ai; }
    SLPlayer* getPlayer() const;

private:
    SLPlayerAI* m_ai;
    std::vector<std::unique_ptr<SLWarAITask>> m_tasks;
};

class SLBuilderAI {
public:
    explicit SLBuilderAI(SLPlayerAI* ai)
        : m_ai(ai)
    {
    }
    // Chooses and queues buildings in the city.
    void constructBuildings(SLCity* city);
    SLPlayerAI* getPlayerAI() const { return m_ai; }

private:
    SLPlayerAI* m_ai;
};

// Squads a nation's commanders may move between armies.
namespace SLForcesProvider {
// The squads that may leave the army: all but one of a garrison or a
// fortification (one stays on guard), all of a person's.
int32_t getSpareSquads(const SLArmy* army);
// Up to half of the person's squads go to the target army, at most `most`
// when not negative and at most its room. The number moved.
int32_t giveSquads(SLPerson* person, SLArmy* target, int32_t most);
// The source's spare squads go to the person's army, at most `most` when
// not negative and at most its room. The number moved.
int32_t takeSquads(SLPerson* person, int32_t most, SLArmy* source);
} // namespace SLForcesProvider

// The 3D distance between the point and the person is below the limit.
bool isInRange(const Vector3& point, const SLPerson* person, float limit);
