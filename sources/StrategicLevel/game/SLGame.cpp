/*
 * Keeps the game model's registration, its daily random number, the war-start video scripts and
 * the lookup of the battle hand-over. The constructor makes this the game that SLGame::get
 * returns. The destructor clears that only while it is still this game. SLBattles::current prefers
 * the game's hand-over, and otherwise uses one that the registered maker makes for the whole
 * process.
 */
#include "StrategicLevel/game/SLGame.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/game/SLBattles.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/RandomTables.h"

namespace {

std::string warVideoLine(const char* video)
{
    return cv_d_playVideoOnWar->boolValue() ? std::string("SL:play_video('") + video + "')" : std::string();
}

} // namespace

bool isOptionEnabled(const std::string& name)
{
    const CVar* option = findCVar(name.c_str());
    return option == nullptr || option->boolValue();
}

SLGame::SLGame()
    : QCC::FlagObject<uint8_t>(0)
    , m_date()
    , m_floatRandom(frand())
{
    s_game = this;
}

SLGame::~SLGame()
{
    if (s_game == this) {
        s_game = nullptr;
    }
}

void SLGame::setCounters(int32_t dayCounter, int32_t weekCounter, int32_t lastDay)
{
    m_dayCounter = dayCounter;
    m_weekCounter = weekCounter;
    m_lastDay = lastDay;
    m_floatRandomDay = dayCounter;
}

float SLGame::getRangeRandom(float a, float b)
{
    // The value from before any redraw is returned, so the first call on a new day still gets the
    // last draw; with r=0.25, a=2 and b=6 the result is 3.
    const float r = m_floatRandom;
    if (m_dayCounter > m_floatRandomDay) {
        m_floatRandom = frand();
        m_floatRandomDay = m_dayCounter;
    }
    return a + r * (b - a);
}

std::string SLGame::takeWarStartVideoScript()
{
    if (m_questManager != nullptr && m_questManager->isTutorial()) {
        return std::string();
    }
    if (testFlag(SL_WAR_VIDEO_1)) {
        setFlag(SL_WAR_VIDEO_1, false);
        return warVideoLine("InGameVideo.FirstWarStart");
    }
    const SLPlayer* me = getMyPlayer();
    // The second video also needs a human nation that is not already at war and a year after 1930.
    if (testFlag(SL_WAR_VIDEO_2) && me != nullptr && !me->inWar() && m_date.wYear > 1930) {
        setFlag(SL_WAR_VIDEO_2, false);
        return warVideoLine("InGameVideo.SecondWarStart");
    }
    return std::string();
}

void SLGame::setScreens(SLGameScreens* screens)
{
    m_screens = screens != nullptr ? screens : &m_silent;
}

std::unique_ptr<SLBattles> SLBattles::make()
{
    return s_maker != nullptr ? s_maker() : nullptr;
}

SLBattles* SLBattles::current()
{
    if (const SLGame* game = SLGame::get(); game != nullptr && game->getBattles() != nullptr) {
        return game->getBattles();
    }
    // This is made on the first call that finds no game hand-over and is kept for the process; if
    // no maker was set by then, it stays null even after a later setMaker.
    static const std::unique_ptr<SLBattles> own = make();
    return own.get();
}
