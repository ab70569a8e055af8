// SLPersonAbilities: what a person can do. Its professions, each with a
// level, experience towards the next level and the radius of action that
// level gives; the skills it learnt under them; its main profession, its
// total experience, the largest radius a profession ever had (the person's
// view radius) and, for a spy, the spy ability. Experience and levels are in
// SLPersonExperience.cpp, skills and their orders in SLPersonSkills.cpp, the
// save in SLPersonAbilitiesSave.cpp. Script hooks are called only when the
// global is defined; a script error is logged and the operation goes on.
// Also the strict date comparisons the person rules use. Main thread only.
#pragma once

#include "StrategicLevel/actors/SLSpyAbility.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "platform/SystemTime.h"
#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PtrArray;
class SLCity;
class SLPerson;
class SLSpyAbility;

struct SLProfession {
    std::string name;
    int32_t Level = 0;
    int32_t SkillsCount = 0;
    bool IsExpEnabled = true;
    float DExp = 0.0f;
    float radius = 0.0f;
    int32_t SkillsAdded = 0;
    // The person's list of cities inside the radius; null until one enters.
    PtrArray* citiesInRadius = nullptr;

    // The binary "SLProfession" (or, loading without it, the older keys).
    void bindAttributes(bool loading, const Attr::AttributeHandle& node);
};

struct SLSkill {
    SLSkill() = default;
    SLSkill(std::string skillName, std::string profession)
        : name(std::move(skillName))
        , ProfId(std::move(profession))
    {
    }

    std::string name;
    std::string ProfId;
    bool State = false;
    int32_t ReloadingTime = 0;
    bool IsEnabled = true;
    // The scripts' temporary parameters; nil when none.
    LuaPlus::LuaObject params;

    // The binary "SLSkill" (or the older keys), then "Params".
    void bindAttributes(bool loading, const Attr::AttributeHandle& node);
};

class SLPersonAbilities {
public:
    // The professions of the person's row ("Professions": name;level;...),
    // their levels through experience, then the row's "Skills". A person
    // without row or with a negative id gets none.
    explicit SLPersonAbilities(SLPerson* owner);
    ~SLPersonAbilities();
    SLPersonAbilities(const SLPersonAbilities&) = delete;
    SLPersonAbilities& operator=(const SLPersonAbilities&) = delete;

    SLPerson* getOwner() const { return m_owner; }

    // --- Professions ---
    // Below "ai_slPersonMaxProfessions" and not held yet.
    bool canAddProfession(const std::string& name) const;
    // Nothing when canAddProfession refuses. An army profession gives the
    // person an army; "Radiuses" gives it its circle; "Spy" a spy ability.
    void addProfession(const std::string& name);
    bool hasProfession(const std::string& name) const { return getProfession(name) != nullptr; }
    SLProfession* getProfession(const std::string& name);
    const SLProfession* getProfession(const std::string& name) const;
    // Empty for an index outside the list.
    std::string getProfessionName(int32_t index) const;
    int32_t getLevelsSum() const;
    // The stored main profession, or (not storedOnly and none stored) the
    // one of the highest level above 0, the first on ties.
    std::string getMainProfession(bool storedOnly) const;
    // While the person lacks the key skill of the main profession, shared
    // experience reaches no other profession.
    void setMainProfession(const std::string& name);
    // The person's first skill of the profession marked "IsKey".
    SLSkill* getKeySkill(const std::string& profession) const;
    // The first skill of the profession (the person manager's list) marked "IsKey".
    std::string getProfessionKeySkill(const std::string& profession) const;
    // An entry of "PersonProfessions" after a random step (never the
    // first; the empty text as often as each other).
    std::string getRandomProfession() const;

    // --- Radii ---
    // The circle of the profession, then its radius.
    void addProfessionRadius(const std::string& name);
    // ZeroRad + KRad x level; a general's grows with the person's and the
    // nation's factors. Nothing for a profession not held.
    void updateProfessionRadius(const std::string& name);
    // -1 for a profession not held.
    float getProfessionRadius(const std::string& name) const;
    // At most the radius away (3D); false for a profession not held.
    bool isPointInProfessionRadius(const std::string& name, const Vector3& point) const;
    // The index of the profession's circle in the person's radius set, -1 without one.
    int32_t getCircleIndex(const std::string& name) const;
    float getLargestRadius() const { return m_largestRadius; }

    // --- Experience and levels (SLPersonExperience.cpp) ---
    // Spread over the profession (empty: the enabled ones); a negative
    // amount removes. Levels follow "ProfessionLevels" up to "ai_slPersonMaxLevel".
    void addExperience(int32_t amount, const std::string& profession);
    // The least experienced profession first; a negative amount adds.
    void removeExperience(int32_t amount, const std::string& profession);
    // No hook; nothing for a level outside 0 .. "ai_slPersonMaxLevel".
    void setProfessionLevel(const std::string& profession, int32_t level);
    // Both level hooks; the level rises by the delta up to the cap. A delta
    // of 0 or less changes nothing.
    void addProfessionLevel(const std::string& profession, int32_t delta);
    // The levels' "DExp" up to the profession's level, plus its DExp.
    float getProfessionExperience(const SLProfession& profession) const;
    // The level, the rest and the skill slots that much experience gives.
    int32_t levelFromExperience(float total, float* rest, int32_t* slots) const;
    // The "DExp" of the level; 0 without its entry.
    int32_t getLevelExperience(int32_t level) const;
    int32_t getExperience() const { return m_experience; }
    void setExperience(int32_t experience) { m_experience = experience; }

