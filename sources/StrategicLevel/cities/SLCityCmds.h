// The commands nations place in a city's daily processes: the agent, which
// runs the scripts' weekly agent action, and the city timer, which counts
// days down and then calls its script function with the city. Both end by
// themselves once their nation is dead or gone. The command factory
// recreates them from a save by "CmdType". Main thread only.
#pragma once

#include "StrategicLevel/map/SLTimerCmd.h"
#include "commands/queue/ObjectCmdQueue.h"

#include <cstdint>
#include <string>

class SLCity;

// The base of city commands: its sub-queue is bound to the city too. Made
// and destroyed out of line, where the city's class is complete.
class SLCityCommand : public ObjectCommand<SLCity> {
public:
    SLCityCommand();
    ~SLCityCommand() override;
};

class SLCitySkillInfluenceCmd : public SLCityCommand {
public:
    // True (finished) when the author is no nation, no longer alive, or the
    // command has no city; a command without author (-1) never ends by itself.
    int32_t update() override;
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    int32_t PlayerId = -1;
};

class SLCityAgent : public SLCitySkillInfluenceCmd {
public:
    SLCityAgent() = default;
    explicit SLCityAgent(int32_t playerId) { PlayerId = playerId; }
    const std::string& getTypeName() const override;
    // On days divisible by 7: "sl_skills_agent_weekly_action"(city, nation).
    int32_t update() override;
};

class SLCityTimerCmd : public SLCitySkillInfluenceCmd, public SLTimerCmd {
public:
    // PlayerId -1, no name, Duration -1, no function or table: what the
    // factory makes before the load.
    SLCityTimerCmd() = default;
    SLCityTimerCmd(std::string name, int32_t playerId, int32_t duration, std::string function,
        const LuaPlus::LuaObject& params);
    const std::string& getTypeName() const override;
    int32_t update() override;
    // The named global (a plain name holding a function) with the city's
    // table and the parameters; a missing one is skipped, an error logged.
    void callTimeOutFunction();
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;
};
