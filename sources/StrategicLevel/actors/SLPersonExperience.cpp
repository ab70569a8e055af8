// Experience and levels of a person's professions: the shared level table
// "ProfessionLevels" turns experience into levels, capped by
// "ai_slPersonMaxLevel" for one profession and for the sum of them all.
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/construction/SLConstructionNotices.h"
#include "StrategicLevel/hud/SLPersonFastSelectionGUI.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"

#include <algorithm>
#include <utility>

namespace {

// Tracks experience and levels for a person's professions using the shared "ProfessionLevels"
// table, where the child named by a level's number holds "DExp", the experience that level costs,
// and may set "IsNewSkill", which grants a skill slot. addExperience splits an amount evenly over
// the chosen professions and raises each level while its leftover DExp covers the next cost.
// removeExperience spreads a loss over them and rebuilds each level from what remains with
// levelFromExperience. setProfessionLevel rebalances the total experience. Hooks run around each
// level change, and the sum of all levels is capped by maxLevel().
int32_t maxLevel()
{
    return cv_ai_slPersonMaxLevel->intValue();
}

// Checked against getSkillsCount() before a level-up grants a slot in addExperience, and against
// one profession's SkillsCount in setProfessionLevel.
int32_t maxSkills()
{
    return cv_ai_slPersonSkillMax->intValue();
}

// The table node looked up last and the parameters it came from: the
// lookup is made once per parameter tree, not per level step.
struct LevelsCache {
    Attr::AttributeHandle params;
    Attr::AttributeHandle table;
    bool valid = false;
};

// A function-local static, so every person shares this one cache.
LevelsCache& levelsCache()
{
    static LevelsCache cache;
    return cache;
}

} // namespace

const Attr::AttributeHandle& SLPersonAbilities::levelsTable()
{
    LevelsCache& cache = levelsCache();
    const Attr::AttributeHandle params = gameParams();
    // The lookup runs again only when the parameter tree handle changes. A missing table is cached
    // as null, so callers keep getting null until the parameters change.
    if (!cache.valid || cache.params.get() != params.get()) {
        cache.params = params;
        cache.table = Attr::findChild(params, "ProfessionLevels");
        cache.valid = true;
    }
    return cache.table;
}

Attr::AttributeHandle SLPersonAbilities::levelEntry(int32_t level)
{
    // Entries are named by the decimal text of the level, so level 3 is the child "3".
    return Attr::findChild(levelsTable(), std::to_string(level));
}

int32_t SLPersonAbilities::getLevelExperience(int32_t level) const
{
    // A missing entry or field counts as 0 experience.
    return SLSaveNodes::getInteger(levelEntry(level), "DExp", 0);
}

float SLPersonAbilities::getProfessionExperience(const SLProfession& profession) const
{
    if (!levelsTable()) {
        return 0.0f;
    }
    float sum = 0.0f;
    // Adds the cost of every level reached to the leftover. With costs 100 and 200, Level 2 and
    // DExp 50, the result is 350.
    for (int32_t i = 1; i <= profession.Level; ++i) {
        sum += static_cast<float>(getLevelExperience(i));
    }
    return sum + profession.DExp;
}

int32_t SLPersonAbilities::levelFromExperience(float total, float* rest, int32_t* slots) const
{
    int32_t level = 0;
    int32_t newSlots = 0;
    const int32_t most = maxLevel();
    // Uses up costs from level 1 upward and stops at maxLevel, at a missing entry or when the
    // total falls short. With 350 and costs 100, 200, 400, the result is level 2, rest 50 and one
    // slot per "IsNewSkill" level passed.
    for (int32_t i = 1; i <= most; ++i) {
        const Attr::AttributeHandle entry = levelEntry(i);
        if (!entry) {
            break;
        }
        const auto need = static_cast<float>(SLSaveNodes::getInteger(entry, "DExp", 0));
        if (total < need) {
            break;
        }
        ++level;
        if (SLSaveNodes::getBoolean(entry, "IsNewSkill")) {
            ++newSlots;
        }
        total -= need;
    }
    if (rest != nullptr) {
        *rest = total;
    }
    if (slots != nullptr) {
        *slots = newSlots;
    }
    return level;
}

