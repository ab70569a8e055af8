// SLCity: one city of the strategic map, built by the city manager from its
// row of "StrategicCitiesStartParams" and its map object. It owns its
// factors, politics, daily processes (agents and timers) and figure, and
// does its day in dailyUpdate: resources, population, the weekly work on its
// owner's weekday, the daily processes. A city without owner skips every
// step that needs one. Ids: getId() is the city's index in the manager,
// getName() its id text (the row's name). Main thread only.
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLDailyProcessesQueue.h"
#include "StrategicLevel/cities/CCityFactors.h"
#include "StrategicLevel/objects/SLGameObject.h"
#include "foundation/FlagObject.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "foundation/script/ScriptBound.h"
#include "platform/CodePage.h"
#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SLCityBuildings;
class SLCityCommand;
class SLCityFish;
class SLCityPolitics;
class SLFortification;
class SLPerson;
class SLPlayer;
class SLTimerCmd;
class SLCityTimerCmd;
class SLLocalConstructionStack;
struct SLCityMapObject;

// Bits of the city's flag word.
enum : uint32_t {
    SLCITY_INSTANT_SQUAD = 0x1,
    SLCITY_HILITE = 0x2,
    SLCITY_INSTANT_BUILDING = 0x4,
    SLCITY_INFLUENCE_IMMUNE = 0x8,
    SLCITY_FREE_CONSTRUCTION = 0x10,
};

class SLCity : public ScriptMgr::ScriptBound, public QCC::FlagObject<uint32_t> {
public:
    using DailyQueue = SLDailyProcessesQueue<SLCity, SLCityCommand>;

    // From the start row (its name is the city's id) and the city's map
    // object (null: a city without figure).
    SLCity(int32_t index, const Attr::AttributeHandle& startRow, const SLCityMapObject* mapObject);
    // A city of a small map made by tests and tools: no row, a figure at `pos`.
    SLCity(int32_t index, std::string id, const Vector3& pos);
    ~SLCity() override;
    SLCity(const SLCity&) = delete;
    SLCity& operator=(const SLCity&) = delete;

    // --- Identity ---
    int32_t getId() const { return m_index; }
    const std::string& getName() const { return m_id; }
    WString getNameW() const { return m_nameW; }
    // The strings-table text of ZoneId + "_zone".
    WString getZoneNameW() const;
    const std::string& getZoneId() const { return ZoneId; }
    const std::string& getNation() const { return Nation; }
    Attr::AttributeHandle getParamsNode() const { return m_paramsNode; }
    // The row's "TacticMap"; empty without one.
    std::string getTacticMap() const;
    bool isStarted() const { return m_started; }

    // --- Owner ---
    // Reasons of a change of owner: the first owner of a new game, a
    // capture (battles, scripts), a rebellion with and without its army, a
    // rebel city turning neutral.
    static constexpr int32_t kStartOfGame = 6;
    static constexpr int32_t kCapture = 6;
    static constexpr int32_t kRebellionWithArmy = 5;
    static constexpr int32_t kRebellion = 3;
    static constexpr int32_t kRebelToNeutral = 0;
    int32_t getPlayerId() const { return m_playerId; }
    // Null when the city has no owner or the id is outside the nations.
    SLPlayer* getPlayer() const;
    // A new owner for a reason (6 battles, captures, scripts and the new
    // game; 5 and 3 rebellions; 0 a rebel city turning neutral): lists,
    // diplomacy, capital, timers, persons, messages, colours and zone
    // history follow in their order (SLCityCapture.cpp). Nothing when the
    // owner stays; refused, logged, for an id that names no nation. While a
    // save is read only the owner and the lists change.
    void setPlayer(int32_t playerId, int32_t reason = 0);
    void updatePlayerColours();
    // The persons whose profession radius holds the city are told by script.
    void notifyPersonsGoingOut();
    void notifyPersonsEntering();
    // This city, the capital, hands its "Residence" to `capital` (null: none);
    // false for a city without it or a capital of another owner.
    bool migrateCapitalTo(SLCity* capital);
    // Before a capture: the owner's largest other city becomes the capital.
    void migrateCapitalOnCapture();
    // Daily for a rebel city: back to "Neutral" after the rebel time.
    void convertRebelToNeutral();

