// SLPerson: one commander, leader, minister or agent of the person table.
// Out of the game until a nation hires it; then it stands on the map as a
// figure, walks along its paths under the crossing rules of the territories
// it enters (SLPersonMovement.cpp), keeps the cities inside its profession
// radii (SLPersonRadius.cpp), sails between ports (SLPersonSeaRoute), leads
// an army and follows its queue of orders. The person manager owns every
// person; others keep ids. Main thread only.
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLDailyProcessesQueue.h"
#include "StrategicLevel/objects/SLGameObject.h"
#include "StrategicLevel/objects/SLMovableGameObject.h"
#include "commands/queue/ObjectCmdQueue.h"
#include "foundation/PtrArray.h"
#include "foundation/attr/Attribute.h"
#include "foundation/script/ScriptBound.h"
#include "platform/CodePage.h"
#include "platform/SystemTime.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

class AbstractCmdQueue;
class SLCity;
class SLFortification;
class SLPersonAbilities;
class SLPersonFactors;
class SLPersonSeaRoute;
class SLPlayer;
class SLAttackPersonActionCmd;
class SLWarAITask;
class SLSpyAbility;

// Bits of a person's flag word.
enum : uint32_t {
    SLPERSON_FORT_MODE = 0x1, // a fortification is being built by the person
    SLPERSON_NO_HILITE = 0x2, // the level-up effect shows (no highlight meanwhile)
    SLPERSON_NEUTRAL_CROSSING = 0x4, // a neutral crossing is pending or accepted
    SLPERSON_QUEST_LOCK = 0x8,
    SLPERSON_DIPLOMATIC_IMMUNITY = 0x10,
    SLPERSON_SCIENCE_FACTOR = 0x20,
    SLPERSON_QUEST_PERSON = 0x40,
    SLPERSON_CROSS_FOREIGN = 0x100, // a target chosen without Shift: the route avoids neutral lands
    SLPERSON_NOT_MOVABLE = 0x200, // movement disabled, no automatic return home
    SLPERSON_WATCH_MODE = 0x800,
    SLPERSON_CAN_UPGRADE = 0x1000,
    SLPERSON_NO_HILITE_2 = 0x2000, // the cast effect shows
};

class SLPerson : public SLMovableGameObject, public SLGameObject, public ScriptMgr::ScriptBound {
public:
    static constexpr const char* kSeaModeSound = "SeaMode";

    // From the table row (null: a person of no row, the test and tool
    // persons). Dates, nation, politic type, portrait, quest flag and the
    // professions of the row.
    SLPerson(int32_t id, const Attr::AttributeHandle& row);
    ~SLPerson() override;

    int32_t getId() const { return m_id; }
    // The row's node name; empty without a row.
    const std::string& getName() const { return m_name; }
    const Attr::AttributeHandle& getTableRow() const { return m_row; }

    // --- Owner ---
    SLPlayer* getPlayer() const { return m_player; }
    // -1 for a person no nation holds.
    int32_t getPlayerId() const { return m_playerId; }
    // Hiring, capture and release: in the game exactly with a player.
    void setPlayer(SLPlayer* player);
    // A nation id with no nation object behind it (tests and tools).
    void setPlayerId(int32_t playerId);
    bool isInGame() const { return m_inGame; }
    bool isDead() const { return m_dead; }
    void setDead(bool dead) { m_dead = dead; }
    // The nation's human player without its AI.
    bool isHumanControlled() const;

    // --- Row values ---
    int32_t getPoliticType() const { return m_politicType; }
    const std::string& getNation() const { return m_nation; }
    const std::string& getPortrait() const { return m_portrait; }
    const SYSTEMTIME& getBirthDate() const { return m_birth; }
    const SYSTEMTIME& getDeathDate() const { return m_death; }
    // False when the row's date was missing or no calendar date: no age
    // limit, no death.
    bool hasBirthDate() const { return m_hasBirth; }
    bool hasDeathDate() const { return m_hasDeath; }
    float getExperienceCoefficient() const { return m_expCoefficient; }

    // --- Names ---
    // "IDS_Fullname_" + name, or with the flag the title of "IDS_ShortBio_" + name.
    WString getNameText(bool biography) const;
    // First and last name texts with a blank between.
    WString getFullName() const;
    // "J. Smith": the first name's initial and the last name.
    WString getNameW() const;