void SLPersonAbilities::addExperience(int32_t amount, const std::string& profession)
{
    if (amount < 0) {
        removeExperience(-amount, profession);
        return;
    }
    if (!levelsTable()) {
        return;
    }
    const int32_t most = maxLevel();
    // The cap applies to the sum over all professions, not to one of them.
    if (getLevelsSum() >= most) {
        return;
    }
    std::vector<size_t> targets;
    for (size_t i = 0; i < m_professions.size(); ++i) {
        const SLProfession& p = m_professions[i];
        // An empty name picks every profession with IsExpEnabled; otherwise every profession with
        // that name is picked.
        if (profession.empty() ? p.IsExpEnabled : p.name == profession) {
            targets.push_back(i);
        }
    }
    if (targets.empty()) {
        return;
    }
    m_experience += amount;
    // The amount is split evenly, so 30 over three professions gives 10 each. m_experience still
    // grows by the whole amount.
    const float share = static_cast<float>(amount) / static_cast<float>(targets.size());
    for (const size_t index : targets) {
        m_professions[index].DExp += share;
        if (m_professions[index].Level == most || getLevelsSum() >= most) {
            continue;
        }
        // One large share can raise several levels in one call, each level taking its own cost out
        // of DExp.
        for (;;) {
            SLProfession& p = m_professions[index];
            const Attr::AttributeHandle entry = levelEntry(p.Level + 1);
            if (!entry) {
                break;
            }
            const auto need = static_cast<float>(SLSaveNodes::getInteger(entry, "DExp", 0));
            if (need > p.DExp) {
                break;
            }
            const std::string name = p.name;
            onBeforeChangeProfessionLevel(name);
            // A hook may have added a profession: the reference is looked up again.
            SLProfession& q = m_professions[index];
            q.Level += 1;
            q.DExp -= need;
            updateProfessionRadius(name);
            // A new skill slot is granted only while the total skill count is under maxSkills().
            // The fast-selection panel flashes only for an in-game person of the local player.
            if (SLSaveNodes::getBoolean(entry, "IsNewSkill") && getSkillsCount() < maxSkills()) {
                m_professions[index].SkillsCount += 1;
                const SLPlayer* player = m_owner->getPlayer();
                SLPersonFastSelectionGUI* panel = SLPersonFastSelectionGUI::getInstance();
                if (m_owner->isInGame() && player != nullptr && player->isMyPlayer() && panel != nullptr) {
                    panel->startPersonFlash(m_owner);
                }
            }
            onAfterChangeProfessionLevel(name);
            // Further level-ups stop once the level sum reaches the cap; any surplus stays in
            // DExp.
            if (getLevelsSum() >= most) {
                break;
            }
        }
    }
    m_owner->updateCitiesInRadiuses();
}

