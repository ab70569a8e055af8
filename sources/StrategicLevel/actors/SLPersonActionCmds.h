// The orders a person carries out on the strategic map. So far each is the
// kind the command factory recreates from a save ("CmdType"); AbstractCommand
// restores its flags and sub-queue. Walking to a point works: the person
// plans its path when the order starts and the order ends when it stops.
#pragma once

#include "commands/queue/AbstractCommand.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <string>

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

class SLApplySkillBonusToCityActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLApplySkillBonusToPersonActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLBuildFortificationActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLSeaModeActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLEscortActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLRemoveEscortActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};
