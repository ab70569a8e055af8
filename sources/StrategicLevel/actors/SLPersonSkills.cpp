// The skills of a person: learning and forgetting them, their selected
// state and its hooks, their reloading, and the orders that apply a skill
// to a city or a person.
#include "StrategicLevel/actors/SLAIActionCmds.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLSkillActionCmds.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/dialogs/SLPersonGUI.h"
#include "commands/blocks/CommandBlock.h"
#include "commands/blocks/CommandIF.h"
#include "commands/blocks/LastCmdExitCode.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/Quaternion.h"

#include <cmath>
#include <numbers>

// Linear search by name: the first match wins, and a skill the person lacks gives null.
SLSkill* SLPersonAbilities::getSkill(const std::string& skill) const
{
    for (const auto& entry : m_skills) {
        if (entry->name == skill) {
            return entry.get();
        }
    }
    return nullptr;
}

// Out-of-range indexes, negative ones included, give null instead of reading the list.
SLSkill* SLPersonAbilities::getSkillByIndex(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_skills.size()) {
        return nullptr;
    }
    return m_skills[static_cast<size_t>(index)].get();
}

int32_t SLPersonAbilities::getProfessionSkillsCount(const std::string& profession) const
{
    int32_t count = 0;
    for (const auto& entry : m_skills) {
        // Skills are counted by the profession they were learnt under (ProfId).
        count += entry->ProfId == profession ? 1 : 0;
    }
    return count;
}

bool SLPersonAbilities::canAddSkill(const std::string& skill) const
{
    // The cap comes from the variable as an unsigned number. For example, with a cap of 4 and 4
    // skills held, or with the skill already known, nothing can be added.
    const auto most = static_cast<uint32_t>(cv_ai_slPersonSkillMax->intValue());
    return static_cast<uint32_t>(m_skills.size()) < most && !hasSkill(skill);
}

void SLPersonAbilities::addSkill(const std::string& profession, const std::string& skill)
{
    // Nothing is added unless the person holds the profession. On success the profession's
    // SkillsAdded goes up by one and the add hook runs with the skill name.
    SLProfession* record = getProfession(profession);
    if (!canAddSkill(skill) || record == nullptr) {
        return;
    }
    m_skills.push_back(std::make_unique<SLSkill>(skill, profession));
    record->SkillsAdded += 1;
    callTextHook("sl_skills_on_add_skill", skill);
}

void SLPersonAbilities::removeSkill(const std::string& profession, const std::string& skill)
{
    // The profession is only checked to be held, not matched against the skill's ProfId. Only the
    // first match goes, and an empty name matches the first skill in the list whatever its
    // profession.
    if (!hasProfession(profession)) {
        return;
    }
    for (auto entry = m_skills.begin(); entry != m_skills.end(); ++entry) {
        if (skill.empty() || (*entry)->name == skill) {
            m_skills.erase(entry);
            return;
        }
    }
}

void SLPersonAbilities::removeProfessionSkills(const std::string& profession)
{
    // Exactly the skills learnt under the matching professions; taking the
    // head of the list once per profession would take other professions'
    // skills and leave these.
    std::erase_if(m_skills, [&profession](const std::unique_ptr<SLSkill>& entry) {
        // An empty profession matches every skill, so it empties the list.
        return profession.empty() || entry->ProfId == profession;
    });
}

void SLPersonAbilities::resetAbilities(const std::string& profession)
{
    // An empty profession resets every profession; otherwise only the named one is reset.
    // Experience, level and both skill counters go to zero before the skills are removed.
    bool matched = false;
    for (SLProfession& p : m_professions) {
        if (!profession.empty() && p.name != profession) {
            continue;
        }
        matched = true;
        p.DExp = 0.0f;
        p.Level = 0;
        p.SkillsAdded = 0;
        p.SkillsCount = 0;
    }
    // A profession the person lacks resets nothing, its skills included.
    if (!matched) {
        return;
    }
    removeProfessionSkills(profession);
    // The loop runs over a copy, so whatever updateProfessionRadius does to m_professions cannot
    // invalidate it.
    for (const SLProfession& p : std::vector<SLProfession>(m_professions)) {
        if (profession.empty() || p.name == profession) {
            updateProfessionRadius(p.name);
        }
    }
}

