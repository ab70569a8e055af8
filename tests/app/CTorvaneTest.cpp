/*
 * Drives the application object through its construction flags, the tick-rate variable,
 * scene-manager selection, game speed, pause and the first tick's main menu. Each test gets a
 * fresh application built in a temporary current folder with cv_d_grPerf on. The fixture's
 * strategic-level hook hands out a CountingLevel, so tests can read how many frame updates and
 * steps a tick ran. The destructor drops the application before restoring the saved hooks and
 * putting the touched variables back to false or 30, so no test sees another's settings.
 */
#include "app/CTorvane.h"

#include "IdleStrategicLevel.h"
#include "app/AppHooks.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "render/scene/CSceneManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

namespace {

// A strategic level that counts what the loop asks of it.
struct CountingLevel : testing_support::IdleStrategicLevel {
    // Called once per tick, whether or not that tick also runs a step.
    void oneCadrUpdate(float) override { ++frames; }
    // Counts game steps, which the speed, pause and menu tests compare with the number of ticks.
    void update(float) override { ++steps; }

    int frames = 0;
    int steps = 0;
};

class Application : public ::testing::Test {
protected:
    // m_temp is declared before m_folder, so the folder exists before it becomes the current
    // directory. The hooks are copied before the strategic-level hook below replaces one of them.
    Application()
        : m_folder(m_temp.path())
        , m_savedHooks(appHooks())
    {
        cv_d_grPerf->setBool(true);
        application = std::make_unique<CTorvane>(u"Torvane", 0.0001f);
        appHooks().strategicLevel = [this] { return &level; };
    }
    ~Application() override
    {
        application.reset();
        appHooks() = m_savedHooks;
        cv_d_grPerf->setBool(false);
        cv_g_ticksBySec->setInt(30);
        cv_g_GameHackHotkeys->setBool(false);
        cv_g_GameCheatCodes->setBool(false);
    }

    TempDir m_temp;
    ScopedCurrentDirectory m_folder;
    AppHooks m_savedHooks;
    CountingLevel level;
    std::unique_ptr<CTorvane> application;
};

} // namespace

TEST_F(Application, HotkeyFlagsFollowTheirVariablesFromConstruction)
{
    // The application is rebuilt after the variables are set, to see what construction itself
    // reads.
    application.reset();
    cv_g_GameHackHotkeys->setBool(true);
    cv_g_GameCheatCodes->setBool(false);
    application = std::make_unique<CTorvane>(u"Torvane", 0.0001f);
    EXPECT_EQ(application->getFlags(), 0x8u);
    // This is set after construction, yet the flags gain 0x20 (0x8 | 0x20 = 0x28), so the flags
    // track the variable live.
    cv_g_GameCheatCodes->setBool(true);
    EXPECT_EQ(application->getFlags(), 0x28u);
    EXPECT_EQ(application->difficultyKey, "OptionsDifficulty_Easy");
    EXPECT_EQ(application->gameSpeed, 1);
    EXPECT_FALSE(application->gameParams) << "no GameParams.xml in this folder";
}

TEST_F(Application, TicksBySecondSetTheStepAndTheInterval)
{
    // The interval is whole milliseconds, truncated: 1000 / 60 = 16.67 gives 16, and 1000 / 30 =
    // 33.3 gives 33.
    cv_g_ticksBySec->setInt(60);
    EXPECT_FLOAT_EQ(application->timeStep, 1.0f / 60);
    EXPECT_EQ(tickIntervalMs, 16);
    cv_g_ticksBySec->setInt(30);
    EXPECT_FLOAT_EQ(application->timeStep, 1.0f / 30);
    EXPECT_EQ(tickIntervalMs, 33);
}

TEST_F(Application, ARateOfZeroBecomesThirtyAtTheNextTick)
{
    QCC::LogCapture log;
    cv_g_ticksBySec->setInt(0);
    // A rate of zero leaves the interval at its previous 33 ms. Only the next Tick rewrites the
    // variable to 30 and logs a warning naming it and its value.
    EXPECT_EQ(tickIntervalMs, 33) << "no division by zero in the callback";
    application->Tick();
    EXPECT_EQ(cv_g_ticksBySec->intValue(), 30);
    EXPECT_TRUE(log.contains("\"g_ticksBySec\" 0", "WARNING"));
}

TEST_F(Application, SceneManagerByLevelType)
{
    application->levelType = LEVEL_STRATEGIC;
    EXPECT_EQ(application->GetSceneManager(), nullptr);
    application->menuMapActive = true;
    EXPECT_EQ(application->GetSceneManager(), nullptr) << "no tactical level either";
    CSceneManager scene(nullptr);
    // A manager is returned only with the strategic level type and a strategic scene set; the menu
    // map alone supplies none.
    application->strategicSceneManager = &scene;
    EXPECT_EQ(application->GetSceneManager(), &scene);
    EXPECT_EQ(getCurrentSceneManager(), &scene);
    application->levelType = LEVEL_NONE;
    EXPECT_EQ(application->GetSceneManager(), nullptr);
    // Cleared so the application holds no pointer to the stack scene after the test.
    application->strategicSceneManager = nullptr;
}