    // --- Cost ---
    // 0 for a null player.
    float getHireCost(const SLPlayer* player) const;

    // --- Work ---
    void update() override;
    void dailyUpdate(int32_t day);
    void stop() override;
    void onStop() override;
    float getSpeed() override;
    // The figure, made on first request.
    SLMovableFish* getFish() override;
    SLMovableFish* getFishRenderObject() override { return getFish(); }
    void select() override;
    void unselect() override;
    SLTimerCmd* findTimer(const std::string& name, int32_t authorId) override;

    // --- Timed figure effects ---
    // The figure shows "PersonCast" for 3 seconds; nothing while it does or
    // without a drawn figure.
    void startCastEffect();
    // The fast-selection panel's 3-second "PersonLevelUp" look, the same way.
    void startLevelUpEffect();
    // The timers' ends: the figure's selected or plain look comes back.
    void onCastEffectEnd();
    void onLevelUpEffectEnd();
    static constexpr float kFigureEffectSeconds = 3.0f;
    // Takes ownership: a timer or agent joins the person's daily processes.
    void addDailyProcess(AbstractCommand* process) { m_dailyQueue->addProcess(process); }
    // Out of the game: skills, fortification, figure, squads and radius lists go.
    void removeFromGame();

    // --- Army ---
    SLArmy* getArmy() const { return army.get(); }
    SLArmy* createArmy();
    SLArmyHandle army;
    bool hasArmy() const;
    bool hasSquads() const;
    // An army with squads not of the class "plane".
    bool hasLandSquads() const;
    bool canEnterForeignTerritory() const;
    bool canEnterEnemyTerritory() const;
    // The map controls' tests give a person the look of an army without
    // squads of its own; a real army answers otherwise.
    void setArmyPresence(bool hasArmy, int32_t squadCount, bool hasLandSquads, float radius);

    // --- Fortification (the zone city's) ---
    bool startFortification();
    void stopFortification();

    bool isLeader() const;
    bool isMainPerson() const;
    float getCaptureChance() const;

    // --- Movement rules (SLPersonMovement.cpp) ---
    bool canMoveTo(const Vector3& point, bool silent = false);
    // True when it changed some nation's passability: the caller resets.
    bool setAccessibleTerritories();
    bool planPath(const Vector3& start, const Vector3& destination, std::deque<Vector3>* path, bool silent);
    bool findPath(const Vector3& destination, bool silent) override;
    bool hasFastPath(const Vector3& start, const Vector3& destination, int32_t routeKey);
    float getPathLength(const Vector3& destination);
    void setPos(const Vector3& point) override;
    void onMove();
    bool findRouteToCity(SLCity* city);
    bool moveToCityBySea(SLCity* city, AbstractCmdQueue* queue);
    bool moveToCityBySea(SLCity* city);
    bool moveToPointBySea(const Vector3& point, AbstractCmdQueue* queue);
    void goToHome();
    void teleportToCity(SLCity* city);

    // --- Order builders (SLPersonOrders.cpp): the orders go to the end of
    // the action queue ---
    // Null at sea, without an army profession, or when a human nation's
    // first update already ended it.
    SLAttackPersonActionCmd* addAttackPersonAction(SLPerson* target);
    bool addAttackCityAction(SLCity* city);
    bool addAttackFortAction(SLFortification* fortification);
    void addForcesExchangeActions(
        SLPerson* other, SLCity* city, SLFortification* fortification, float tolerance);
    // Settles the relations before an attack on the nation.
    void prepareWarAgainst(SLPlayer* target);

    // --- War task (owned by the nation's war AI) ---
    SLWarAITask* getTaskAI() const { return m_taskAI; }
    // A task replaced is removed from its war AI.
    void setTaskAI(SLWarAITask* task);
    // Forgets the task without touching the war AI (it removes it itself).
    void dropTaskAI() { m_taskAI = nullptr; }

    // --- Save (SLPersonSave.cpp) ---
    // "Person_" + id under the parent.
    void store(const Attr::AttributeHandle& parent) override;
    // The two bases' restores differ in their results, so the person's
    // has a name of its own. Always true.
    bool restorePerson(const Attr::AttributeHandle& node);
    // "Id" and the block "SLPersonBinary" (older named fields when reading).
    void bindBinary(bool loading, const Attr::AttributeHandle& node);
    // The selected and unselected figure effects of the save block.
    std::string effectNameSel;
    std::string effectNameUnsel;