    // --- Skills (SLPersonSkills.cpp) ---
    bool hasSkill(const std::string& skill) const { return getSkill(skill) != nullptr; }
    SLSkill* getSkill(const std::string& skill) const;
    SLSkill* getSkillByIndex(int32_t index) const;
    int32_t getSkillsCount() const { return static_cast<int32_t>(m_skills.size()); }
    int32_t getProfessionSkillsCount(const std::string& profession) const;
    // Below "ai_slPersonSkillMax" and not learnt yet.
    bool canAddSkill(const std::string& skill) const;
    // Nothing beyond the maximum, for a known skill or a profession not held;
    // then "sl_skills_on_add_skill".
    void addSkill(const std::string& profession, const std::string& skill);
    // The first skill of that name (empty: the head of the list).
    void removeSkill(const std::string& profession, const std::string& skill);
    // The skills learnt under the profession (empty: under every one).
    void removeProfessionSkills(const std::string& profession);
    // Levels, experience towards the next level and skills of the
    // profession (empty: every one) back to nothing.
    void resetAbilities(const std::string& profession);
    // The select or cancel hook of the skill follows the state.
    void setSkillStateByIndex(int32_t index, bool state);
    void setSkillState(const std::string& skill, bool state);
    void selectSkillInBattle(const std::string& skill);
    void resetSkillStates();
    // The person has the skill, it is ready, its hook agrees and the person may move.
    bool isSkillEnabled(const std::string& skill) const;
    bool isSkillEnabledInBattle(const std::string& skill) const;
    // Reloading skills count a day down.
    void dailyUpdate();
    // The skill's order on the city (walking into the radius first when
    // needed); false, the orders untouched, when nothing was queued.
    bool createApplySkillBonusActionForCity(
        SLCity* city, const std::string& skill, const std::string& function);
    bool createApplySkillBonusActionForPerson(
        SLPerson* target, const std::string& skill, const std::string& function);
    // The point at `ring` x (0,0,-1) turned by k x 30 degrees about the
    // vertical, from `center`, k = 0 .. 11.
    static Vector3 substitutePoint(const Vector3& center, float ring, int32_t turn);
    // The rings tried around an unreachable city: 0.9 x the stop distance,
    // then 50 less each, while above 5.
    static std::vector<float> substituteRings(int32_t stop);

    // --- Spy ---
    bool hasSpyAbility() const { return m_spy != nullptr; }
    SLSpyAbility* getSpyAbility() const { return m_spy.get(); }

    std::vector<SLProfession>& getProfessions() { return m_professions; }
    const std::vector<SLProfession>& getProfessions() const { return m_professions; }

    // --- Save (SLPersonAbilitiesSave.cpp) ---
    // "SLPersonAbilities" under the person's node.
    void store(const Attr::AttributeHandle& personNode) const;
    // False, nothing changed, without "SLPersonAbilities".
    bool restore(const Attr::AttributeHandle& personNode);
    void bindAttributes(const Attr::AttributeHandle& node, bool loading);

    // Hooks with the person's script object (nothing without the global).
    void callHook(const std::string& name) const;
    // The hook's answer; `fallback` when it is not defined or fails.
    bool callBoolHook(const std::string& name, bool fallback) const;
    void callTextHook(const std::string& name, const std::string& text) const;
    void onBeforeChangeProfessionLevel(const std::string& profession);
    void onAfterChangeProfessionLevel(const std::string& profession);

    // The game parameters the abilities read ("PersonProfessions",
    // "Radiuses", "ProfessionLevels", "PersonSkills"); the application's unless set.
    static Attr::AttributeHandle gameParams();
    static void setGameParams(const Attr::AttributeHandle& params);

private:
    // The child "ProfessionLevels" of the game parameters (null without).
    static const Attr::AttributeHandle& levelsTable();
    static Attr::AttributeHandle levelEntry(int32_t level);
    void bindCircle(const std::string& name, int32_t index);

    SLPerson* m_owner;
    std::vector<SLProfession> m_professions;
    // Profession index -> circle index in the person's radius set (-1 none).
    std::vector<int32_t> m_circles;
    std::vector<std::unique_ptr<SLSkill>> m_skills;
    std::string m_mainProfession;
    int32_t m_experience = 0;
    float m_largestRadius = 0.0f;
    std::unique_ptr<SLSpyAbility> m_spy;
    // The row is being read: the level hooks stay silent.
    bool m_constructing = false;
};

// Strict comparisons through the file times: every field counts.
bool isDateBefore(const SYSTEMTIME& a, const SYSTEMTIME& b);
bool isDateAfter(const SYSTEMTIME& a, const SYSTEMTIME& b);