    // --- Rebellion and epidemics (SLCityRebellion.cpp, SLCityEpidemic.cpp) ---
    // Weekly: at the last dissent stage the city rebels (the human player
    // is asked first).
    void updateRebellion();
    void startRebellion(bool withArmy);
    // The squads that go over to the former owner: int((draw x 0.6 + 0.2) x
    // squads), a fifth to four fifths.
    static int32_t rebellionDefectors(float draw, int32_t squads);
    void addRebelSquads();
    // Retaken by the person's nation (the temporary person of a rebellion,
    // id -1: the former owner, whose squads join the garrison).
    void stopRebellion(SLPerson* person);
    bool canCatchEpidemic() const;
    void startEpidemic(int32_t day);
    void stopEpidemic();
    // The fortification placed by the map, or null.
    SLFortification* getFortification() const { return m_fortification.get(); }
    void setFortification(std::unique_ptr<SLFortification> fortification);
    // New game: the dissent level applied again, the owner of "Nation"
    // (reason 6), the "Buildings" built.
    void applyStartParams();

    // --- Figure ---
    SLCityFish* getFish() const { return m_fish.get(); }
    // The figure's position; the zero vector without a figure.
    const Vector3& getFishPos() const;
    const Vector3& getPos() const { return getFishPos(); }
    bool isSelected() const { return m_selected; }
    // The human player's selection: the sound, then the light.
    void select();
    // The selection dropped the city; its light goes out.
    void unselect();
    // Lit stays on while the city is selected.
    void setHilite(bool lit);
    // The figure's light blinks every `period` ms from `now`.
    void setFlashing(bool on, uint32_t now);
    bool isFlashing() const { return m_flashing; }
    // Every frame while the figures are shown (the tick count; `now` for tests).
    void updateFlashing();
    void updateFlashing(uint32_t now);
    static void playSelectSound();
    static void stopSelectSound();

    // --- Queries ---
    bool hasBuilding(const std::string& building) const;
    bool hasResidence() const { return hasBuilding("Residence"); }
    // min(limit, 50) - squads - squads being built; may be negative.
    static int32_t freeGarrisonSlots(int32_t squadsLimit, int32_t squads, int32_t squadQueries);
    int32_t getFreeGarrisonSlots() const;
    // A city of that nation borders this city's zone.
    bool hasBordersOn(int32_t playerId) const;
    // The city's node in the city graph has a sea link.
    bool isSeaCity() const;
    float getRealLifeQuality() const;

    // --- The day ---
    void dailyUpdate(int32_t day);
    // The day count of the running or last daily update (the level's day
    // counter, as the manager passes it).
    int32_t getCurrentDay() const { return m_currentDay; }
    float getRealWeekIndustry() const;
    float getRealWeekEducation() const;
    int32_t getLeaderBonus() const;
    void updateResources();
    // The weekly change, also kept in dpopulation.
    float getPopulationGrowth();
    void updatePopulation();
    void updateFactors();
    // The owner is run by its computer player (not MyPlayerId).
    bool isAIOwned(const SLPlayer* owner) const;

    // --- Agents and timers (SLCityCmds.cpp) ---
    void addAgent(int32_t playerId);
    bool hasAgent(int32_t playerId) const;
    void removeAgent(int32_t playerId);
    void removeAllAgents();
    // The first timer of the name by that author (-1 any); null when none.
    SLTimerCmd* findTimer(const std::string& name, int32_t authorId) const;
    SLCityTimerCmd* findCityTimer(const std::string& name, int32_t authorId) const;
    void getTimers(std::vector<SLCityTimerCmd*>& out) const;
    // Adds a timer unless one of that name and author runs; false then.
    bool addTimer(const std::string& name, int32_t authorId, int32_t duration, const std::string& function,
        const LuaPlus::LuaObject& params);
    // Only city timers of this city are removed.
    void removeTimer(SLTimerCmd* timer);
    void removeTimersOnCapture(int32_t capturingPlayerId);
    DailyQueue* getDailyQueue() const { return m_dailyQueue.get(); }
    void addDailyCommand(SLCityCommand* command);

