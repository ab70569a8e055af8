// Level switching: the fall-back maps of a battle, the switch to a battle
// with its fade-in, the single missions, and checking a save before loading.
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/media/BackgroundMusic.h"
#include "app/media/MediaCenter.h"

#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/RandomTables.h"
#include "render/scene/CSceneManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

namespace {

// Campaign stub: every override does nothing or returns zero, false or an empty string, so the
// tests only use its inherited tacticMapNames, which the application reads and trims when it falls
// back from a missing battle map.
struct Campaign : StrategicLevelBase {
    void oneCadrUpdate(float) override { }
    void guiUpdate(float) override { }
    void update(float) override { }
    void onMouseEvent(gui_elements::MouseEvent*) override { }
    void onKeyEvent(gui_elements::KeyEvent*) override { }
    void setPause(bool) override { }
    void setGameSpeed(int32_t) override { }
    int32_t getMyPlayerNum() const override { return 0; }
    void setMyPlayerNum(int32_t) override { }
    void activate(const WString&) override { }
    void deactivate() override { }
    void showFigures() override { }
    void refreshFigures() override { }
    bool isBattleReady() const override { return false; }
    int32_t getBattleState() const override { return 0; }
    void setBattleState(int32_t) override { }
    void writeBattleInterModuleData() override { }
    std::string chooseBattleMap() override { return std::string(); }
    void readBattleResults() override { }
    void afterBattle() override { }
    void layoutLeftPanel() override { }
};

// A battle whose maps load only when named in `loadable`.
struct Battle : TacticLevelBase {
    // The set is taken by value, so a battle sees the fixture's `loadable` as it was when the
    // create hook ran; tests must fill it before calling CreateTacticLevel or SwitchToTacticLevel.
    explicit Battle(std::set<std::string> maps)
        : loadable(std::move(maps))
        , scene(nullptr)
    {
    }
    void oneCadrUpdate(float) override { }
    void guiUpdate(float) override { }
    void update(float) override { }
    void onMouseEvent(gui_elements::MouseEvent*) override { }
    void onKeyEvent(gui_elements::KeyEvent*) override { }
    void setPause(bool) override { }
    void setGameSpeed(int32_t) override { }
    int32_t getMyPlayerNum() const override { return 0; }
    void setMyPlayerNum(int32_t) override { }
    // Each attempt is logged under the current mapName, so `tried` holds the requested map first
    // and then every fallback pick in order; `loaded` reflects only the latest attempt, and the
    // argument is ignored.
    bool loadLevel(uint32_t) override
    {
        tried.push_back(mapName);
        loaded = loadable.count(mapName) != 0;
        return loaded;
    }
    void endLoading() override { ended = true; }
    void activate(const std::string& stage) override { activatedWith = stage; }
    void deactivate() override { }
    void writeBattleResult() override { }
    void onLostDevice() override { }
    void onResetDevice(IDirect3DDevice9*) override { }
    // The getter is const but must hand out a mutable scene, hence the const_cast on the member.
    CSceneManager* getSceneManager() const override { return const_cast<CSceneManager*>(&scene); }
    // True after a successful load; otherwise the base class decides, which is what the empty-map
    // and no-map tests check.
    bool hasMap() const override { return loaded || TacticLevelBase::hasMap(); }
    void takeBattleData() override { tookBattleData = true; }

