// SLGame: the running strategic game as its model sees it: the date and the
// day counter, the day's random number, the quest manager, the battle
// hand-over and whether a save is being read. The level is the one game;
// the model reaches it here instead of the level, so the model knows
// nothing of the screens.
//
// SLGameScreens is what the model asks of the screens and the input: a
// main bar to refresh, object panels to empty, a selection to drop. The
// level fills it; with no screens (a headless game, a model test) every
// request does nothing. These are called on events, never per city or per
// person of a daily step. Main thread only.
#pragma once

#include "foundation/FlagObject.h"
#include "platform/CodePage.h"
#include "platform/SystemTime.h"

#include <cstdint>
#include <memory>
#include <string>

class SLArmy;
class SLBattles;
class SLPerson;
class SLPlayer;
class SLQuestManager;

// A script's request to pick a skill's target on the map.
struct SLSkillTargetRequest {
    enum Kind { Person, City, CityOrPerson };
    Kind kind = Person;
    SLPerson* person = nullptr;
    std::string skill;
    // Nation ids split at "|".
    std::string nations;
    // Only targets in the person's profession radius.
    bool inRadius = false;
    bool onlyCapital = false;
};

class SLGameScreens {
public:
    virtual ~SLGameScreens() = default;

    // The main bar shows the human nation's figures anew.
    virtual void updateMainBar() { }
    // The middle panel shows no page and the right panel is emptied.
    virtual void resetObjectPanels() { }
    // The main bar's warning that the budget runs short, on or off.
    virtual void showBalanceAlert(bool) { }
    // A control state about the person gives way to the common state, at
    // the next frame (the state leaving may be the very caller).
    virtual void dropPersonSelection(const SLPerson*) { }
    // A skill's target selection is over: its mode is cleared, and a
    // person still selected gets the person-selected state back.
    virtual void leaveTargetSelection() { }
    // The prisoners panel for the human player's captives, unless the
    // battle's result or a hypertext box is on screen.
    virtual void openCaptivesPanel(SLPlayer*) { }
    // The swap dialog between the other army and the person's.
    virtual void openArmySwap(SLArmy*, const WString&, SLPerson*) { }
    // The map waits for the player to pick the skill's target.
    virtual void selectSkillTarget(const SLSkillTargetRequest&) { }
    // The fortification of the city (by its index) is going away: its
    // floating panel goes with it.
    virtual void removeFortificationPanel(int32_t) { }
};

// Bits of the game's flag byte (saved as "Flags").
enum : uint8_t {
    SL_SHOW_ALL_RADII = 0x1, // radius circles of all the human player's persons and city armies
    SL_WAR_VIDEO_1 = 0x2, // the first war-start video is still to be played
    SL_WAR_VIDEO_2 = 0x4, // the second war-start video is still to be played
    SL_LANDING_VIDEO = 0x8, // the landing video is still to be played
};

// True when no console variable of that name exists or its value is true
// (the gameplay options: "OptionsGameplay_HistoricalEvents_Check" ...).
bool isOptionEnabled(const std::string& name);

class SLGame : public QCC::FlagObject<uint8_t> {
public:
    SLGame();
    virtual ~SLGame();
    SLGame(const SLGame&) = delete;
    SLGame& operator=(const SLGame&) = delete;

    // The running game; null without one.
    static SLGame* get() { return s_game; }

    SYSTEMTIME& getDate() { return m_date; }
    const SYSTEMTIME& getDate() const { return m_date; }
    void setDate(const SYSTEMTIME& date) { m_date = date; }
    int32_t getDayCounter() const { return m_dayCounter; }
    int32_t getWeekCounter() const { return m_weekCounter; }
    int32_t getLastDay() const { return m_lastDay; }
    // As a restore sets them.
    void setCounters(int32_t dayCounter, int32_t weekCounter, int32_t lastDay);
    // a + r (b - a) with the game's float random r, drawn anew once per
    // game day (the new one serves the next call).
    float getRangeRandom(float a, float b);
    float getFloatRandom() const { return m_floatRandom; }

    // The game's human nation, or null.
    virtual SLPlayer* getMyPlayer() const = 0;

    // The script line that plays the war-start video due now, taking it
    // (each plays once); empty in the tutorial, or when none is due.
    std::string takeWarStartVideoScript();

    SLQuestManager* getQuestManager() const { return m_questManager.get(); }
    // The battle hand-over, or null before the game's managers exist.
    SLBattles* getBattles() const { return m_battles; }
    // The screens; never null (a game without screens answers nothing).
    SLGameScreens& screens() const { return *m_screens; }

    // True while a save is read into the game.
    bool restoring = false;
    // Squads are made at once (a developer key).
    bool quickUnitProduction = false;

protected:
    // The level's own screens; null gives the silent ones back.
    void setScreens(SLGameScreens* screens);
    void setBattles(SLBattles* battles) { m_battles = battles; }

    std::unique_ptr<SLQuestManager> m_questManager;
    SYSTEMTIME m_date;
    float m_floatRandom;
    int32_t m_floatRandomDay = 0;
    int32_t m_dayCounter = 0;
    int32_t m_weekCounter = 0;
    int32_t m_lastDay = 0;

private:
    static inline SLGame* s_game = nullptr;
    SLGameScreens m_silent;
    SLGameScreens* m_screens = &m_silent;
    SLBattles* m_battles = nullptr;
};
