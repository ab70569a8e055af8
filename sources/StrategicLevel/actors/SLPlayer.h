// SLPlayer: one nation of the strategic game, a great power, the rebels
// ("Rebel") or the neutral countries ("Neutral"). Built by the players
// manager from its campaign node, it owns its budget, factors, diplomacy,
// political system, computer player and daily processes, lists its persons
// and captives by id and its cities by id text, and does its work once per
// game day (dailyUpdate, in the manager's round robin) and once per step
// (update). Its save is "Player_" + id under the manager's node. Main thread
// only.
#pragma once

#include "StrategicLevel/actors/SLDailyProcessesQueue.h"
#include "StrategicLevel/actors/SLTimerCmds.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Color.h"
#include "foundation/math/Vector3.h"
#include "foundation/script/ScriptClass.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPoliticSystem;
class CSLSelectHelper;
class SLSelection;
class GlobalConstructionStack;
class SLPlayerConstructionStack;
class SLScience;
class SLArmy;
class SLBudget;
class SLCity;
class SLDiplomacy;
class SLPerson;
class SLPlayerAI;
class SLPlayerFactors;
class SLSquadParams;

class SLPlayer : public ScriptMgr::ScriptBound {
public:
    // From the campaign's child node (its name is the nation).
    SLPlayer(int32_t id, const Attr::AttributeHandle& campaignNode);
    // A nation with no campaign values (tests, tools).
    SLPlayer(int32_t id, std::string nation);
    virtual ~SLPlayer();

    // --- Work ---
    // Per step: the waiting construction once a day.
    void update();
    // The day's work of a living nation (see the .cpp for the order).
    void dailyUpdate(int32_t dayCount);
    // The strength rating, stored and returned.
    int32_t updateRating();
    int32_t getRating() const { return m_rating; }
    // The rating minus those of the nations that are its opponents.
    int32_t getRatingAgainstEnemies() const;

    // --- Identity and relations ---
    int32_t getId() const { return m_id; }
    const std::string& getNation() const { return m_nation; }
    // A copy of the display name ("IDS_NATION_" + nation).
    WString getNationW() const { return m_nationW; }
    const Color& getColor() const { return m_color; }
    bool isRebel() const { return m_nation == "Rebel"; }
    bool isNeutral() const { return m_nation == "Neutral"; }
    bool isAlive() const { return IsAlive; }
    // Not the human nation, or the human nation handed to its AI.
    bool isAIDriven() const;
    bool isMyPlayer() const;
    bool isAlly(int32_t other) const;
    bool isEnemy(int32_t other) const;
    bool isNeutralTo(int32_t other) const;
    bool inWar() const;
    // The nation's person chip from the nation tables; "no_chip" without one.
    void getPersonChip(std::string& out) const;

    // --- Cities ---
    void getCities(std::vector<SLCity*>& out) const;
    const std::vector<std::string>& getCityIds() const { return cityIds; }
    // Appends the id unless listed.
    void addCity(const std::string& cityId);
    void removeCity(const std::string& cityId);
    // The first city with a "Residence", or null.
    SLCity* getCapital() const;
    // The zero vector without a capital.
    void getCapitalPos(Vector3& out) const;
    // The nearest city to the point, by straight line or by the city graph's
    // path; cities the graph does not reach are skipped. Null without one.
    SLCity* getNearestCity(const Vector3& point, bool byPath) const;
    int32_t sumCityValue() const;
    int32_t countCitiesWithBuilding(const std::string& building) const;
    void getWeekIncome(float& industry, float& science) const;
    // The length of the city graph's path between two points; false when
    // there is none. Filled by the strategic map.
    using PathLengthFunction = bool (*)(const Vector3& from, const Vector3& to, float& length);
    static void setPathLengthFunction(PathLengthFunction function);

    // --- Armies ---
    // Squads of the nation's armies (and their cost when asked).
    int32_t getSquadsCount(float* totalCost = nullptr) const;
    void updateArmies();
    // The persons' armies, then each city's garrison (and fortification).
    void collectArmies(std::vector<SLArmy*>& out) const;
    // What a squad of the type costs the nation (factor ftSquadsCost; the
    // difficulty's UnitCostCoef for the human nation).
    int32_t getSquadIndustryCost(const SLSquadParams* type) const;
    int32_t getSquadScienceCost(const SLSquadParams* type) const;
    float getSquadPopulationCost(const SLSquadParams* type) const;

    // --- Resources ---
    // The human nation without its AI and without a manual budget always
    // uses item 0.
    float getResource(int32_t item, int32_t resource) const;
    bool addResource(int32_t item, int32_t resource, float amount);
    bool isResourceAboveThreshold() const;
    // The main bar's balance alert, from the human nation's budget.
    bool checkResourcesDisbalance();
    // 0 when the human nation has no shipyard; else the exchange factor for
    // its shipyard count (at most 4), larger and smaller the two totals.
    float getExchangeFactor(float& larger, float& smaller, bool& industryIsLarger) const;

    // --- Timers ---
    // The first nation timer of that name, or null.
    SLPlayerTimerCmd* findTimer(const std::string& name) const;
    // Adds a timer unless one of the name runs; false when one does.
    bool addTimer(const std::string& name, int32_t duration, const std::string& function,
        const LuaPlus::LuaObject& params);
    // Removes the first timer of the name; false when none.
    bool removeTimer(const std::string& name);

