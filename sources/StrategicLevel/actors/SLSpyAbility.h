// SLSpyAbility: what the profession "Spy" gives a person: whether it looks
// for foreign spies, how secretive it is and the ids of the persons who
// watch it. Owned by the person's abilities; saved as "SpyAbility" inside
// them. Main thread only.
#pragma once

#include "foundation/attr/Attribute.h"

#include <cstdint>
#include <vector>

class SLPersonAbilities;

class SLSpyAbility {
public:
    explicit SLSpyAbility(SLPersonAbilities* owner)
        : m_owner(owner)
    {
    }

    // The flags, then "AntiSpyWatchers" when there are watchers.
    void store(const Attr::AttributeHandle& node);
    // False for a null node; the watchers as saved (blank-separated ids).
    bool restore(const Attr::AttributeHandle& node);
    void bindAttributes(const Attr::AttributeHandle& node, bool loading);

    SLPersonAbilities* getOwner() const { return m_owner; }

    bool IsSpySearchEnabled = true;
    float SecretivenessFactor = 1.0f;
    std::vector<int32_t> watchers;

private:
    SLPersonAbilities* m_owner;
};
