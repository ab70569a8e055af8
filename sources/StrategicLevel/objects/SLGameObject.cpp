/*
 * Keeps a game object's skill influences in a vector keyed by name, author id and extra id, and
 * moves them to and from a save tree. store writes each influence under a child named by its
 * position, and restore sizes the list from the child count. It then places each child at the
 * index its name parses to, so children read in any order land in their own slots. Lookups scan
 * the vector in order and take the first match, and within this class setSkillInfluence is the
 * only place that adds or removes entries.
 */
#include "StrategicLevel/objects/SLGameObject.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <algorithm>

namespace {

// The index a child name stands for: plain decimal digits only; -1 otherwise.
int64_t influenceIndexOf(const std::string& name)
{
    // Nine digits reach at most 999,999,999, well inside int64_t, so the loop below cannot
    // overflow; an empty name is no index.
    if (name.empty() || name.size() > 9) {
        return -1;
    }
    int64_t value = 0;
    for (char c : name) {
        if (c < '0' || c > '9') {
            return -1;
        }
        // Example: "12" gives 0*10+1 = 1, then 1*10+2 = 12; "1a" stops at 'a' with -1.
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

SLGameObject::~SLGameObject() = default;

void SLGameObject::store(const Attr::AttributeHandle& parent)
{
    if (m_influences.empty()) {
        return;
    }
    const Attr::AttributeHandle list = Attr::createChild(parent, Attr::TYPE_OBJECT, "SkillsInfluences");
    for (size_t i = 0; i < m_influences.size(); ++i) {
        m_influences[i].store(Attr::createChild(list, Attr::TYPE_OBJECT, std::to_string(i)));
    }
}

void SLGameObject::restore(const Attr::AttributeHandle& parent)
{
    m_influences.clear();
    const Attr::AttributeHandle& list = Attr::findChild(parent, "SkillsInfluences");
    if (!list) {
        return;
    }
    const size_t count = Attr::childCount(list);
    // Slots that no child names stay default-constructed: children "0" and "2" give a list of 2,
    // where "2" is skipped and slot 1 keeps its default.
    m_influences.resize(count);
    for (auto it = Attr::childrenBegin(list); it != Attr::childrenEnd(list); ++it) {
        const int64_t index = influenceIndexOf(it->first);
        // A damaged save may name any index: only those the list has are taken.
        if (index < 0 || static_cast<size_t>(index) >= count) {
            logWarning("SLGameObject: skill influence \"%s\" of \"%s\" is no index below %zu; skipped",
                it->first.c_str(), parent->name.c_str(), count);
            continue;
        }
        m_influences[static_cast<size_t>(index)].restore(it->second);
    }
}

SLSkillInfluence* SLGameObject::findSkillInfluence(const std::string& name, int32_t authorId, int32_t extraId)
{
    for (SLSkillInfluence& influence : m_influences) {
        if (influence.matches(name, authorId, extraId)) {
            return &influence;
        }
    }
    return nullptr;
}

void SLGameObject::setSkillInfluence(const std::string& name, int32_t authorId, int32_t extraId, bool on)
{
    // Uses the same matches test as findSkillInfluence, so on, off and find agree on which entry
    // is meant; erase removes only that first match and keeps the others in order.
    auto found = std::find_if(m_influences.begin(), m_influences.end(),
        [&](const SLSkillInfluence& influence) { return influence.matches(name, authorId, extraId); });
    if (on && found == m_influences.end()) {
        m_influences.emplace_back(name, authorId, extraId);
    } else if (!on && found != m_influences.end()) {
        m_influences.erase(found);
    }
}

bool SLGameObject::hasSkillInfluence(const std::string& name, int32_t authorId, int32_t extraId)
{
    return findSkillInfluence(name, authorId, extraId) != nullptr;
}

LuaPlus::LuaObject SLGameObject::getSkillInfluenceParams(
    const std::string& name, int32_t authorId, int32_t extraId)
{
    if (SLSkillInfluence* influence = findSkillInfluence(name, authorId, extraId)) {
        return influence->params;
    }
    // A caller that fills this fresh table changes no influence; setSkillInfluenceParams is
    // needed, and it too needs an existing influence.
    return newEmptyScriptTable();
}

void SLGameObject::setSkillInfluenceParams(
    const std::string& name, int32_t authorId, int32_t extraId, const LuaPlus::LuaObject& table)
{
    if (SLSkillInfluence* influence = findSkillInfluence(name, authorId, extraId)) {
        influence->params = table;
    }
}
