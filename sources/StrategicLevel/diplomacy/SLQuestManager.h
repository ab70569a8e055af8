// SLQuest and SLQuestManager: the campaign's quests. Each quest is an entry
// of the table "Quests" of the game parameters; the manager holds the
// quests of one game in five lists (historic ones still to come, active,
// completed, tutorial steps still to come, the random pool) and saves them
// with the game: per quest its remaining days, status, end date and script
// parameters, the rest comes from the table again.
//
// Each game day the active quests are checked (fulfilled, out of time), and
// on a day none ended a historic quest of that date is activated, else the
// random pool may give one; the tutorial activates its next step. Quests
// are announced in a hypertext box and their results in a box, the game's
// log and a sound. The quests panel and the tutorial's lighting come with
// the quests' interface. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "platform/CodePage.h"
#include "platform/SystemTime.h"
#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SLCity;
class SLPlayer;
namespace ScriptMgr {
class ScriptFunctionSet;
}

enum SLQuestStatus : int32_t {
    QUEST_INACTIVE = 0,
    QUEST_ACTIVE = 1,
    QUEST_FAILED = 2,
    QUEST_FULFILLED = 3,
    QUEST_SKIPPED = 4,
};

class SLQuest {
public:
    virtual ~SLQuest();
    SLQuest(const SLQuest&) = delete;
    SLQuest& operator=(const SLQuest&) = delete;

    // The class name a save gives the quest.
    virtual std::string getClassName() const = 0;

    const std::string& getId() const { return m_entry->name; }
    const Attr::AttributeHandle& getDesc() const { return m_entry; }
    // The text of the entry's child; empty when absent.
    std::string getField(const std::string& name) const;
    bool isQuick() const;
    // "Time" of the entry, 10 without one.
    void resetTime();
    void resetScriptParams();
    // The quest's "Conditions" hold: true for none, false when the chunk
    // leaves no "sl_quests_check_condition" or it fails.
    bool checkConditions();
    // "AvailableCondition" holds; true for none or an undefined function.
    bool isAvailable();
    // Once a day while active: false once the quest has ended (fulfilled,
    // out of time, or its status set elsewhere).
    bool dailyCheck();

    void save(const Attr::AttributeHandle& node) const;
    // Over a quest just made from the entry "Id" names.
    bool load(const Attr::AttributeHandle& node);

    int32_t time = 10;
    SYSTEMTIME endDate {};
    int32_t status = QUEST_INACTIVE;
    std::string conditionsText;
    LuaPlus::LuaObject scriptParams;

    // The code field with the entry's parameters put in.
    std::string substitutedField(const std::string& name) const;

protected:
    explicit SLQuest(const Attr::AttributeHandle& entry);
    virtual bool isTutorial() const { return false; }

private:
    Attr::AttributeHandle m_entry;
};

class SLHistoricQuest : public SLQuest {
public:
    explicit SLHistoricQuest(const Attr::AttributeHandle& entry);
    std::string getClassName() const override { return "SLHistoricQuest"; }
    // "Date" ("yyyy.mm.dd"); year 0 without one.
    SYSTEMTIME date {};
};

class SLRandomQuest : public SLQuest {
public:
    explicit SLRandomQuest(const Attr::AttributeHandle& entry)
        : SLQuest(entry)
    {
    }
    std::string getClassName() const override { return "SLRandomQuest"; }
};

class SLTutorialQuest : public SLQuest {
public:
    explicit SLTutorialQuest(const Attr::AttributeHandle& entry)
        : SLQuest(entry)
    {
    }
    std::string getClassName() const override { return "SLTutorialQuest"; }

protected:
    bool isTutorial() const override { return true; }
};

using SLQuestList = std::vector<std::unique_ptr<SLQuest>>;

class SLQuestManager : public QCC::Singleton<SLQuestManager> {
public:
    // The quests of the table: the owner's historic ones, every random one,
    // and the tutorial's steps (identifiers holding the tutorial's name);
    // any step makes the game the tutorial.
    SLQuestManager(const SLPlayer* owner, const std::string& tutorialName,
        const Attr::AttributeHandle& gameParams = Attr::nullAttribute());
    ~SLQuestManager() override;

    // Drops every quest.
    void clear();
    // On the level's date.
    void dailyUpdate();
    // On that date (a game without a level, tools and tests).
    void dailyUpdate(const SYSTEMTIME& today);
    // The active quests check their building and squad conditions (noted
    // in SLStandInCalls until the quests' daily logic comes).
    void onBuildingConstructed(const std::string& building, SLCity* city);
    void onSquadConstructed(const std::string& type, const std::string& cityId);

    // The quick quest's box answered: accepted or refused.
    void completeQuickQuest(std::string id, bool accept);
    // One historic quest due today activated; false when none.
    bool updateHistoricQuests();
    bool updateHistoricQuests(const SYSTEMTIME& today);
    bool isQuestActive(const std::string& id) const { return findQuest(id, activeQuests) != nullptr; }

    bool isTutorial() const { return m_tutorialMode; }
    bool isEnabled() const { return m_isEnabled; }

    SLQuest* findQuest(const std::string& id, const SLQuestList& list) const;
    // Active, historic, completed, random (never the tutorial steps).
    SLQuest* findQuestInLists(const std::string& id) const;

    // The child "SLQuestManager" of the save module.
    void save(const Attr::AttributeHandle& module) const;
    // False, the game then without quests, when the module has none.
    bool load(const Attr::AttributeHandle& module);

    SLQuestList historicQuests;
    SLQuestList activeQuests;
    SLQuestList completedQuests;
    SLQuestList randomQuests;
    SLQuestList tutorialQuests;
    int32_t daysSinceRandomQuest = 0;
    int32_t randomQuestPeriod = 0;

private:
    // True when a quest ended today.
    bool updateActiveQuests();
    bool generateRandomQuest();
    bool updateTutorialQuests();
    void activateQuest(std::unique_ptr<SLQuest> quest);
    void showQuestBox(SLQuest* quest);
    void applyQuestResult(SLQuest* quest);
    // The ended quest leaves the active ones: to the completed, or back to the pool.
    void retireQuest(SLQuest* quest);
    // The "Ancestor" pairs (quest, word) hold among the completed quests.
    bool ancestorsHold(const std::string& ancestor, bool tutorial) const;

    // One saved list back; false for a missing table or an unknown "Type".
    bool loadList(const Attr::AttributeHandle& node, SLQuestList& list) const;
    // A new quest of the class over the table's entry; null for neither.
    std::unique_ptr<SLQuest> makeQuest(const std::string& className, const std::string& id) const;

    Attr::AttributeHandle m_table;
    bool m_isEnabled = true;
    bool m_tutorialMode = false;
    LuaPlus::LuaObject m_globalParams;
    // The day the quests run on; year 0 without one.
    SYSTEMTIME m_today {};
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_scriptFunctions;
};