    std::set<std::string> loadable;
    std::vector<std::string> tried;
    bool loaded = false;
    bool ended = false;
    bool tookBattleData = false;
    std::string activatedWith;
    CSceneManager scene;
};

// Fixture routing the application's level hooks to the stub campaign and a Battle it owns, with
// the working directory set to a fresh temporary folder.
class LevelSwitch : public ::testing::Test {
protected:
    // Member order matters: temp is created before folder enters it, and savedHooks copies the
    // global hooks before the body overwrites them.
    LevelSwitch()
        : folder(temp.path())
        , savedHooks(appHooks())
    {
        application = std::make_unique<CTorvane>(u"Torvane", 0.0001f);
        // Tests clear hasCampaign before a call to make the application see no strategic level,
        // which disables the map fallback.
        appHooks().strategicLevel = [this] { return hasCampaign ? &campaign : nullptr; };
        appHooks().tacticLevel = [this] { return battle.get(); };
        // Each creation replaces any earlier battle; mapName is set after construction so the
        // first loadLevel tries the requested name.
        appHooks().createTacticLevel = [this](const std::string& name) {
            battle = std::make_unique<Battle>(loadable);
            battle->mapName = name;
            return battle.get();
        };
        appHooks().deleteTacticLevel = [this] { battle.reset(); };
        appHooks().loadLandTextureSet = [this](const std::string& path) { landTextureSet = path; };
    }
    // The application goes first so its teardown still runs against the test hooks and a live
    // battle; the fade-in cvar is global and one test turns it off, so it is set back to true.
    ~LevelSwitch() override
    {
        application.reset();
        appHooks() = savedHooks;
        cv_fadeIn->setBool(true);
    }

    TempDir temp;
    ScopedCurrentDirectory folder;
    AppHooks savedHooks;
    Campaign campaign;
    bool hasCampaign = true;
    std::set<std::string> loadable;
    std::unique_ptr<Battle> battle;
    std::string landTextureSet;
    std::unique_ptr<CTorvane> application;
};

} // namespace

TEST_F(LevelSwitch, AMissingBattleMapFallsBackOnTheCampaignsOtherMaps)
{
    campaign.tacticMapNames = { "a.mpa", "b.mpa", "c.mpa" };
    loadable = { "b.mpa" };
    // Trace: "missing.mpa" fails, then random picks from a, b, c; each failing pick (a or c) is
    // removed, and b loads and stays. With p picks, tried has 1+p entries and the list keeps
    // 3-(p-1), so the sum is always 5.
    ASSERT_TRUE(application->CreateTacticLevel("missing.mpa"));
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->mapName, "b.mpa");
    EXPECT_TRUE(battle->tookBattleData);
    EXPECT_TRUE(battle->ended);
    EXPECT_EQ(battle->tried.front(), "missing.mpa");
    // The picks are random: each one that failed is dropped, the good one stays.
    const std::vector<std::string>& left = campaign.tacticMapNames;
    EXPECT_NE(std::find(left.begin(), left.end(), "b.mpa"), left.end());
    // Skips the first entry (the requested map) and the last (the pick that loaded).
    for (size_t i = 1; i + 1 < battle->tried.size(); ++i) {
        EXPECT_EQ(std::find(left.begin(), left.end(), battle->tried[i]), left.end()) << battle->tried[i];
    }
    EXPECT_EQ(left.size() + battle->tried.size(), 5u) << "the requested map, the picks, the untried ones";
    // A real map loaded, so the land texture hook was never called.
    EXPECT_TRUE(landTextureSet.empty());
}

TEST_F(LevelSwitch, WhenNoMapLoadsTheBattleIsFoughtOnAnEmptyMap)
{
    // `loadable` is empty, so the only fallback fails too, is removed, and the battle falls back
    // to a 150-sized empty map with the default land texture set.
    campaign.tacticMapNames = { "broken.mpa" };
    ASSERT_TRUE(application->CreateTacticLevel("missing.mpa"));
    EXPECT_TRUE(campaign.tacticMapNames.empty());
    EXPECT_EQ(battle->mapName, "missing.mpa") << "the empty map keeps the requested name";
    EXPECT_EQ(battle->emptyMapSize, 150);
    EXPECT_EQ(landTextureSet, "Data\\LandTextures\\LandTexSet.xml");
    EXPECT_TRUE(battle->tookBattleData);
}

TEST_F(LevelSwitch, WithoutACampaignAMissingMapLeavesTheBattleWithoutOne)
{
    hasCampaign = false;
    ASSERT_TRUE(application->CreateTacticLevel("missing.mpa"));
    EXPECT_FALSE(battle->hasMap());
    // Without a campaign there is no fallback and no battle data, yet loading is still ended.
    EXPECT_FALSE(battle->tookBattleData);
    EXPECT_TRUE(battle->ended);
}

