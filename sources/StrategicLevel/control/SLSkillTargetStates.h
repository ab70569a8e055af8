// The map states in which the player picks the target of a person's skill:
// a person, a city, or either. A click on a valid target hands it to the
// skill's Lua function ("sl_on_select_target_for_skill_" + skill) and
// brings back the person-selected state; leaving the state any other way
// cancels the waiting skill. Main thread only.
#pragma once

#include "StrategicLevel/control/SLPersonSelectedState.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SLCity;
class SLPerson;

// What the states need of a person's skills: the profession of a skill the
// person has (empty without it), its state and the state setter that runs
// the skill's cancel hook. By default the persons' own abilities; tests may
// put their own, and an empty access brings the abilities back.
struct SLSkillTargetAccess {
    std::function<std::string(const SLPerson& person, const std::string& skill)> skillProfession;
    std::function<int32_t(const SLPerson& person, const std::string& skill)> skillState;
    std::function<void(SLPerson& person, const std::string& skill, int32_t state)> setSkillState;
};
void setSkillTargetAccess(SLSkillTargetAccess access);

class SLSelectPersonForSkillState : public SLBasePersonSelectedState {
public:
    // The nations text is split at "|" into nation ids (-1 for an unknown
    // name, matching nothing); an empty text admits every nation.
    SLSelectPersonForSkillState(
        SLPerson* person, std::string skill, const std::string& nations, bool inRadius);
    // Cancels the skill while the person still has it and it is not idle.
    ~SLSelectPersonForSkillState() override;

    SLControlState* activate() override;
    void update() override { }
    std::string getName() const override { return "SelectPersonForSkill"; }
    std::string getCursorName() override;
    SLControlState* onLButtonUp(const Vector3& point) override;
    SLControlState* onRButtonUp(const Vector3& point) override;

    // The person under the cursor when it is a target: not at sea, of an
    // admitted nation and within range; else null.
    SLPerson* getTargetPerson(const Vector3* point) const;
    bool isNationAllowed(int32_t nationId) const;
    bool isInSkillRange(const Vector3& point) const;

    std::string skillName;
    std::vector<int32_t> allowedNations;
    bool inRadius = false;

protected:
    // Sets the route flag for the target (none while Shift is held).
    void markRouteChoice();
    // The queue once, the route flag off, back to the person-selected state.
    SLControlState* finishClick();
    // The skill's state to 0 (the cancel hook runs).
    void resetSkillState();
};

class SLSelectCityForSkillState : public SLSelectPersonForSkillState {
public:
    SLSelectCityForSkillState(
        SLPerson* person, std::string skill, const std::string& nations, bool inRadius, bool onlyCapital);

    std::string getName() const override { return "SelectCityForSkill"; }
    std::string getCursorName() override;
    SLControlState* onLButtonUp(const Vector3& point) override;
    SLControlState* onRButtonUp(const Vector3& point) override;

    SLCity* getTargetCity() const;
    // "sl_skill_check_target_city" (city, person, skill); false without it.
    bool checkTargetCity(SLCity* city) const;

    bool onlyCapital = false;
};

class SLSelectCityOrPersonForSkillState : public SLSelectCityForSkillState {
public:
    using SLSelectCityForSkillState::SLSelectCityForSkillState;

    std::string getName() const override { return "SelectCityOrPersonForSkill"; }
    std::string getCursorName() override;
    SLControlState* onLButtonUp(const Vector3& point) override;
};
