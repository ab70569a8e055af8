// The orders a person carries out on the strategic map: walking to a point
// or after another person, sailing, attacking a city or a person, building a
// fortification and exchanging squads. Each sits in a person's action queue,
// acts on its actor (the person that performs it, saved as "ActorId") and is
// recreated by kind name from a save. An order loaded without an actor ends
// at its start with exit code 1. Main thread only.
#pragma once

#include "commands/queue/ObjectCmdQueue.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class SLArmy;
class SLCity;
class SLPerson;

// Orders whose owner object is a person; their sub-queues are too. Made,
// destroyed and described out of line, where the person's class is complete.
class SLPersonCommand : public ObjectCommand<SLPerson> {
public:
    SLPersonCommand();
    ~SLPersonCommand() override;
    // "SLPerson" with an owner.
    void getParams(std::string& text) const override;
};

class SLPersonActionCmd : public SLPersonCommand {
public:
    SLPersonActionCmd() = default;
    explicit SLPersonActionCmd(SLPerson* actor)
        : m_actor(actor)
    {
    }

    // Start: an order without an actor ends with exit code 1.
    int32_t execute(int32_t phase) override;
    // The base, then "ActorId".
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    // False for a null node. An absent or negative "ActorId" leaves the
    // actor as it was.
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    SLPerson* getActor() const { return m_actor; }

    // The person of the id, or null.
    static SLPerson* personById(int32_t id);

protected:
    // Ends a running order whose actor is missing: exit code 1, finished.
    bool lostActor();

    SLPerson* m_actor = nullptr;
};

// A city's id text saved as "City" (orders that keep a city pointer).
class SLCmdCityProperty {
public:
    SLCity* getCity() const { return m_city; }

protected:
    void saveCity(const SharedPtr<Attr::AbstractAttribute>& node) const;
    // A text naming no city leaves no city.
    void loadCity(const SharedPtr<Attr::AbstractAttribute>& node);

    SLCity* m_city = nullptr;
};

// An order aimed at a person, a city's garrison or a city's fortification.
class SLTargetActionCmd : public SLPersonActionCmd {
public:
    SLTargetActionCmd() = default;
    SLTargetActionCmd(SLPerson* actor, SLCity* city, bool isFortification);
    SLTargetActionCmd(SLPerson* actor, int32_t targetPersonId);

    int32_t update() override;
    // "ActorId", "TargetPersonId", "IsFortification", "City" when set.
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    // The built fortification's army, the garrison, or the army of the
    // target person in the game; null otherwise.
    SLArmy* getTargetArmy() const;

    int32_t getTargetPersonId() const { return m_targetPersonId; }
    SLCity* getTargetCity() const { return m_targetCity; }
    bool isFortification() const { return m_isFortification; }

protected:
    int32_t m_targetPersonId = -1;
    SLCity* m_targetCity = nullptr;
    bool m_isFortification = false;
};

class SLGoToPointActionCmd : public SLPersonActionCmd {
public:
    SLGoToPointActionCmd() = default;
    SLGoToPointActionCmd(const Vector3& point, SLPerson* actor, int32_t tolerance, std::string label);
    // The path goes with the order, also when it is cancelled.
    ~SLGoToPointActionCmd() override;

    // Start: the actor plans its path; exit code 1 and done without one.
    int32_t execute(int32_t phase) override;
    // Arrived when tolerance² > dx² + dz² (height ignored). A tolerance below
    // 1 counts as 1; an actor that stopped outside it fails (exit code 1).
    int32_t update() override;
    const std::string& getTypeName() const override;
    // "ActorId", then the 19-byte blob "SLGoToPointActionCmd" (tolerance, x, y, z).
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    // The blob, or the older "PosX", "PosY", "PosZ", "Tolerance".
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    const Vector3& getPoint() const { return m_point; }
    int32_t getTolerance() const { return m_tolerance; }
    const std::string& getLabel() const { return m_label; }

    // Whether a point within `tolerance` of the target in x and z.
    static bool isWithin(const Vector3& where, const Vector3& target, int32_t tolerance);

protected:
    Vector3 m_point;
    int32_t m_tolerance = 1;
    std::string m_label;
};