    // --- Parts ---
    CCityFactors* getFactors() const { return m_factors.get(); }
    // The garrison, made with the city; it follows the city's owner.
    SLArmy* getArmy() const { return army.get(); }
    SLArmyHandle army;
    SLCityPolitics* getPolitics() const { return m_politics.get(); }
    // The skill influences scripts put on the city (saved with it).
    SLGameObject* getSkillInfluences() const { return m_influences.get(); }
    // The built buildings, and the production queues of buildings and squads.
    SLCityBuildings* getBuildings() const { return m_buildings.get(); }
    SLLocalConstructionStack* getConstructionStack() const { return m_constructionStack.get(); }
    // The city's table for scripts (nil without a script manager).
    LuaPlus::LuaObject getScriptObject() const { return m_scriptObject; }

    // --- Save (the city's node; SLCitySave.cpp) ---
    void store(const Attr::AttributeHandle& node);
    // False, nothing changed, for a null node. A loaded city counts as
    // started; its owner is set without a change of owner.
    bool restore(const Attr::AttributeHandle& node);
    // The block "SLCity" (or, reading a save without it, the older named
    // attributes).
    void bindAttributes(bool loading, const Attr::AttributeHandle& node);

    // Fields the Parts name.
    int32_t OldPlayerId = -1;
    int32_t GameState = 0;
    std::string Nation;
    int32_t PlayerChangingDay = -1;
    bool IsEpidemic = false;
    int32_t EpidemicStartTime = 0;
    bool IsAutoBuilding = true;
    std::string CityType;
    std::string ZoneId;
    std::string mBuildingForAIBuilding;

    // The city under the mouse cursor, asked by the flashing; the map's
    // selection fills it in.
    using CityUnderCursorFunction = const SLCity* (*)();
    static void setCityUnderCursorFunction(CityUnderCursorFunction function);
    // The Leader level of a person (-1 without the profession); the
    // persons' abilities fill it in.
    using LeaderLevelFunction = int32_t (*)(int32_t personId);
    static void setLeaderLevelFunction(LeaderLevelFunction function);
    // -1 without the function.
    static int32_t leaderLevel(int32_t personId);

private:
    friend class SLCityManager;
    void init();
    void makeScriptObject();
    void weeklyWork(SLPlayer* owner);
    // Owner's nation name test (false without an owner).
    static bool isNation(const SLPlayer* owner, const char* nation);
    // The level's day counter (the last daily update's day without a level).
    int32_t levelDay() const;
    void changeOwnerQuietly(int32_t playerId);
    void notifyPersons(const char* hookName);
    void addRebellionFactors(float sign);
    // Part of the garrison goes over to the former owner and fights at once.
    void takeSidesInRebellion();
    void addEpidemicFactors(float sign);
    void postEpidemicNews(const char* messageKey, const char* boxKey);

    int32_t m_index;
    int32_t m_currentDay = 0;
    bool m_started = false;
    Attr::AttributeHandle m_paramsNode;
    std::unique_ptr<CCityFactors> m_factors;
    std::string m_id;
    WString m_nameW;
    int32_t m_playerId = -1;
    bool m_selected = false;
    Vector3 m_position;
    std::unique_ptr<SLCityPolitics> m_politics;
    std::unique_ptr<SLGameObject> m_influences;
    std::unique_ptr<SLCityFish> m_fish;
    std::unique_ptr<DailyQueue> m_dailyQueue;
    bool m_flashing = false;
    uint32_t m_flashPeriod = 0;
    uint32_t m_lastFlashChange = 0;
    uint32_t m_flashDuration = 0;
    uint32_t m_flashStart = 0;
    LuaPlus::LuaObject m_scriptObject;
    std::unique_ptr<SLFortification> m_fortification;
    std::unique_ptr<SLLocalConstructionStack> m_constructionStack;
    std::unique_ptr<SLCityBuildings> m_buildings;
};
