// The nation's construction objects: GlobalConstructionStack (the query
// prototypes by kind and the waiting queue of orders that could not start,
// worked strictly in order once a day) and SLPlayerConstructionStack (the
// stack that starts technology queries). SLBaseLocalConstructionStack is
// the base of every stack a query can name. Owned by their nation; main
// thread only.
#pragma once

#include "StrategicLevel/construction/SLConstructionQuery.h"
#include "foundation/attr/Attribute.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SLCity;

class SLBaseLocalConstructionStack {
public:
    virtual ~SLBaseLocalConstructionStack() = default;
    // Starts a waiting query. True: the query left the waiting queue's
    // hands (the stack deleted it or took it into a city queue); the caller
    // must release it without deleting. False: it stays waiting.
    virtual bool startQuery(CSLBaseConstructionQuery* query) = 0;
};

class SLPlayerConstructionStack : public SLBaseLocalConstructionStack {
public:
    explicit SLPlayerConstructionStack(int32_t id)
        : playerId(id)
    {
    }
    // Technology queries only; deletes the query when research started.
    bool startQuery(CSLBaseConstructionQuery* query) override;

    int32_t playerId;
};

class GlobalConstructionStack {
public:
    using Queue = std::vector<CSLBaseConstructionQuery*>;

    // The four prototypes "building", "union", "person", "science".
    GlobalConstructionStack();
    ~GlobalConstructionStack();
    GlobalConstructionStack(const GlobalConstructionStack&) = delete;
    GlobalConstructionStack& operator=(const GlobalConstructionStack&) = delete;

    // A new query of the kind, in no queue (the caller owns it); null for
    // an unknown kind.
    std::unique_ptr<CSLBaseConstructionQuery> createQuery(const std::string& kind) const;
    // createQuery, costs, city and stack set, appended; null for an unknown kind.
    CSLBaseConstructionQuery* addQuery(const std::string& kind, SLBaseLocalConstructionStack* stack,
        SLCity* city, float costIndustrial, float costEducation);
    // Takes ownership and appends (buildings are put here directly).
    void append(std::unique_ptr<CSLBaseConstructionQuery> query);
    // Every occurrence leaves the queue, is cancelled and deleted.
    void removeQuery(CSLBaseConstructionQuery* query);
    // Removed when present, deleted in any case, not cancelled.
    void removeAndDeleteQuery(CSLBaseConstructionQuery* query);
    void removeCityQueries(const SLCity* city);
    void getQueriesByName(const std::string& kind, Queue& out) const;
    bool hasPersonQuery(const SLCity* city, int32_t personId) const;

    bool moveDown(CSLBaseConstructionQuery* query);
    bool moveUp(CSLBaseConstructionQuery* query);
    bool moveToEnd(CSLBaseConstructionQuery* query);
    bool moveToFront(CSLBaseConstructionQuery* query);
    int32_t indexOf(const CSLBaseConstructionQuery* query) const;
    bool canMoveTo(const CSLBaseConstructionQuery* query, int32_t position) const;
    bool canMoveDown(const CSLBaseConstructionQuery* query) const;
    bool canMoveUp(const CSLBaseConstructionQuery* query) const;
    bool canMoveToFront(const CSLBaseConstructionQuery* query) const;
    bool canMoveToEnd(const CSLBaseConstructionQuery* query) const;

    // Starts queries from the front until one refuses.
    void processWaitingQueue();

    // "GlobalConstructionStack" under the nation's node.
    void store(const Attr::AttributeHandle& nationNode) const;
    // False without "GlobalConstructionStack"; children that do not make a
    // query (unknown kind, bad position, unreadable fields, no stack) are
    // dropped with a log line, the others keep their order.
    bool restore(const Attr::AttributeHandle& nationNode);

    const Queue& getWaitingQueue() const { return m_waitingQueue; }
    void clear();

private:
    std::map<std::string, const CSLBaseConstructionQuery*> m_prototypes;
    Queue m_waitingQueue;
};