TEST_F(LevelSwitch, TheSwitchToABattleFadesItInWithoutCursorOrGui)
{
    hasCampaign = false;
    loadable = { "field.mpa" };
    // First pass with the fade-in cvar at its default true: battle activated, AI off, cursor and
    // GUI hidden, fade value at zero.
    ASSERT_TRUE(application->SwitchToTacticLevel("field.mpa", false));
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(application->levelType, LEVEL_TACTICAL);
    EXPECT_EQ(application->activeLevel, battle.get());
    EXPECT_EQ(battle->activatedWith, "IDS_SS_PROGRESS_ACTIVATE_TL");
    EXPECT_TRUE(battle->fadeIn);
    EXPECT_TRUE(battle->aiDisabled);
    EXPECT_FALSE(battle->scene.drawCursor);
    EXPECT_FALSE(battle->scene.drawGui);
    EXPECT_FLOAT_EQ(battle->scene.getFadeOutValue(), 0.0f);
    EXPECT_TRUE(application->paused) << "a battle of a campaign starts paused";

    battle.reset();
    // Second pass with fade-in off: the new battle gets no fadeIn and keeps drawing its GUI.
    cv_fadeIn->setBool(false);
    ASSERT_TRUE(application->SwitchToTacticLevel("field.mpa", false));
    EXPECT_FALSE(battle->fadeIn);
    EXPECT_TRUE(battle->scene.drawGui);
}

TEST_F(LevelSwitch, AFailedBattleCreationKeepsTheOldMapName)
{
    // With no create hook the battle cannot be made, so the switch fails before tacticMapName is
    // overwritten.
    appHooks().createTacticLevel = nullptr;
    application->tacticMapName = "old.mpa";
    EXPECT_FALSE(application->SwitchToTacticLevel("new.mpa", false));
    EXPECT_EQ(application->tacticMapName, "old.mpa");
}

TEST_F(LevelSwitch, SingleMissionsComeFromTheGameParametersInNameOrder)
{
    // Missions come back sorted by object name, not file order: 1_Ypres, 2_Marne, 3_Empty. Each
    // map name gets ".mpa" appended, so 3_Empty with no MapName gives ".mpa".
    application->gameParams = Attr::parseAttributeXml(R"(<root><object name="GameParams">
        <object name="TacticMissions">
            <object name="2_Marne"><string name="MapName" value="marne" /><string name="ScriptName" value="marne_script" /></object>
            <object name="1_Ypres"><string name="MapName" value="ypres" /></object>
            <object name="3_Empty" />
        </object></object></root>)");
    const std::vector<TacticMission*>& missions = application->getTacticMissions();
    ASSERT_EQ(missions.size(), 3u);
    EXPECT_EQ(missions[0]->id, "1_Ypres");
    EXPECT_EQ(missions[0]->mapName, "ypres.mpa");
    EXPECT_EQ(missions[0]->scriptName, "ypres") << "no script name: the bare map name";
    EXPECT_EQ(missions[1]->scriptName, "marne_script");
    EXPECT_EQ(missions[2]->mapName, ".mpa");
    // Valid indices run from 0 to size-1; -1 and 3 both give null.
    EXPECT_EQ(application->getTacticMission(1), missions[1]);
    EXPECT_EQ(application->getTacticMission(-1), nullptr);
    EXPECT_EQ(application->getTacticMission(3), nullptr);
    // getTacticMissions hands out raw pointers; the test deletes each one and empties the list
    // itself.
    for (TacticMission* mission : application->tacticMissions) {
        delete mission;
    }
    application->tacticMissions.clear();
}

