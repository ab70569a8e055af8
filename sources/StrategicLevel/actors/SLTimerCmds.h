// The commands of nations and the script timers of nations and persons. A
// nation timer counts days in its nation's daily processes and then calls its
// script function (SLTimerCmd); a person timer does the same in its person's
// daily processes.
#pragma once

#include "StrategicLevel/map/SLTimerCmd.h"
#include "commands/queue/ObjectCmdQueue.h"

#include <string>

class SLPerson;
class SLPlayer;

// The base of nation commands: its sub-queue is bound to the nation too.
// Made and destroyed out of line, where the nation's class is complete.
class SLPlayerCommand : public ObjectCommand<SLPlayer> {
public:
    SLPlayerCommand();
    ~SLPlayerCommand() override;
};

class SLPlayerTimerCmd : public SLPlayerCommand, public SLTimerCmd {
public:
    // Name empty, Duration -1, no function and no parameters: what the
    // factory makes before the load.
    SLPlayerTimerCmd();
    SLPlayerTimerCmd(
        std::string name, int32_t duration, std::string function, const LuaPlus::LuaObject& params);
    ~SLPlayerTimerCmd() override;

    // One day; finished when the timer ran out.
    int32_t update() override;
    const std::string& getTypeName() const override;
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;
};

// A timer a skill set on a person on behalf of a nation ("PlayerId"): it
// lapses, without its call, on the first day that nation is gone. Made and
// destroyed out of line, where the person's class is complete.
class SLPersonTimerCmd : public ObjectCommand<SLPerson>, public SLTimerCmd {
public:
    SLPersonTimerCmd();
    ~SLPersonTimerCmd() override;
    // Of no nation (-1): it never lapses.
    SLPersonTimerCmd(
        std::string name, int32_t duration, std::string function, const LuaPlus::LuaObject& params);
    SLPersonTimerCmd(std::string name, int32_t playerId, int32_t duration, std::string function,
        const LuaPlus::LuaObject& params);

    // One day: finished when the nation is dead (no call) or the timer ran
    // out (its function called with the person and the parameters).
    int32_t update() override;
    bool onDay() override;
    const std::string& getTypeName() const override;
    // "PlayerId", the command's keys, then the timer.
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    int32_t getPlayerId() const { return m_playerId; }
    // The influence has ended: the nation it was set for is gone.
    bool isInfluenceOver() const;

private:
    int32_t m_playerId = -1;
};

// Puts the order into the person's daily processes: the order, or null
// when the queue has no daily-processes block (the order is then deleted).
AbstractCommand* addDailyProcessCommand(ObjectCmdQueue<SLPerson>* queue, AbstractCommand* order);