    // --- Battle hand-over ---
    void writeBattleData(const Attr::AttributeHandle& sideNode);
    const Attr::AttributeHandle& getBattleNode() const { return m_battleNode; }

    // --- Persons and captives (SLPlayerPersons.cpp) ---
    // Persons of this nation whose first attack aims at that nation (or at
    // a person gone or serving it) stop.
    void cancelAttacksOn(int32_t playerId);
    // A city passed to `newOwnerId` (city null: anywhere): a nation left
    // without cities lets its persons go; persons in the city's zone on the
    // new owner's ground are captured by an enemy or leave for a refuge.
    void onCityCaptured(int32_t newOwnerId, SLCity* city, SLCity* refuge);
    // The person stops; false when it was a captive already.
    bool addCaptive(SLPerson* person);
    void removeCaptive(int32_t personId);
    // The computer player decides every captive's fate.
    void processCaptives();
    void executeCaptive(SLPerson* person);
    void pardonCaptive(SLPerson* person);
    void hireCaptive(SLPerson* person);
    // Joins the nation at the position (the message unless "Rebel" or loading).
    void hirePerson(SLPerson* person, const Vector3& position);
    // The first waiting hiring query of the person in another nation's
    // waiting queue (by nation id) goes.
    void removeFromOtherHiringQueues(const SLPerson* person);
    void watchCaptive(SLPerson* person);
    // The captive escapes into a refuge city (true) with 0.04 x its levels.
    bool tryRunAwayFromFate(SLPerson* person);
    // The city of the person's zone, then its neighbours from the last:
    // the first of the nation or an ally of it, none close to `other`.
    static SLCity* findRefugeCity(const SLPlayer* nation, SLPerson* person, SLPerson* other);
    void removePerson(int32_t personId);
    void dischargePerson(SLPerson* person);
    void setMainPerson(SLPerson* person);
    // The "MainPersonChangeBlocking" timer runs and there is a main person
    // (the human player sees the box saying until when).
    bool isMainPersonChangeBlocked();
    bool canHirePerson() const;
    // Without cities a living nation dies; its IsAlive.
    bool checkDeath();

    // --- Death ---
    // After IsAlive was cleared: the nation's persons leave it.
    void makeDead();

    // --- Save (the nation's node "Player_" + id) ---
    void bindAttributes(bool loading, const Attr::AttributeHandle& node);
    void store(const Attr::AttributeHandle& parent);
    // False, nothing changed, without the nation's node.
    bool restore(const Attr::AttributeHandle& parent);

    // --- Parts ---
    SLBudget* getBudget() const { return m_budget.get(); }
    SLPlayerFactors* getFactors() const { return m_factors.get(); }
    SLDiplomacy* getDiplomacy() const { return m_diplomacy.get(); }
    CPoliticSystem* getPoliticSystem() const { return m_politics.get(); }
    SLPlayerAI* getAI() const { return m_ai.get(); }
    SLDailyProcessesQueue<SLPlayer, SLPlayerCommand>* getDailyQueue() const { return m_dailyQueue.get(); }
    const Attr::AttributeHandle& getCampaignNode() const { return m_campaignNode; }
    // The query prototypes and the waiting queue; the stack of technologies.
    GlobalConstructionStack* getConstructionStack() const { return m_constructionTable.get(); }
    SLPlayerConstructionStack* getPlayerConstructionStack() const { return m_constructionStack.get(); }
    SLScience* getScience() const { return m_science.get(); }
    // What the nation has selected on the map; made on first request (null
    // without a registered maker).
    SLSelection* getSelection();
    // The same as the input's selection helper; defined with the helper,
    // above the model, which never calls it.
    CSLSelectHelper* getSelectHelper();

    // The ids of the persons serving the nation; the main person first.
    std::vector<int32_t> personIds;
    std::vector<int32_t> captiveIds;
    std::vector<std::string> cityIds;
    int32_t MainPersonId = -1;
    bool IsAlive = true;
    int32_t CurrentDay = 0;
    int32_t WeekRndShift = 0;
    int32_t MonthRndShift = 0;
    int32_t YearRndShift = 0;
    int32_t ArmySquadsLimit = 50;
    bool started = false;

private:
    void build();
    void showCaptiveMessage(const std::string& key, const SLPerson* person) const;

    int32_t m_id;
    Attr::AttributeHandle m_campaignNode;
    WString m_nationW;
    std::string m_nation;
    std::unique_ptr<SLPlayerAI> m_ai;
    std::unique_ptr<SLDiplomacy> m_diplomacy;
    std::unique_ptr<SLBudget> m_budget;
    Attr::AttributeHandle m_battleNode;
    std::unique_ptr<CPoliticSystem> m_politics;
    Color m_color;
    int32_t m_rating = 0;
    std::unique_ptr<SLDailyProcessesQueue<SLPlayer, SLPlayerCommand>> m_dailyQueue;
    std::unique_ptr<SLPlayerFactors> m_factors;
    std::unique_ptr<SLSelection> m_selection;
    std::unique_ptr<GlobalConstructionStack> m_constructionTable;
    std::unique_ptr<SLPlayerConstructionStack> m_constructionStack;
    std::unique_ptr<SLScience> m_science;
};