TEST_F(LevelSwitch, ASaveIsCheckedBeforeItLoads)
{
    // Each save body is wrapped in the TorvaneSave root object; broken.sav is written raw as
    // truncated XML.
    auto write = [this](const std::string& name, const std::string& body) {
        std::ofstream(temp.path() / name)
            << "<root><object name=\"TorvaneSave\">" << body << "</object></root>";
    };
    write(
        "good.sav", R"(<object name="StrategLevelModule"><integer name="SaveVersion" value="3" /></object>)");
    write(
        "old.sav", R"(<object name="StrategLevelModule"><integer name="SaveVersion" value="0" /></object>)");
    write("nomodule.sav", R"(<integer name="SaveVersion" value="3" />)");
    std::ofstream(temp.path() / "broken.sav") << "<root><object name=";
    // Names map to themselves, so saves resolve relative to the temporary folder that is the
    // current directory.
    appHooks().saveFilePath = [](const std::string& name) { return name.empty() ? std::string() : name; };
    std::vector<std::string> boxes;
    appHooks().showMessageBox = [&boxes](int32_t, const std::string& key) { boxes.push_back(key); };

    QCC::LogCapture log;
    struct Case {
        const char* save;
        bool canLoad;
    };
    // Cases: version 3 loads; version 0, a missing StrategLevelModule, unparsable XML, a file not
    // on disk and an empty name are all refused.
    for (const Case& c :
        { Case { "good.sav", true }, Case { "old.sav", false }, Case { "nomodule.sav", false },
            Case { "broken.sav", false }, Case { "absent.sav", false }, Case { "", false } }) {
        EXPECT_EQ(application->canLoadSave(c.save), c.canLoad) << c.save;
    }
    // Of the refusals only the version check raises a message box.
    EXPECT_EQ(boxes, (std::vector<std::string> { "IDS_MSG_SaveVersionNotSupported" }))
        << "only the old save says why";
}

TEST_F(LevelSwitch, TheLoadingScreenFadesWithTheLoadingMusicWhileTheGuiIsDrawn)
{
    const std::string track = std::string(KELMO_DATA_DIR) + "/Media/Music/lament.ogg";
    application->mediaConfig = Attr::parseAttributeXml(
        ("<root><object name=\"mediacfg\"><object name=\"BackgroundMusic\"><object name=\"Tracks\">"
         "<object name=\"Load\"><string name=\"01\" value=\""
            + track + "\" /></object></object></object></object></root>")
            .c_str());
    // A live MediaCenter gives getMusic a player whose playlist the loading screen fills from
    // mediaConfig's Load tracks.
    MediaCenter media;
    std::vector<std::string> calls;
    appHooks().showLoadingScreen
        = [&calls](int32_t mode, const WString&) { calls.push_back("show " + std::to_string(mode)); };
    appHooks().setLoadingScreenFade
        = [&calls](float value) { calls.push_back("fade " + std::to_string(value)); };
    appHooks().loadingScreenFadeLoop
        = [&calls](float step) { calls.push_back("loop " + std::to_string(step)); };
    appHooks().setLoadingScreenText = [&calls](const WString&) { calls.push_back("text"); };
    appHooks().setLoadingStageWeights
        = [&calls](const std::string& weights) { calls.push_back("weights " + weights); };
    application->CreateTacticLevel("field.mpa");
    // Marks the battle as the current level so ShowLoadingScreen consults its scene's drawGui.
    application->levelType = LEVEL_TACTICAL;

    // With the GUI drawn: fade set to 1, screen shown in mode 0, text set, fade loop stepping down
    // by 0.001, then the stage weights.
    application->ShowLoadingScreen("IDS_SS_PROGRESS_LOAD_TACTIC_MAP", 0, "0.5 0.5");
    EXPECT_EQ(calls,
        (std::vector<std::string> {
            "fade 1.000000", "show 0", "text", "loop -0.001000", "weights 0.5 0.5" }));
    EXPECT_EQ(media.getMusic()->playlist, (std::vector<std::string> { track }));

    calls.clear();
    battle->scene.drawGui = false;
    // With drawGui off, the fade and text calls are skipped and only the show and the weights
    // remain.
    application->ShowLoadingScreen("IDS_SS_PROGRESS_CREATE_SL", 1, "1");
    EXPECT_EQ(calls, (std::vector<std::string> { "show 1", "weights 1" })) << "no fade while no GUI is drawn";

    calls.clear();
    // The fade-in reverses the loading fade: value to 0, loop stepping up by 0.001, and the music
    // gets the flag bit checked below.
    application->startLevelFadeIn();
    EXPECT_EQ(calls, (std::vector<std::string> { "fade 0.000000", "loop 0.001000" }));
    EXPECT_TRUE(media.getMusic()->testFlag(0x01));
}
