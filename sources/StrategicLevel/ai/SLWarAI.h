// SLWarAI and SLBuilderAI: the war and building parts of a nation's computer
// player. The war AI keeps the nation's war tasks (what its persons work
// for, one list per type, saved with the nation), names the persons free for
// a task, ranks the nation's cities by threat, weighs forces in unit cost and
// plans an attack on a city; the rest of its planning comes with the
// computer player. Owned by the nation's SLPlayerAI;
// main thread only.
#pragma once

#include "foundation/attr/Attribute.h"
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

// A job the war AI gave one of its persons; unique by type and name.
class SLWarAITask {
public:
    SLWarAITask(int32_t type, std::string name, SLWarAI* ai, int32_t priority = -1, int32_t day = 0)
        : type(type)
        , name(std::move(name))
        , ai(ai)
        , priority(priority)
        , day(day)
    {
    }
    int32_t type;
    std::string name;
    SLWarAI* ai;
    int32_t priority;
    // The strategic day counter when the task was made.
    int32_t day;
};

class SLWarAI {
public:
    // The fixed priority of each task type; a person busy with a task is
    // only taken for a type of higher priority.
    static int32_t taskPriority(int32_t type);
    // "ttAttackCity" ... "ttMinister"; "ttInvalid" for anything else.
    static const char* taskTypeName(int32_t type);

    explicit SLWarAI(SLPlayerAI* ai);
    // A computer nation sends its nearest free general against a rebel
    // city it held, unless one is on the way.
    void putDownRebellion(SLCity* city);
    // The free general with ground squads and the shortest path to the
    // position; the main person only when no other qualifies (never with
    // skipMainPerson).
    SLPerson* findNearestGeneral(const Vector3& position, bool skipMainPerson) const;
    // A foreign person stands in one of the nation's city zones (noted in
    // SLStandInCalls until the war AI plans its answer).
    void onForeignPersonInZone(SLPerson* person);
    // The days an attack plan lives.
    static constexpr int32_t kAttackPlanDays = 60;
    // A computer-run attack: the person gathers squads, calls for
    // reinforcement, marches and attacks; the plan ends after 60 days or
    // when the city changes hands, and its end drops the person's task.
    void attackCity(SLPerson* person, SLCity* city);

    // --- Tasks ---
    // A new task with its type's priority and today's day; null (nothing
    // made) when the type is out of range or such a task exists.
    SLWarAITask* addTask(int32_t type, const std::string& name);
    // The same as addTask, kept for callers that make their own task.
    SLWarAITask* createTask(int32_t type, const std::string& name) { return addTask(type, name); }
    // Null for a type out of range or no such task.
    SLWarAITask* findTask(int32_t type, const std::string& name) const;
    bool hasTask(int32_t type, const std::string& name) const { return findTask(type, name) != nullptr; }
    bool hasTask(const SLWarAITask* task) const;
    // Deletes the task and clears the persons of the nation that hold it; a
    // pointer not in its type's list is left alone (not deleted).
    void removeTask(const SLWarAITask* task);
    void clearTasks();
    size_t getTaskCount() const;
    const std::vector<std::unique_ptr<SLWarAITask>>& getTasks(int32_t type) const;
    // The task's priority is below the type's.
    static bool isOutranked(int32_t type, const SLWarAITask* task);
    // Not immovable, quest-locked, a quest person or at sea, and without a
    // task or with one the type outranks.
    static bool isPersonFreeForTask(const SLPerson* person, int32_t type);

    // --- Forces ---
    // The superiority an attack needs: "ai_slSuperiorityFactorDefence"
    // under the Defence strategy, else "ai_slSuperiorityFactorOffence".
    float getSuperiorityFactor() const;
    // The summed unit cost of the object's army as this nation sees it,
    // with the armies that would fight beside it when asked. 0 without army.
    float getForceStrength(const SLPerson* person, bool withGarrison) const;
    float getForceStrength(const SLCity* city, bool withGarrison) const;
    float getForceStrength(const SLArmy* army, bool withGarrison) const;
    // Attacker strength / defender strength (with garrison) reaches the
    // superiority factor; false without attacker strength, true against
    // none.
    bool isSuperior(const SLArmy* attacker, const SLArmy* defender, bool withGarrison) const;
    // What the neighbours not of this nation or its allies bring against the
    // city beyond its own strength; never below 0.
    float getCityThreat(const SLCity* city) const;
    // The nation's cities by integer threat, lowest first (ties in the
    // nation's city order).
    std::vector<std::pair<int32_t, SLCity*>> getCitiesByThreat() const;
    // The nation's persons with an army free for the task type, persons
    // without a task first, then by their task's priority.
    std::vector<SLPerson*> collectFreeArmyPersons(int32_t taskType) const;

    SLPlayerAI* getPlayerAI() const { return m_ai; }
    SLPlayer* getPlayer() const;

    // Node "PlayerWarAI" under the nation's "PlayerAI" node.
    void store(const Attr::AttributeHandle& aiNode) const;
    // False without "PlayerWarAI" (the tasks stay).
    bool restore(const Attr::AttributeHandle& aiNode);

private:
    SLPlayerAI* m_ai;
    std::vector<std::vector<std::unique_ptr<SLWarAITask>>> m_lists;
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
// The squads the nation may take from the army: its squad count as the
// viewing nation sees it beyond half its limit (at most 50); may be negative.
int32_t getSquadSurplus(const SLArmy* army, int32_t viewerId);
// Half the person's squads (as the nation counts them) go to the target
// army, at most `most` when not negative and at most the target's room (a
// garrison's free slots). The number moved.
int32_t giveSquads(SLPerson* person, SLArmy* target, int32_t most);
// The source's surplus goes to the person's army, at most `most` when not
// negative and at most its room. The number moved.
int32_t takeSquads(SLPerson* person, int32_t most, SLArmy* source);
} // namespace SLForcesProvider

// The 3D distance between the point and the person is below the limit.
bool isInRange(const Vector3& point, const SLPerson* person, float limit);
