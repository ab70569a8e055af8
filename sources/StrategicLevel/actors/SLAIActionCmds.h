// The orders the computer player gives its persons: marching with a sea
// fallback, hunting a moving person, gathering squads before an attack,
// calling a second commander, escorting, moving squads and dropping a war
// task. Gathering, reinforcement and the wait before an attack act only when
// the step counter is a multiple of 40 (every 120th step, as the action queue
// runs every third). Main thread only.
#pragma once

#include "StrategicLevel/actors/SLPersonActionCmds.h"

#include <cstdint>
#include <string>

class SLGoToPointForAIActionCmd : public SLGoToPointActionCmd {
public:
    SLGoToPointForAIActionCmd() = default;
    SLGoToPointForAIActionCmd(const Vector3& point, SLPerson* actor, int32_t tolerance, std::string label);

    // Start: a route by land or sea must exist; the walk is planned later.
    int32_t execute(int32_t phase) override;
    // A land walk, or a voyage to the landing port first, in the sub-queue.
    int32_t update() override;
    const std::string& getTypeName() const override;
};

class SLGoToPersonForAIActionCmd : public SLGoToPersonActionCmd {
public:
    SLGoToPersonForAIActionCmd() = default;
    SLGoToPersonForAIActionCmd(int32_t targetId, SLPerson* actor, int32_t tolerance);

    int32_t execute(int32_t phase) override;
    // Every 50th step counter a new leg towards the target plus its movement.
    int32_t update() override;
    const std::string& getTypeName() const override;
};

class SLCollectSquadsForAIActionCmd : public SLPersonActionCmd {
public:
    SLCollectSquadsForAIActionCmd() = default;
    explicit SLCollectSquadsForAIActionCmd(SLPerson* actor)
        : SLPersonActionCmd(actor)
    {
    }

    int32_t update() override;
    const std::string& getTypeName() const override;

    // A march to the best city with spare squads and the transfer there,
    // appended to `queue`; false when no city qualifies.
    static bool setCollectionTask(SLPerson* person, AbstractCmdQueue* queue);
};

class SLCollectSquadsBeforeAttackForAIActionCmd : public SLTargetActionCmd {
public:
    SLCollectSquadsBeforeAttackForAIActionCmd() = default;
    SLCollectSquadsBeforeAttackForAIActionCmd(SLPerson* actor, SLCity* city)
        : SLTargetActionCmd(actor, city, false)
    {
    }

    int32_t update() override;
    const std::string& getTypeName() const override;
};

class SLTransferSquadsForAIActionCmd : public SLForcesExchangeActionCmd {
public:
    // Mode 1 hands squads to the target; others take from it.
    enum : int32_t { kGive = 1, kTake = 0 };

    SLTransferSquadsForAIActionCmd() = default;
    SLTransferSquadsForAIActionCmd(
        SLCity* city, SLPerson* actor, int32_t mode, bool isFortification, int32_t maxSquads);

    int32_t update() override;
    const std::string& getTypeName() const override;
    // The target keys, "Mode", "MaxSquadsCount".
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    int32_t getMode() const { return m_mode; }
    int32_t getMaxSquads() const { return m_maxSquads; }
    void setTargetPersonId(int32_t id) { m_targetPersonId = id; }

private:
    int32_t m_mode = 2;
    int32_t m_maxSquads = -1;
};

class SLGetReinforcementForAIActionCmd : public SLTargetActionCmd {
public:
    SLGetReinforcementForAIActionCmd() = default;
    SLGetReinforcementForAIActionCmd(SLPerson* actor, SLCity* city)
        : SLTargetActionCmd(actor, city, false)
    {
    }
    // Drops the reinforcement tasks of the persons it called and stops
    // their escort of the actor.
    ~SLGetReinforcementForAIActionCmd() override;

    int32_t update() override;
    const std::string& getTypeName() const override;
    // The target keys, "ReinforcingPersonId".
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    int32_t getReinforcingPersonId() const { return m_reinforcingId; }

    // "<caller> - <actor>": the name of a reinforcement task.
    static std::string taskName(const SLPerson* caller, const SLPerson* actor);

private:
    int32_t m_reinforcingId = -1;
};

// Keeps the actor within half an army radius of the escorted person.
class SLEscortActionCmd : public SLPersonActionCmd {
public:
    SLEscortActionCmd() = default;
    SLEscortActionCmd(SLPerson* actor, int32_t escortedId)
        : SLPersonActionCmd(actor)
        , m_escortedId(escortedId)
    {
    }

    int32_t update() override;
    const std::string& getTypeName() const override;
    // "ActorId", "TargetId".
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    int32_t getEscortedId() const { return m_escortedId; }

    // Every person of the nation escorting the person stops.
    static void stopEscortsOf(const SLPerson* escorted);

private:
    int32_t m_escortedId = -1;
};

class SLRemoveEscortActionCmd : public SLPersonActionCmd {
public:
    SLRemoveEscortActionCmd() = default;
    explicit SLRemoveEscortActionCmd(SLPerson* actor)
        : SLPersonActionCmd(actor)
    {
    }

    int32_t update() override;
    const std::string& getTypeName() const override;
};

// Reaching it drops the actor's war task (its destructor does the work).
class SLRemoveTaskAICmd : public SLPersonActionCmd {
public:
    SLRemoveTaskAICmd() = default;
    explicit SLRemoveTaskAICmd(SLPerson* actor)
        : SLPersonActionCmd(actor)
    {
    }
    ~SLRemoveTaskAICmd() override;

    int32_t update() override;
    const std::string& getTypeName() const override;
};
