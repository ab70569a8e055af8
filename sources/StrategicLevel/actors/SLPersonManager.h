// SLPersonManager: the one registry of the persons of a strategic game. It
// builds every person of the table "StrategicPerson" when the level starts
// and keeps them, sorted by id, for the whole game: lookups by id (binary
// search), name, nation and place; who may be hired yet; the per-step
// update of the persons in the game; the deaths of persons outside the
// game; the visibility of the persons' figures; the skills of each
// profession. Scripts reach it as the global "SLPersMan".
//
// Persons deleted while the persons update or walk their radii (a script
// hook may delete one) go when that walk ends: until then they are skipped
// and no lookup finds them. Main thread only.
#pragma once

#include "StrategicLevel/actors/SLPerson.h"
#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/script/ScriptClass.h"
#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ScriptMgr {
class ScriptFunctionSet;
}

class SLPersonManager : public QCC::Singleton<SLPersonManager>, public ScriptMgr::ScriptBound {
public:
    // The tables of the application's game parameters (none without one).
    SLPersonManager();
    explicit SLPersonManager(const Attr::AttributeHandle& gameParams);
    ~SLPersonManager() override;

    // --- Lookups ---
    // Null for an unknown id (-1 included) and for a person being deleted.
    SLPerson* getPerson(int32_t id) const;
    // The first person whose row is named so, or null.
    SLPerson* getPersonByName(const std::string& name) const;
    // Clears `out`; every person for -1, else the persons of that nation.
    int32_t getPersons(std::vector<SLPerson*>& out, int32_t playerId) const;
    // Appends the ids of every person (-1) or of the nation's persons; their number.
    int32_t getPersons(std::vector<int32_t>& out, int32_t playerId) const;
    // Appends the nations' persons in the game strictly within the radius (3D).
    void getPersonsInRadius(const Vector3& point, float radius, std::vector<SLPerson*>& out) const;
    // Null for a profession without skills.
    const std::vector<std::string>* getProfessionSkills(const std::string& profession) const;
    const std::vector<std::unique_ptr<SLPerson>>& getAll() const { return m_persons; }

    // --- Rules ---
    bool isPersonAvailableForHire(int32_t id) const;
    int32_t getWeeklyExperience() const { return m_weeklyExperience; }

    // --- Work ---
    void update();
    void updateVisibilityForMyPlayer();
    // Persons out of the game whose death date has passed die, with news.
    void checkDeaths();

    // --- Deletion ---
    void deletePerson(SLPerson* person);
    void deletePersonById(int32_t id);
    void deleteAllPersons();

    // --- Save ---
    void store(const Attr::AttributeHandle& parent);
    // False, nothing changed, without the node "SLPersonManager".
    bool restore(const Attr::AttributeHandle& parent);

    // --- Scripts ---
    // The person's table for scripts; nil for null.
    LuaPlus::LuaObject createScriptObject(SLPerson* person) const;

    // A person of no row with the next free id, for tests and tools; in the
    // game for the nation unless -1.
    SLPerson* addPerson(int32_t playerId);

    // The application's frame counter; tests without one set their own.
    static int32_t getStepCounter();
    static void setStepCounter(int32_t step);

    // While one lives, deletions wait (the update and the radius walks).
    class DeletionGuard {
    public:
        DeletionGuard();
        ~DeletionGuard();
        DeletionGuard(const DeletionGuard&) = delete;
        DeletionGuard& operator=(const DeletionGuard&) = delete;
    };

private:
    void loadPersons(const Attr::AttributeHandle& gameParams);
    void flushDeletions();
    bool isPendingDeletion(const SLPerson* person) const;

    std::unique_ptr<ScriptMgr::ScriptClass<SLPersonManager>> m_scriptObject;
    std::unique_ptr<ScriptMgr::ScriptClass<SLPerson>> m_personScriptClass;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_scriptFunctions;
    std::vector<std::unique_ptr<SLPerson>> m_persons;
    int32_t m_weeklyExperience = 0;
    std::map<std::string, std::vector<std::string>> m_professionSkills;
    std::vector<SLPerson*> m_pendingDeletions;
    int32_t m_deletionHold = 0;
};