    // --- Cities in the profession radii (SLPersonRadius.cpp) ---
    void updateCitiesInRadiuses();
    bool isCityInRadius(const SLCity* city, const std::string& profession) const;
    void getCitiesInProfRadius(const std::string& profession, PtrArray& out);
    bool isPointInProfRadius(const std::string& profession, const Vector3& point);
    // The largest army profession radius, truncated; -1 without one.
    int32_t getMaxArmyRadius(std::string* professionName = nullptr) const;
    void clearCitiesInRadiuses();
    bool addBattleArmies(SLArmySquads& lists);
    const std::map<std::string, PtrArray>& getCitiesInRadius() const { return m_citiesInRadius; }

    // --- Visibility and espionage (SLPersonVisibility.cpp, SLEspionage.cpp) ---
    // Whether the nation (-1: none) sees the person on the map; `forced`
    // ignores the debug mode.
    bool isVisibleForPlayer(int32_t playerId, bool forced);
    // The spy stands within this person's "Spy" radius.
    bool isInSpyRadius(const SLSpyAbility& spy) const;

    // --- Sea ---
    bool isAtSea() const;
    // Ends the voyage and forgets its display.
    void resetSeaTransfer();

    // --- Parts ---
    SLPersonAbilities* getAbilities() const { return m_abilities.get(); }
    SLPersonFactors* getFactors() const { return m_factors.get(); }
    SLPersonSeaRoute* getSeaRoute() const { return m_seaRoute.get(); }
    ObjectCmdQueue<SLPerson>* getActionQueue() const { return m_actionQueue.get(); }
    ObjectCmdQueue<SLPerson>* getDailyQueue() const { return m_dailyQueue.get(); }

    uint32_t getFlags() const { return m_flags; }
    bool hasFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    void setFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

    // The render groups of the figure, highlighted and plain.
    std::string hiliteRenderGroup = "PersonHilite";
    std::string normalRenderGroup = "Normal";
    float antiKillerFactor = 1.0f;

private:
    // A script hook with the person's object; a script error is logged and
    // the caller goes on.
    void callHook(const char* name);
    bool armyHasSquads() const;
    void stopForRefusedStep();
    void startFigureEffect(const char* effect, uint32_t flag, void (SLPerson::*onEnd)());
    void endFigureEffect(uint32_t flag);

    int32_t m_id;
    Attr::AttributeHandle m_row;
    std::string m_name;
    SLPlayer* m_player = nullptr;
    int32_t m_playerId = -1;
    int32_t m_politicType = 0;
    bool m_inGame = false;
    bool m_dead = false;
    bool m_clearRequest = false;
    uint32_t m_flags = 0;
    std::string m_nation;
    std::string m_portrait = "portrait";
    float m_expCoefficient = 1.0f;
    SYSTEMTIME m_birth {};
    SYSTEMTIME m_death {};
    bool m_hasBirth = false;
    bool m_hasDeath = false;
    // The days the fortification under way takes in all (-1 none).
    int32_t m_fortBuildDays = -1;
    struct ArmyPresence {
        bool hasArmy = false;
        int32_t squads = 0;
        bool landSquads = false;
        float radius = 0.0f;
    };
    std::optional<ArmyPresence> m_armyPresence;
    std::map<std::string, PtrArray> m_citiesInRadius;
    std::unique_ptr<SLPersonFactors> m_factors;
    std::unique_ptr<ObjectCmdQueue<SLPerson>> m_actionQueue;
    std::unique_ptr<SLPersonAbilities> m_abilities;
    std::unique_ptr<SLDailyProcessesQueue<SLPerson, AbstractCommand>> m_dailyQueue;
    std::unique_ptr<SLPersonSeaRoute> m_seaRoute;
    SLWarAITask* m_taskAI = nullptr;
    // Dropped with the person: its figure-effect timers then end quietly.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Reads a person date, "day.month.year"; false, with `date` left zero, for
// missing text, "0.0.0" or anything that is not a calendar date.
bool readPersonDate(const std::string& text, SYSTEMTIME& date);
