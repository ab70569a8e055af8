// SLScience: a nation's copy of the technology tree "Science", the list of
// technologies under research, the research speed factors and the nation's
// technological age. Research runs every researchPeriod days on the
// nation's weekday shift; starting a technology costs science points, or it
// waits in the nation's waiting queue. A finished technology runs its bonus
// and is announced; a key technology opens the next age. Owned by its
// nation; main thread only.
#pragma once

#include "foundation/attr/Attribute.h"
#include "foundation/script/ScriptBound.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class SLPlayer;

struct TechDesc {
    std::string Name;
    int32_t Age = 1;
    bool IsKey = false;
    int32_t Cost = 1;
    int32_t PaidCost = 0;
    int32_t Time = 1;
    float CurrentTime = 0.0f;
    int32_t Status = 0;
    std::string Icon;
    int32_t Order = 1;
    float SpeedFactor = 1.0f;
    float costFactor = 1.0f;

    // An empty slot of an age.
    static TechDesc empty();
    void load(const Attr::AttributeHandle& node);
    // The "TechDesc" chunk (or, when loading an older save, the named fields).
    void bindAttributes(const Attr::AttributeHandle& node, bool loading);
};

class SLScience : public ScriptMgr::ScriptBound {
public:
    enum Result { kStarted = 0, kQueued = 1, kAlreadyDone = 2, kNoMoney = 3, kUnknown = 4 };

    explicit SLScience(SLPlayer* owner);

    void update(int32_t day);
    int32_t addToResearch(const std::string& name, float startPercent, bool pay, bool allowQueue);
    void stopResearch(const std::string& name);
    void removeFromWaitingQueue(const std::string& name);
    void finishResearchAtOnce(const std::string& name);
    TechDesc* getTech(const std::string& name);
    std::vector<TechDesc>* getAgeTechs(int32_t age);
    bool isKeyTechnologyOpen() const;
    TechDesc* getCurrentAgeKeyTech();
    void getTechsInState(int32_t status, std::vector<TechDesc*>& out);
    int32_t getTechCost(const TechDesc& tech) const;
    void showTechMessage(const std::string& argKey, const std::string& name) const;

    void store(const Attr::AttributeHandle& nationNode);
    bool restore(const Attr::AttributeHandle& nationNode);

    const std::list<TechDesc*>& getResearchList() const { return researchList; }
    int32_t getResearchPeriod() const { return researchPeriod; }

    int32_t CurrentAge = -1;
    int32_t LastAge = -1;
    int32_t AgesAmount = 4;
    float DebugForceK = 1.0f;
    int32_t techCount = 0;
    int32_t DevelopedTechsCount = 0;
    float ScientistFactor = 0.0f;
    float SpeedFactor = 1.0f;
    bool msgEnabled = true;
    float difficultyCostCoef = 1.0f;

private:
    void loadTechs();
    void onResearchFinished(TechDesc& tech);
    void bindAttributes(bool loading, const Attr::AttributeHandle& node);
    void refreshMainBar() const;

    SLPlayer* player;
    std::map<int32_t, std::vector<TechDesc>> techsByAge;
    std::list<TechDesc*> researchList;
    int32_t researchPeriod = 1;
};
