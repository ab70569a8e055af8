// Construction queries: one order of a nation or a city that costs
// resources and takes time. A building or squad query lives in a city's
// construction stack while it is produced; any query waits in its nation's
// waiting queue while it cannot start; persons and technologies never
// progress by time (their stacks start them). Exactly one container owns a
// query at a time and deletes it. The kind is told apart by getKind().
#pragma once

#include "foundation/attr/Attribute.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <memory>
#include <string>

class SLBaseLocalConstructionStack;
class SLCity;
class SLSquadParams;

class CSLBaseConstructionQuery {
public:
    enum Kind { kBuilding, kSquad, kPerson, kScience };

    virtual ~CSLBaseConstructionQuery() = default;
    virtual Kind getKind() const = 0;

    // One day of production; true when finished.
    virtual bool dailyUpdate() { return false; }
    // When a building query enters a city's building queue / is completed.
    virtual void emptyHook1() { }
    virtual void emptyHook2() { }
    // When a waiting query is removed by GlobalConstructionStack::removeQuery.
    virtual void onCancel() { }
    // A new default object of the same class.
    virtual std::unique_ptr<CSLBaseConstructionQuery> createInstance() const = 0;
    // Writes (loading false) or reads the fields into children of the node.
    // False when a read found a field it could not take (logged).
    virtual bool bindAttributes(const Attr::AttributeHandle& node, bool loading);
    // A waiting query with its owner references ("City", "PlayerLocalStack").
    void store(const Attr::AttributeHandle& node);
    // False for a null node or a field that did not read.
    bool restore(const Attr::AttributeHandle& node);

    std::string QueryType;
    SLBaseLocalConstructionStack* stack = nullptr;
    SLCity* city = nullptr;
    float costIndustrial = -1.0f;
    float costEducation = -1.0f;
    WString visibleName;
    std::string visibleIcon;
    bool notEnoughtRes = false;
};

// Building and squad: BuildTime days, Remained to go, Complete percent.
class CSLTimedConstructionQuery : public CSLBaseConstructionQuery {
public:
    bool dailyUpdate() override;

    int32_t BuildTime = -1;
    int32_t Remained = -1;
    int32_t Complete = -1;
};

class CSLBuildingQuery : public CSLTimedConstructionQuery {
public:
    Kind getKind() const override { return kBuilding; }
    std::unique_ptr<CSLBaseConstructionQuery> createInstance() const override;
    bool bindAttributes(const Attr::AttributeHandle& node, bool loading) override;

    std::string BuildingId;
};

class CSLSquadQuery : public CSLTimedConstructionQuery {
public:
    Kind getKind() const override { return kSquad; }
    std::unique_ptr<CSLBaseConstructionQuery> createInstance() const override;
    bool bindAttributes(const Attr::AttributeHandle& node, bool loading) override;

    SLSquadParams* params = nullptr;
    std::string Type;
};

class CSLPersonQuery : public CSLBaseConstructionQuery {
public:
    Kind getKind() const override { return kPerson; }
    std::unique_ptr<CSLBaseConstructionQuery> createInstance() const override;
    bool bindAttributes(const Attr::AttributeHandle& node, bool loading) override;

    int32_t PersonId = -1;
};

class CSLScienceQuery : public CSLBaseConstructionQuery {
public:
    Kind getKind() const override { return kScience; }
    std::unique_ptr<CSLBaseConstructionQuery> createInstance() const override;
    bool bindAttributes(const Attr::AttributeHandle& node, bool loading) override;
    // A technology waiting (state 3) goes back to not researched.
    void onCancel() override;

    std::string TechId;
    int32_t PlayerId = -1;
};