TEST_F(Application, SwitchingToNoLevelTypeIsRefused)
{
    application->levelType = LEVEL_TACTICAL;
    // LEVEL_NONE is rejected and leaves the type as it was. The switch to strategic takes its
    // level from the fixture's hook.
    EXPECT_FALSE(application->SwitchSceneManager(LEVEL_NONE));
    EXPECT_EQ(application->levelType, LEVEL_TACTICAL);
    EXPECT_TRUE(application->SwitchSceneManager(LEVEL_STRATEGIC));
    EXPECT_EQ(application->levelType, LEVEL_STRATEGIC);
    EXPECT_EQ(application->activeLevel, &level);
}

struct SpeedCase {
    int32_t speed;
    int ticks;
    int expectedSteps;
};

class TickSpeeds : public Application, public ::testing::WithParamInterface<SpeedCase> { };

TEST_P(TickSpeeds, StepsPerTickFollowTheGameSpeed)
{
    const SpeedCase& c = GetParam();
    // frameCounter counts steps, not ticks.
    application->gameSpeed = c.speed;
    for (int i = 0; i < c.ticks; ++i) {
        EXPECT_TRUE(application->Tick());
    }
    EXPECT_EQ(level.steps, c.expectedSteps);
    EXPECT_EQ(application->frameCounter, c.expectedSteps);
    EXPECT_EQ(level.frames, c.ticks) << "input and the level's frame work run on every tick";
}

// Speed 3 over 2 ticks gives 6 steps. Speed -1 steps every 3rd tick, so 3 in 9. Speed -19 steps
// every 21st tick, so 2 in 42. Speed 0 never steps.
INSTANTIATE_TEST_SUITE_P(Application, TickSpeeds,
    ::testing::Values(SpeedCase { 1, 4, 4 }, SpeedCase { 3, 2, 6 }, SpeedCase { 0, 5, 0 },
        // One step every 2 - s ticks.
        SpeedCase { -1, 9, 3 }, SpeedCase { -19, 42, 2 }));

TEST_F(Application, PauseAndAMenuWithoutMapStopTheStepsButNotTheTicks)
{
    // Pause, and a visible main menu without the menu map, each skip the step but still run the
    // frame update. The arrange mode overrides pause, so four ticks give four frames and two
    // steps.
    application->set_pause(true);
    application->Tick();
    EXPECT_EQ(level.steps, 0);
    application->set_pause(false);
    appHooks().mainMenuVisible = [] { return true; };
    application->Tick();
    EXPECT_EQ(level.steps, 0);
    application->menuMapActive = true;
    application->Tick();
    EXPECT_EQ(level.steps, 1);
    appHooks().arrangeMode = [] { return true; };
    application->menuMapActive = false;
    application->set_pause(true);
    application->Tick();
    EXPECT_EQ(level.steps, 2) << "the arrange mode runs steps even while paused";
    EXPECT_EQ(level.frames, 4);
}

TEST_F(Application, TicksWaitForTheirInterval)
{
    // With cv_d_grPerf off and the timer just restarted, the interval has not passed, so Tick
    // returns false and counts nothing.
    cv_d_grPerf->setBool(false);
    application->tickTimer.restart();
    EXPECT_FALSE(application->Tick());
    EXPECT_EQ(application->getTickCount(), 0);
}

TEST_F(Application, SpeedZeroPausesAndAnotherSpeedRuns)
{
    // Speed zero is stored as pause; any other speed clears pause and is kept.
    application->SetGameSpeed(0);
    EXPECT_TRUE(application->is_paused());
    application->SetGameSpeed(2);
    EXPECT_FALSE(application->is_paused());
    EXPECT_EQ(application->gameSpeed, 2);
}

TEST_F(Application, TheFirstTickAfterStartOpensTheMainMenu)
{
    application->setFlag(APP_SHOW_MAIN_MENU, true);
    // A tick with the flag set returns false and clears the flag. It switches to the strategic
    // level with no game mode and a new strategic scene manager, which becomes the current one.
    EXPECT_FALSE(application->Tick());
    EXPECT_FALSE(application->testFlag(APP_SHOW_MAIN_MENU));
    EXPECT_EQ(application->levelType, LEVEL_STRATEGIC);
    EXPECT_EQ(application->gameMode, GAME_MODE_NONE);
    ASSERT_NE(application->strategicSceneManager, nullptr);
    EXPECT_EQ(application->GetSceneManager(), application->strategicSceneManager);
    EXPECT_EQ(currentSceneManager, application->strategicSceneManager);
    // The test frees the manager itself. Its deletion clears currentSceneManager, and the pointer
    // is nulled so the application no longer refers to it.
    delete application->strategicSceneManager;
    application->strategicSceneManager = nullptr;
    EXPECT_EQ(currentSceneManager, nullptr);
}