void SLPersonAbilities::removeExperience(int32_t amount, const std::string& profession)
{
    if (amount < 0) {
        addExperience(-amount, profession);
        return;
    }
    // Nothing is removed while the total experience is below 1.
    if (m_experience < 1) {
        return;
    }
    std::vector<std::pair<float, std::string>> pairs;
    for (const SLProfession& p : m_professions) {
        if (profession.empty() || p.name == profession) {
            pairs.emplace_back(getProfessionExperience(p), p.name);
        }
    }
    if (pairs.empty()) {
        return;
    }
    // Sorting ascending lets the smallest professions reach zero first; stable_sort keeps the list
    // order for equal values.
    std::stable_sort(
        pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The total never goes below zero.
    m_experience = std::max(0, m_experience - amount);
    float left = static_cast<float>(amount);
    auto n = static_cast<float>(pairs.size());
    for (const auto& [g, name] : pairs) {
        // Each profession loses an equal share of what is still to be removed. Whatever a clamped
        // profession could not give passes to the rest. For 90 over 10, 100 and 200: 10→0 (left
        // 80), 100→60 (left 40), 200→160.
        float h = g - left / n;
        if (h < 0.0f) {
            h = 0.0f;
        }
        float rest = 0.0f;
        int32_t slots = 0;
        // Level, leftover and skill slots are all rebuilt from the reduced total; the old values
        // are not kept.
        const int32_t level = levelFromExperience(h, &rest, &slots);
        onBeforeChangeProfessionLevel(name);
        if (SLProfession* p = getProfession(name)) {
            p->DExp = rest;
            p->Level = level;
            p->SkillsCount = slots;
        }
        updateProfessionRadius(name);
        onAfterChangeProfessionLevel(name);
        n -= 1.0f;
        left -= g - h;
    }
    m_owner->updateCitiesInRadiuses();
}

void SLPersonAbilities::setProfessionLevel(const std::string& profession, int32_t level)
{
    SLProfession* p = getProfession(profession);
    if (level < 0 || level > maxLevel() || p == nullptr) {
        return;
    }
    p->SkillsCount = 0;
    m_owner->updateCitiesInRadiuses();
    p = getProfession(profession);
    if (levelsTable()) {
        // Removes what the current level cost (truncated DExp plus each level's cost), then adds
        // the costs of the new level. With costs 100, 200, 400, going from level 2 with DExp 50 to
        // level 3 is a net gain of 350; the leftover DExp is lost.
        int32_t spent = static_cast<int32_t>(p->DExp);
        for (int32_t i = 1; i <= p->Level; ++i) {
            spent += getLevelExperience(i);
        }
        m_experience -= spent;
        p->DExp = 0.0f;
        p->Level = level;
        for (int32_t i = 1; i <= level; ++i) {
            m_experience += getLevelExperience(i);
        }
        // Skill slots are counted again from the "IsNewSkill" levels, up to maxSkills(). Without a
        // table, only SkillsCount is reset and the radius updated.
        for (int32_t i = 1; level > 0 && i <= level && p->SkillsCount < maxSkills(); ++i) {
            const Attr::AttributeHandle entry = levelEntry(i);
            if (!entry) {
                break;
            }
            if (SLSaveNodes::getBoolean(entry, "IsNewSkill")) {
                p->SkillsCount += 1;
            }
        }
    }
    updateProfessionRadius(profession);
}

void SLPersonAbilities::addProfessionLevel(const std::string& profession, int32_t delta)
{
    // The hooks run here because setProfessionLevel does not call them itself.
    onBeforeChangeProfessionLevel(profession);
    // The delta is clamped to the room left under the cap. With a cap of 10, a sum of 8 and a
    // delta of 5, the level rises by 2.
    const int32_t allowed = maxLevel() - getLevelsSum();
    if (delta >= allowed) {
        delta = allowed;
    }
    // A delta of 0 or less keeps everything: setting the same level again
    // would throw the experience towards the next level away.
    if (const SLProfession* p = getProfession(profession); p != nullptr && delta > 0) {
        setProfessionLevel(profession, p->Level + delta);
    }
    onAfterChangeProfessionLevel(profession);
}

void SLPersonAbilities::onBeforeChangeProfessionLevel(const std::string& profession)
{
    // While the person is being constructed, neither hook nor the level-up sound runs.
    if (m_constructing) {
        return;
    }
    callTextHook("sl_skills_on_before_change_prof_level", profession);
}

void SLPersonAbilities::onAfterChangeProfessionLevel(const std::string& profession)
{
    if (m_constructing) {
        return;
    }
    const SLPlayer* player = m_owner->getPlayer();
    // The level-up sound plays only for the local player's persons.
    if (player != nullptr && player->isMyPlayer()) {
        SLConstructionNotices::playGuiSound("Level-up");
    }
    callTextHook("sl_skills_on_after_change_prof_level", profession);
}