class SLGoToPersonActionCmd : public SLPersonActionCmd {
public:
    SLGoToPersonActionCmd() = default;
    SLGoToPersonActionCmd(SLPerson* actor, int32_t targetId, int32_t tolerance);
    ~SLGoToPersonActionCmd() override;

    // Start: a path to the target's position; exit code 1 and done without.
    int32_t execute(int32_t phase) override;
    // Re-plans every 50th step counter towards the target plus its movement;
    // arrived when tolerance² > the 3D distance².
    int32_t update() override;
    const std::string& getTypeName() const override;
    // "ActorId", "TargetId", "Tolerance", "OldTargetPos", "AccessibledTerritories".
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    // An empty list accepts every target; otherwise the owner of the ground
    // under the target must be listed.
    bool isTargetAccessible(SLPerson* target) const;

    int32_t getTargetId() const { return m_targetId; }
    int32_t getTolerance() const { return m_tolerance; }
    const Vector3& getLastTargetPos() const { return m_lastTargetPos; }
    std::vector<int32_t>& accessibleTerritories() { return m_territories; }

protected:
    SLPerson* target() const;

    int32_t m_targetId = -1;
    Vector3 m_lastTargetPos;
    int32_t m_tolerance = 1;
    std::vector<int32_t> m_territories;
};

// Hands a battle for the city to the battle manager when the attacker may
// attack it; always finished after one update.
class SLAttackCityActionCmd : public SLPersonActionCmd, public SLCmdCityProperty {
public:
    SLAttackCityActionCmd() = default;
    SLAttackCityActionCmd(SLPerson* actor, SLCity* city);
    // Drops the actor's "attack city" task.
    ~SLAttackCityActionCmd() override;

    int32_t update() override;
    const std::string& getTypeName() const override;
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    // Whether an attacker of the nation may attack a city of the owner.
    static bool mayAttack(const class SLPlayer* attacker, const class SLPlayer* owner);
};

// A pursuit that ends in a battle with the target person.
class SLAttackPersonActionCmd : public SLGoToPersonActionCmd {
public:
    SLAttackPersonActionCmd() = default;
    SLAttackPersonActionCmd(SLPerson* actor, int32_t targetId, int32_t tolerance);
    // Drops the actor's "attack person" task.
    ~SLAttackPersonActionCmd() override;

    // Fails when the target is gone, out of the game, at sea or out of the
    // territories; waits at arrival while the battle dialog is open.
    int32_t update() override;
    const std::string& getTypeName() const override;
};

// Squads between the actor and a person, a garrison or a fortification.
class SLForcesExchangeActionCmd : public SLTargetActionCmd {
public:
    SLForcesExchangeActionCmd() = default;
    SLForcesExchangeActionCmd(SLPerson* actor, int32_t targetPersonId);
    SLForcesExchangeActionCmd(SLCity* city, SLPerson* actor, bool isFortification);

    int32_t update() override;
    const std::string& getTypeName() const override;
};

// A fortification in the actor's zone city when the nation can pay for it.
class SLBuildFortificationActionCmd : public SLPersonActionCmd {
public:
    SLBuildFortificationActionCmd() = default;
    explicit SLBuildFortificationActionCmd(SLPerson* actor)
        : SLPersonActionCmd(actor)
    {
    }

    int32_t update() override;
    const std::string& getTypeName() const override;
};

// A voyage from the port whose zone holds the actor to the destination port;
// it lasts as long as the voyage, and its end ends the voyage.
class SLSeaModeActionCmd : public SLPersonActionCmd, public SLCmdCityProperty {
public:
    SLSeaModeActionCmd() = default;
    // Also sets the destination of the actor's sea route.
    SLSeaModeActionCmd(SLCity* destination, SLPerson* actor);
    ~SLSeaModeActionCmd() override;

    // Start: the voyage, or exit code 1 and done without a sea route.
    int32_t execute(int32_t phase) override;
    // Finished once the actor is ashore.
    int32_t update() override;
    const std::string& getTypeName() const override;
    // "ActorId" and "City" (the destination's id text).
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    SLCity* getDestination() const { return m_city; }
};
