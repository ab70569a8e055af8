// The orders a person carries out on the strategic map. So far each is the
// kind the command factory recreates from a save ("CmdType"); AbstractCommand
// restores its flags and sub-queue. Walking to a point works: the person
// plans its path when the order starts and the order ends when it stops.
#pragma once

#include "commands/queue/AbstractCommand.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <string>

class SLCity;
class SLPerson;

class SLGoToPointActionCmd : public AbstractCommand {
public:
    SLGoToPointActionCmd() = default;
    // The two numbers are kept for the person orders to come.
    SLGoToPointActionCmd(
        const Vector3& point, SLPerson* person, int32_t first, std::string orderName, int32_t second);

    // Start: the person plans its path; done at once without one.
    int32_t execute(int32_t phase) override;
    // Finished once the person stands.
    int32_t update() override;
    const std::string& getTypeName() const override;
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    const Vector3& getPoint() const { return m_point; }
    const std::string& getOrderName() const { return m_orderName; }

private:
    SLPerson* person() const;

    Vector3 m_point;
    SLPerson* m_person = nullptr;
    int32_t m_first = 0;
    std::string m_orderName;
    int32_t m_second = 0;
};

class SLGoToPersonActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLAttackCityActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLAttackPersonActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLForcesExchangeActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLBuildFortificationActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

// A voyage from the port whose zone holds the actor to the destination port;
// it lasts as long as the voyage, and its end ends the voyage.
class SLSeaModeActionCmd : public AbstractCommand {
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
    // The base, then "ActorId" and "City" (the destination's id text).
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    SLCity* getDestination() const { return m_destination; }

private:
    SLPerson* actor() const;

    SLCity* m_destination = nullptr;
    SLPerson* m_actor = nullptr;
    int32_t m_actorId = -1;
};

class SLEscortActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLRemoveEscortActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};
