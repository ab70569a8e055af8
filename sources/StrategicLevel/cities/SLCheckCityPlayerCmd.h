// Watch commands of the strategic plans, the condition children of AND and
// OR blocks that bound another command's time: SLCheckCityPlayerCmd runs
// while a city stays with a player, SLCheckDayCounterCmd until the day
// counter reaches a day. Each ends with exit code 1. Main thread only.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <cstdint>
#include <string>

class SLCity;

class SLCheckCityPlayerCmd : public AbstractCommand {
public:
    SLCheckCityPlayerCmd() = default;
    SLCheckCityPlayerCmd(SLCity* city, int32_t playerId);

    // Finished (exit code 1) once the city's owner is another than playerId;
    // at once without a city.
    int32_t update() override;
    const std::string& getTypeName() const override;
    // The base, then "City" (the city's text id) and "PlayerId".
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    // A city the map does not know is logged and left null.
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    SLCity* city = nullptr;
    int32_t playerId = -1;
};

class SLCheckDayCounterCmd : public AbstractCommand {
public:
    // playerId = the argument, day = the level's day counter + days.
    static void init(SLCheckDayCounterCmd* command, int32_t days, int32_t playerId);

    // Finished (exit code 1) once the day counter has reached `day`.
    int32_t update() override;
    const std::string& getTypeName() const override;
    // The base, then "PlayerId" and "Day".
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    int32_t playerId = -1;
    int32_t day = 0;
};