void SLPersonAbilities::setSkillStateByIndex(int32_t index, bool state)
{
    SLSkill* skill = getSkillByIndex(index);
    if (skill == nullptr) {
        return;
    }
    skill->State = state;
    // The hook name is the select or cancel prefix plus the skill name. The name is copied first,
    // so the string does not refer into the skill while the hook runs. The person page refreshes
    // afterwards if it exists.
    const std::string name = skill->name;
    callHook((state ? "sl_on_select_person_skill_" : "sl_on_cancel_person_skill_") + name);
    if (SLPersonGUI* page = SLPersonGUI::getInstance()) {
        page->Update();
    }
}

void SLPersonAbilities::setSkillState(const std::string& skill, bool state)
{
    // Only the first skill with this name changes; an unknown name does nothing.
    for (size_t i = 0; i < m_skills.size(); ++i) {
        if (m_skills[i]->name == skill) {
            setSkillStateByIndex(static_cast<int32_t>(i), state);
            return;
        }
    }
}

void SLPersonAbilities::selectSkillInBattle(const std::string& skill)
{
    // Battle selection sets State and runs the tl_ hook only: no page refresh and no map hook.
    SLSkill* entry = getSkill(skill);
    if (entry == nullptr) {
        return;
    }
    entry->State = true;
    callHook("tl_on_select_person_skill_" + skill);
}

void SLPersonAbilities::resetSkillStates()
{
    // Going through setSkillStateByIndex means each skill turned off fires its cancel hook, while
    // skills already off fire nothing.
    for (size_t i = 0; i < m_skills.size(); ++i) {
        if (m_skills[i]->State) {
            setSkillStateByIndex(static_cast<int32_t>(i), false);
        }
    }
}

bool SLPersonAbilities::isSkillEnabled(const std::string& skill) const
{
    // A skill the person lacks or one still reloading is no more usable on
    // the map than in battle.
    const SLSkill* entry = getSkill(skill);
    if (entry == nullptr || !entry->IsEnabled) {
        return false;
    }
    // The hook defaults to true, so a skill without a script hook depends only on IsEnabled and
    // the movement flag.
    if (!callBoolHook("sl_is_person_skill_enabled_" + skill, true)) {
        return false;
    }
    return !m_owner->hasFlag(SLPERSON_NOT_MOVABLE);
}

bool SLPersonAbilities::isSkillEnabledInBattle(const std::string& skill) const
{
    // Here the hook is asked first, and the not-movable flag plays no part, unlike the map check.
    if (!callBoolHook("tl_is_person_skill_enabled_" + skill, true)) {
        return false;
    }
    const SLSkill* entry = getSkill(skill);
    return entry != nullptr && entry->IsEnabled;
}

void SLPersonAbilities::dailyUpdate()
{
    for (const auto& entry : m_skills) {
        // ReloadingTime counts days. A skill at 2 is disabled and goes to 1, then to 0 and is
        // enabled again on the second update. Skills already at 0 are not touched, so their
        // IsEnabled stays as it was.
        if (entry->ReloadingTime > 0) {
            entry->IsEnabled = false;
            entry->ReloadingTime -= 1;
            if (entry->ReloadingTime == 0) {
                entry->IsEnabled = true;
            }
        }
    }
}

Vector3 SLPersonAbilities::substitutePoint(const Vector3& center, float ring, int32_t turn)
{
    // The direction starts along -z and turns by pi/6 about the y axis once per turn. Turns 0 to
    // 11 therefore give twelve points evenly spaced around the centre at the ring's distance.
    Vector3 dir(0.0f, 0.0f, -1.0f);
    Quaternion step;
    Quaternion::fromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), std::numbers::pi_v<float> / 6.0f, step);
    for (int32_t i = 0; i < turn; ++i) {
        dir = step.rotate(dir);
    }
    return center + dir * ring;
}

std::vector<float> SLPersonAbilities::substituteRings(int32_t stop)
{
    std::vector<float> rings;
    // Rings shrink from 90% of the stop distance in steps of 50 while they stay above 5. For
    // example, stop 200 gives 180, 130, 80 and 30, while a stop of 5 or less gives no ring.
    for (float ring = static_cast<float>(stop) * 0.9f; ring > 5.0f; ring -= 50.0f) {
        rings.push_back(ring);
    }
    return rings;
}

