// SLLocalConstructionStack: a city's two production queues, buildings and
// squads. Each game day every query of both queues advances; finished
// buildings join the city's buildings, finished squads its garrison. It
// orders squads (room, money, population, dissent), buildings with their
// direct requirements, hires persons, and starts the queries that waited in
// the nation's waiting queue. Owned by its city; main thread only.
#pragma once

#include "StrategicLevel/construction/SLConstructionQuery.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "foundation/attr/Attribute.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SLCity;
class SLPlayer;
class SLSquadParams;

// What hiring asks of the persons (their hire cost, the nation's hiring,
// names and Lua keys): the persons fill it in. Unset: no person is hired.
struct SLHiringServices {
    bool (*canHirePerson)(const SLPlayer* player) = nullptr;
    int32_t (*getHireCost)(int32_t personId, const SLPlayer* player) = nullptr;
    // Places the person with the nation at the city; false when refused.
    bool (*hirePerson)(SLPlayer* player, int32_t personId, SLCity* city) = nullptr;
    WString (*getNameText)(int32_t personId) = nullptr;
    int32_t (*getPoliticType)(int32_t personId) = nullptr;
    // The person's key in the persons' Lua table.
    std::string (*getTableKey)(int32_t personId) = nullptr;
    // The person exists.
    bool (*exists)(int32_t personId) = nullptr;
    // The id of the person of that table key; -1 when none.
    int32_t (*findPersonByKey)(const std::string& key) = nullptr;
};
SLHiringServices& hiringServices();

class SLLocalConstructionStack : public SLBaseLocalConstructionStack {
public:
    static constexpr size_t kMaxSquadQueries = 7;

    explicit SLLocalConstructionStack(SLCity* owner)
        : city(owner)
    {
    }
    ~SLLocalConstructionStack() override = default;

    // --- Production (SLLocalConstructionStack.cpp) ---
    void dailyUpdate();
    bool canOrderSquad(const std::string& type);
    bool canAffordSquad(const SLSquadParams* params) const;
    // True when produced at once or queued in the city; false otherwise
    // (also when it went to the nation's waiting queue).
    bool orderSquad(SLBaseLocalConstructionStack* stack, const std::string& type, bool allowWaiting);
    bool cancelSquad(CSLSquadQuery* query);
    void store(const Attr::AttributeHandle& parent) const;
    bool restore(const Attr::AttributeHandle& parent);
    void clear();

    // --- Orders (SLLocalConstructionOrders.cpp) ---
    std::unique_ptr<CSLBuildingQuery> createBuildingQuery(const std::string& id);
    bool orderBuilding(const std::string& id);
    // True when a building in production was cancelled.
    bool cancelBuilding(const std::string& id);
    bool startQuery(CSLBaseConstructionQuery* query) override;
    bool hirePerson(int32_t personId, bool askToQueue);
    bool canAffordPerson(int32_t personId) const;
    void addPersonToQueue(int32_t personId);

    SLCity* city;
    std::vector<std::unique_ptr<CSLBuildingQuery>> buildingQueries;
    std::vector<std::unique_ptr<CSLSquadQuery>> squadQueries;

private:
    // Starts a building query (taking it on success). False: it stays the caller's.
    bool startBuilding(std::unique_ptr<CSLBuildingQuery>& query);
    // Start, or append to the owner's waiting queue.
    void startOrWait(std::unique_ptr<CSLBuildingQuery> query);
    void onSquadsDone();
    // What ordering a squad added to the dissent, per query.
    float dissentOf(const std::string& type) const;
};
