// SLGameObject: the part of cities and persons that carries skill
// influences (effects scripts put on them) and answers for its timers. The
// influences keep their insertion order; a removal closes the gap. Saved as
// the object "SkillsInfluences" with one child per influence, "0", "1", ...
// Main thread only.
#pragma once

#include "StrategicLevel/objects/SLSkillInfluence.h"

#include <cstdint>
#include <string>
#include <vector>

class SLTimerCmd;

class SLGameObject {
public:
    SLGameObject() = default;
    virtual ~SLGameObject();

    // Writes nothing without influences.
    virtual void store(const Attr::AttributeHandle& parent);
    // Empties the list, then reads "SkillsInfluences" when present. A child
    // whose name is not an index below the child count is skipped with a log line.
    virtual void restore(const Attr::AttributeHandle& parent);
    // The owner's timer of that name whose author matches (-1: any), or null.
    virtual SLTimerCmd* findTimer(const std::string& name, int32_t authorId) = 0;

    // The first influence matching all three keys (name case-sensitive), or null.
    SLSkillInfluence* findSkillInfluence(const std::string& name, int32_t authorId, int32_t extraId);
    // On: appends one (empty table) unless it exists. Off: removes it when it exists.
    void setSkillInfluence(const std::string& name, int32_t authorId, int32_t extraId, bool on);
    bool hasSkillInfluence(const std::string& name, int32_t authorId, int32_t extraId);
    // The influence's own table (shared, not copied); a new empty table when none.
    LuaPlus::LuaObject getSkillInfluenceParams(const std::string& name, int32_t authorId, int32_t extraId);
    // Nothing when no influence matches.
    void setSkillInfluenceParams(
        const std::string& name, int32_t authorId, int32_t extraId, const LuaPlus::LuaObject& table);

    const std::vector<SLSkillInfluence>& getSkillInfluences() const { return m_influences; }

private:
    std::vector<SLSkillInfluence> m_influences;
};
