// SLSpyAbility: the spy and counter-spy part of a person with the profession
// "Spy", owned by the person's abilities and saved as "SpyAbility" inside
// them. Once a day a counter-spy searches its "Spy" radius for foreign
// spies; a spy found on its nation's (or an ally's) ground is captured by
// the owner of that ground, one found elsewhere only gains it as a watcher,
// which makes the spy visible to the watcher's nation and its allies while
// the watcher keeps it in its radius. A spy may also try to assassinate a
// person. Main thread only.
#pragma once

#include "foundation/attr/Attribute.h"

#include <cstdint>
#include <vector>

class SLPerson;
class SLPersonAbilities;
class SLPlayer;

class SLSpyAbility {
public:
    explicit SLSpyAbility(SLPersonAbilities* owner);

    SLPerson* getPerson() const;
    // The level of the person's profession "Spy".
    int32_t getSpyLevel() const;

    // Appends the counter-spy unless it watches already.
    void addAntiSpyWatcher(int32_t personId);
    // Each step: drops the watchers that are gone, out of the game, no
    // longer searching or no longer holding this spy in their radius.
    void updateAntiSpyWatchers();
    // Each day: the chance of each foreign spy in the radius to be found.
    void searchForSpies();
    void onSpyFound(SLPerson* spy);
    void showSpyFoundMessage(SLPerson* spy, SLPlayer* territory);
    // A watcher in the game belongs to the nation or to an ally of it.
    bool isDetectedBy(int32_t playerId) const;
    bool tryAssassinate(SLPerson* target, float bonus);

    // Never below 0.
    void addSecretiveness(float delta);

    // The flags, then "AntiSpyWatchers" when there are watchers.
    void store(const Attr::AttributeHandle& node);
    // False for a null node; the watchers as saved (blank-separated ids).
    bool restore(const Attr::AttributeHandle& node);
    void bindAttributes(const Attr::AttributeHandle& node, bool loading);

    SLPersonAbilities* getOwner() const { return m_owner; }

    std::vector<int32_t> watchers;
    bool searchEnabled = true;
    float secretiveness = 1.0f;

private:
    SLPersonAbilities* m_owner;
};