namespace {

// What the person's order queue gets for a skill used from afar: the walk,
// then the skill order only when the walk ended well.
void queueApproach(SLPerson* person, AbstractCommand* walk, AbstractCommand* skillOrder)
{
    // The walk is queued first. The CommandIF then tests the last command's exit code and runs the
    // skill order only on the true branch, with nothing on false.
    AbstractCmdQueue* queue = person->getActionQueue();
    queue->addCommand(walk);
    auto* condition = new CommandBlockSerial();
    condition->add(new LastCmdExitCode());
    auto* onTrue = new CommandBlockSerial();
    onTrue->add(skillOrder);
    queue->addCommand(new CommandIF(condition, onTrue, nullptr));
}

} // namespace

bool SLPersonAbilities::createApplySkillBonusActionForCity(
    SLCity* city, const std::string& skill, const std::string& function)
{
    const SLSkill* entry = getSkill(skill);
    if (city == nullptr || entry == nullptr || city->testFlag(SLCITY_INFLUENCE_IMMUNE)) {
        return false;
    }
    const std::string profession = entry->ProfId;
    AbstractCmdQueue* queue = m_owner->getActionQueue();
    // Inside the profession's radius the order replaces the queue and runs at once, with no walk.
    if (m_owner->isCityInRadius(city, profession)) {
        queue->clear(false, false);
        queue->addCommand(new SLApplySkillBonusToCityActionCmd(m_owner, skill, function, city));
        return true;
    }
    Vector3 target = city->getFishPos();
    auto stop = static_cast<int32_t>(getProfessionRadius(profession));
    const Vector3 here = m_owner->getPos();
    // Without a direct path, points around the city are tried ring by ring, outer ring first,
    // twelve per ring. Each reachable point becomes the target with stop 10, and the search ends
    // at the first whose path length is at most three times the straight distance. If none is
    // accepted, false is returned and the queue stays untouched.
    if (!m_owner->hasFastPath(here, target, 2)) {
        const float limit = 3.0f * (city->getFishPos() - here).length();
        bool accepted = false;
        for (const float ring : substituteRings(stop)) {
            if (accepted) {
                break;
            }
            for (int32_t turn = 0; turn < 12; ++turn) {
                const Vector3 candidate = substitutePoint(city->getFishPos(), ring, turn);
                if (!m_owner->hasFastPath(here, candidate, 2)) {
                    continue;
                }
                target = candidate;
                stop = 10;
                if (m_owner->getPathLength(candidate) <= limit) {
                    accepted = true;
                    break;
                }
            }
        }
        if (!accepted) {
            return false;
        }
    }
    // The queue is cleared only once a target has been settled.
    queue->clear(false, false);
    m_owner->findRouteToCity(city);
    queueApproach(m_owner,
        new SLGoToPointActionCmd(
            target, m_owner, stop, "SLPersonAbilities::createApplySkillBonusActionForCity"),
        new SLApplySkillBonusToCityActionCmd(m_owner, skill, function, city));
    return true;
}

bool SLPersonAbilities::createApplySkillBonusActionForPerson(
    SLPerson* target, const std::string& skill, const std::string& function)
{
    const SLSkill* entry = getSkill(skill);
    if (target == nullptr || entry == nullptr) {
        return false;
    }
    const float radius = getProfessionRadius(entry->ProfId);
    AbstractCmdQueue* queue = m_owner->getActionQueue();
    // The queue is cleared before the distance test, so any earlier order is dropped either way.
    queue->clear(false, false);
    auto* order = new SLApplySkillBonusToPersonActionCmd(m_owner, skill, function, target->getId());
    // Strictly inside the radius the order applies at once; otherwise the radius is truncated to
    // an int as the follow distance.
    if ((target->getPos() - m_owner->getPos()).length() < radius) {
        queue->addCommand(order);
        return true;
    }
    // Follows the target, stopping inside the radius.
    queueApproach(m_owner,
        new SLGoToPersonForAIActionCmd(target->getId(), m_owner, static_cast<int32_t>(radius)), order);
    return true;
}
