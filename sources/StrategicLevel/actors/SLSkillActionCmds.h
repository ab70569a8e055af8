// The orders that apply a person's skill: when one reaches the front of
// the person's action queue it calls the skill's script function with the
// person and the target city or person. However an order ends, even
// cancelled before it ran, the skill's selected state ends with it (the
// cancel hook runs) and a war-AI "apply skill" task of the person goes.
// The script function is named by the skill or a save: only a plain global
// holding a function is called. Main thread only.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <cstdint>
#include <string>

class SLCity;
class SLPerson;

// The common part: the actor, the skill and the script function.
class SLApplySkillBonusActionCmd : public AbstractCommand {
public:
    SLApplySkillBonusActionCmd() = default;
    SLApplySkillBonusActionCmd(SLPerson* actor, std::string skillId, std::string function);
    // Resets the skill's state (cancel hook) and ends an "apply skill" task.
    ~SLApplySkillBonusActionCmd() override;

    const std::string& getSkillId() const { return m_skillId; }
    const std::string& getScriptFunction() const { return m_function; }
    SLPerson* actor() const;

protected:
    // "ActorId", "SkillId", "ScriptFuncName".
    void saveSkill(const SharedPtr<Attr::AbstractAttribute>& node);
    bool loadSkill(const SharedPtr<Attr::AbstractAttribute>& node);

    SLPerson* m_actor = nullptr;
    int32_t m_actorId = -1;
    std::string m_skillId;
    std::string m_function;
};

class SLApplySkillBonusToCityActionCmd : public SLApplySkillBonusActionCmd {
public:
    SLApplySkillBonusToCityActionCmd() = default;
    SLApplySkillBonusToCityActionCmd(
        SLPerson* actor, std::string skillId, std::string function, SLCity* city);

    // The function with (person, city), the cast effect, and the map back
    // from picking a target to the selected person. Done at once.
    int32_t update() override;
    const std::string& getTypeName() const override;
    // Then "City", the city's id text (empty without one).
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    SLCity* getCity() const { return m_city; }

private:
    SLCity* m_city = nullptr;
};

class SLApplySkillBonusToPersonActionCmd : public SLApplySkillBonusActionCmd {
public:
    SLApplySkillBonusToPersonActionCmd() = default;
    SLApplySkillBonusToPersonActionCmd(
        SLPerson* actor, std::string skillId, std::string function, int32_t targetPersonId);

    // The function with (person, target) when the target exists. Done at once.
    int32_t update() override;
    const std::string& getTypeName() const override;
    // Then "TargetPersonId".
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    int32_t getTargetPersonId() const { return m_targetId; }

private:
    int32_t m_targetId = -1;
};
