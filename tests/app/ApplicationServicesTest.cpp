/*
 * Tests the CTorvane services that scripts and the GUI call: overlays by name, the pause and game
 * speed, sound-effect keys, profile options, dump files, the hyper-text message box and the return
 * to the main menu. The fixture gives the application a parsed media configuration and a
 * RecordingLevel as its active level. It also routes the main-menu and profile-option hooks to
 * menuVisible and profile. Each test changes those members or installs further hooks, calls one
 * service, and checks the application's fields, the level or what the hooks recorded. The saved
 * hooks come back after the application is destroyed.
 */
#include "IdleLevels.h"
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/media/BackgroundMusic.h"
#include "app/media/MediaCenter.h"
#include "app/media/MediaHost.h"
#include "app/media/SoundFXManager.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/log/Log.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

using testing_support::GuiToolkitScope;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

namespace {

// The sound entries cover each SndCount case: absent (One), positive (Three, Shot), zero,
// negative, and an empty Path (Silent). ShotBegin and ShotEnd hold the companion paths that
// GetSoundFXPathSet returns for Shot.
const char* const kMediaConfig = R"(<root><object name="mediacfg">
  <object name="BackgroundMusic"><boolean name="Enabled" value="true" /><float name="Volume" value="35" /></object>
  <object name="SoundFX">
    <boolean name="SFXEnabled" value="true" /><float name="Volume" value="60" />
    <object name="Three"><string name="Path" value="three" /><integer name="SndCount" value="3" /></object>
    <object name="One"><string name="Path" value="one" /></object>
    <object name="Silent"><string name="Path" value="" /></object>
    <object name="Zero"><string name="Path" value="zero" /><integer name="SndCount" value="0" /></object>
    <object name="Negative"><string name="Path" value="negative" /><integer name="SndCount" value="-2" /></object>
    <object name="Shot"><string name="Path" value="shot" /><integer name="SndCount" value="2" /></object>
    <object name="ShotBegin"><string name="Path" value="shot_begin" /></object>
    <object name="ShotEnd"><string name="Path" value="shot_end" /></object>
  </object>
</object></root>)";

// A level that remembers what the application told it.
struct RecordingLevel : testing_support::IdleStrategicLevel {
    // Both overrides only store the value, so a test can see what the application passed on
    // without a working level.
    void setPause(bool on) override { paused = on; }
    void setGameSpeed(int32_t speed) override { this->speed = speed; }
    bool paused = false;
    int32_t speed = 1;
};

class Services : public ::testing::Test {
protected:
    Services()
        : m_folder(m_temp.path())
        , m_savedHooks(appHooks())
    {
        application = std::make_unique<CTorvane>(u"Torvane", 0.0001f);
        application->mediaConfig = Attr::parseAttributeXml(kMediaConfig);
        application->activeLevel = &level;
        appHooks().mainMenuVisible = [this] { return menuVisible; };
        // Names missing from profile return false and leave value untouched. applyProfileSettings
        // then falls back to the media configuration, as ProfileOptionsOverTheMediaConfiguration
        // shows.
        appHooks().readProfileOption = [this](const std::string& name, WString& value) {
            auto it = profile.find(name);
            if (it == profile.end()) {
                return false;
            }
            value = it->second;
            return true;
        };
    }
    ~Services() override
    {
        application.reset();
        appHooks() = m_savedHooks;
    }

    // Shows the Dialog overlay as modal. is_paused counts this as a pause unless the main menu is
    // visible.
    void openModal()
    {
        gui_elements::Overlay* dialog = GuiToolkitScope::overlay("Dialog");
        dialog->showModal();
    }

    TempDir m_temp;
    ScopedCurrentDirectory m_folder;
    AppHooks m_savedHooks;
    GuiToolkitScope gui;
    // Declared before application, so it outlives the application that holds a pointer to it.
    RecordingLevel level;
    bool menuVisible = false;
    std::map<std::string, WString> profile;
    std::unique_ptr<CTorvane> application;
};

} // namespace

TEST_F(Services, OverlaysAreShownAndHiddenByName)
{
    gui_elements::Overlay* panel = gui.overlays()->create("Panel");
    EXPECT_TRUE(application->show_overlay("panel", false)) << "names are compared in lower case";
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(gui.overlays()->getModalOverlay(), nullptr);
    application->hide_overlay("Panel");
    EXPECT_FALSE(panel->isShown());

    EXPECT_TRUE(application->show_overlay("Panel", true));
    EXPECT_EQ(gui.overlays()->getModalOverlay(), panel);

    // Unknown and empty names make show_overlay return false. Hiding them raises no error and
    // changes nothing.
    EXPECT_FALSE(application->show_overlay("Missing", false));
    EXPECT_FALSE(application->show_overlay("", false));
    application->hide_overlay("Missing");
    application->hide_overlay("");
}

TEST_F(Services, AModalOverlayOutsideTheMainMenuHoldsThePause)
{
    openModal();
    EXPECT_TRUE(application->is_paused()) << "a modal overlay counts as a pause";
    // The modal overlay counts as a pause without setting the paused field itself.
    EXPECT_FALSE(application->paused);

    application->set_pause(true);
    application->set_pause(false);
    EXPECT_TRUE(application->paused) << "the pause cannot be released under a modal overlay";
    // The refused release still leaves the level told to pause by the earlier set_pause(true).
    EXPECT_TRUE(level.paused);

    // Speed 2 clears the flag directly; the overlay still pauses the game.
    application->SetGameSpeed(2);
    EXPECT_FALSE(application->paused);
    EXPECT_EQ(level.speed, 2);
    EXPECT_TRUE(application->is_paused());

    // The same modal overlay stops counting once the main menu is visible.
    menuVisible = true;
    EXPECT_FALSE(application->is_paused()) << "the main menu's own dialogs do not pause";
}

TEST_F(Services, SpeedAndTogglingMoveThePauseAndTheSounds)
{
    std::vector<bool> soundPauses;
    // Each pause change reaches this hook in order, which the final check depends on.
    appHooks().pauseAllSounds = [&](bool paused) { soundPauses.push_back(paused); };
    int fogRebuilds = 0;
    appHooks().flagFogOfWarRebuild = [&] { ++fogRebuilds; };

    // Speed 0 is the paused state. adjustGameSpeed steps the speed and sets paused from the
    // result: 0 plus 1 gives 1 and unpauses, then 1 minus 1 gives 0 and pauses again.
    application->SetGameSpeed(0);
    EXPECT_TRUE(application->paused);
    EXPECT_EQ(application->gameSpeed, 0);
    EXPECT_EQ(application->adjustGameSpeed(1), 1);
    EXPECT_FALSE(application->paused);
    EXPECT_EQ(application->adjustGameSpeed(-1), 0);
    EXPECT_TRUE(application->paused);
    EXPECT_EQ(level.speed, 0) << "the caller of adjustGameSpeed tells the level";

    // The game is paused after the speed steps, so this toggle unpauses and returns false. The
    // next one, now on a tactical level, pauses, returns true and rebuilds the fog once.
    EXPECT_FALSE(application->toggle_pause());
    EXPECT_EQ(fogRebuilds, 0) << "only a battle rebuilds its fog of war";
    application->levelType = LEVEL_TACTICAL;
    EXPECT_TRUE(application->toggle_pause());
    EXPECT_EQ(fogRebuilds, 1);
    // Five pause changes, in order: SetGameSpeed(0) gives true, the two speed steps give false and
    // true, and the two toggles give false and true.
    EXPECT_EQ(soundPauses, (std::vector<bool> { true, false, true, false, true }));
}

TEST_F(Services, SoundKeysResolveToTheirFileKeys)
{
    QCC::LogCapture log;
    struct Case {
        const char* key;
        std::set<std::string> results;
    } cases[] = {
        { "Undescribed", { "Undescribed" } },
        { "Three", { "three1", "three2", "three3" } },
        { "One", { "one1" } },
        { "Silent", { "" } },
        { "Zero", { "" } },
        { "Negative", { "" } },
    };
    // Each key is resolved 200 times so that every random variant is almost surely seen. Three
    // with SndCount 3 gives three1 to three3, and One without a count gives one1. An undescribed
    // key comes back unchanged. An empty path, or a count of 0 or below, gives an empty key; the
    // zero and negative counts also log a warning.
    for (const Case& c : cases) {
        std::set<std::string> seen;
        for (int i = 0; i < 200; ++i) {
            seen.insert(application->GetSoundFXPath(c.key));
        }
        EXPECT_EQ(seen, c.results) << c.key;
    }
    EXPECT_TRUE(log.contains("\"SndCount\" of the sound \"Zero\" is 0", "WARNING"));
    EXPECT_TRUE(log.contains("\"SndCount\" of the sound \"Negative\" is -2", "WARNING"));
}

TEST_F(Services, ASoundSetTakesOneVariantForItsParts)
{
    for (int i = 0; i < 20; ++i) {
        std::string main;
        std::string begin;
        std::string end;
        // The return value is the variant count. main is the path plus one variant number, and
        // begin and end take the same number: main shot2 pairs with shot_begin2 and shot_end2.
        ASSERT_EQ(application->GetSoundFXPathSet("Shot", main, begin, end), 2);
        // substr(4) drops "shot" and leaves only the variant digit.
        const std::string variant = main.substr(4);
        EXPECT_TRUE(variant == "1" || variant == "2") << main;
        EXPECT_EQ(begin, "shot_begin" + variant);
        EXPECT_EQ(end, "shot_end" + variant);
    }
    std::string main = "kept";
    std::string begin = "kept";
    std::string end = "kept";
    // Keys with no usable sound return 0 and leave all three outputs as they were.
    for (const char* key : { "Undescribed", "Silent", "Zero" }) {
        EXPECT_EQ(application->GetSoundFXPathSet(key, main, begin, end), 0) << key;
    }
    EXPECT_EQ(main + begin + end, "keptkeptkept");
    // One has no companion entries, so only main is written.
    EXPECT_EQ(application->GetSoundFXPathSet("One", main, begin, end), 1);
    EXPECT_EQ(main, "one1");
    EXPECT_EQ(begin + end, "keptkept") << "no companions, nothing changes";
}

TEST_F(Services, ProfileOptionsOverTheMediaConfiguration)
{
    // Made with new and deleted at the end. applyProfileSettings reaches it without being given
    // the pointer.
    auto* media = new MediaCenter();
    BackgroundMusic* music = media->getMusic();
    // Clears the low eight flag bits first, so the checks below see only what applyProfileSettings
    // set.
    music->setFlag(0xFF, false);

    application->applyProfileSettings();
    EXPECT_TRUE(music->testFlag(BackgroundMusic::kEnabled));
    EXPECT_FLOAT_EQ(music->volume, 35.0f) << "the configuration's volume without the option";
    EXPECT_TRUE(media->areEffectsOn());
    // There may be no sound-effects manager, so its volume is checked only when one exists.
    if (media->getSoundFX() != nullptr) {
        EXPECT_EQ(media->getSoundFX()->masterVolume, 60);
    }
    EXPECT_TRUE(media->hardwareAcceleration);
    EXPECT_EQ(music->getFlags() & 0x70u, 0x70u) << "repeat, fade in every track, fade by position";

    // Each option overrides its configuration value. SndFXEnable "0" turns the effects off just as
    // "false" does for the music.
    profile = { { "MusicEnable", u"false" }, { "MusicVol", u"20" }, { "SndFXEnable", u"0" },
        { "SndFXVol", u"15" }, { "HardwAccelEnable", u"false" }, { "DifLevel", u"OptionsDifficulty_Hard" } };
    application->applyProfileSettings();
    EXPECT_FALSE(music->testFlag(BackgroundMusic::kEnabled));
    EXPECT_FLOAT_EQ(music->volume, 20.0f);
    EXPECT_FALSE(media->areEffectsOn());
    if (media->getSoundFX() != nullptr) {
        EXPECT_EQ(media->getSoundFX()->masterVolume, 15);
    }
    EXPECT_FALSE(media->hardwareAcceleration);
    EXPECT_EQ(application->difficultyKey, "OptionsDifficulty_Hard");

    // Neither the profile nor the configuration: the built-in defaults.
    profile.clear();
    application->mediaConfig = Attr::AttributeHandle();
    application->applyProfileSettings();
    EXPECT_FLOAT_EQ(music->volume, 50.0f);
    EXPECT_FALSE(music->testFlag(BackgroundMusic::kEnabled));
    EXPECT_FALSE(media->areEffectsOn());
    delete media;
}

TEST_F(Services, DumpsStayInsideTheGameFolder)
{
    QCC::LogCapture log;
    GuiToolkitScope::overlay("Shown");
    gui.overlays()->create("Hidden");
    // Absolute paths, parent steps with either separator (also after a leading folder), a drive
    // letter, a network share and the empty path are all refused, by both dumps alike.
    const char* refused[]
        = { "/tmp/overlays.txt", "..\\overlays.txt", "../overlays.txt", "a/../../overlays.txt",
              "save\\..\\..\\overlays.txt", "C:\\overlays.txt", "\\\\host\\share\\overlays.txt", "" };
    for (const char* path : refused) {
        EXPECT_FALSE(application->save_visible_overlays(path)) << path;
        EXPECT_FALSE(application->save_loaded_textures(path)) << path;
    }
    EXPECT_TRUE(
        log.contains("save_visible_overlays: \"/tmp/overlays.txt\" is outside the game folder", "WARNING"));
    // Only the first refusal's warning is checked. No file may appear one folder above the
    // temporary one.
    EXPECT_FALSE(std::filesystem::exists(m_temp.path().parent_path() / "overlays.txt"));

    // A plain relative name is written under the current folder, which is the temporary one. Only
    // the shown overlay is listed, one name per line.
    ASSERT_TRUE(application->save_visible_overlays("overlays.txt"));
    EXPECT_EQ(testing_support::readFileBytes(m_temp.path() / "overlays.txt"), "Shown\n");
    // Nothing to write: no file (the texture container is not there).
    EXPECT_FALSE(application->save_loaded_textures("textures.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_temp.path() / "textures.txt"));
}

TEST_F(Services, TheHyperTextBoxTakesPairsOfWidgetTexts)
{
    struct Shown {
        int32_t kind;
        WString title;
        std::string key;
    };
    std::vector<Shown> boxes;
    std::vector<std::pair<std::string, WString>> texts;
    int layouts = 0;
    bool automatic = false;
    appHooks().showMsgBoxHT = [&](int32_t kind, const WString& title, const std::string&,
                                  const std::string& key, const std::string&) {
        boxes.push_back({ kind, title, key });
        return true;
    };
    appHooks().setMsgBoxHTWidgetText
        = [&](const std::string& name, const WString& text) { texts.emplace_back(name, text); };
    appHooks().layoutMsgBoxHT = [&] { ++layouts; };
    appHooks().playersAutomaticMode = [&] { return automatic; };

    // Four parts pair into two widget texts, city and army. The box takes kind 0, the title and
    // the key, and the layout hook runs once for the box.
    application->showMsgBoxHT("IDS_Hint", u"city|Paris|army|Second", u"Hint");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, 0);
    EXPECT_EQ(boxes[0].title, u"Hint");
    EXPECT_EQ(boxes[0].key, "IDS_Hint");
    EXPECT_EQ(texts,
        (std::vector<std::pair<std::string, WString>> { { "city", u"Paris" }, { "army", u"Second" } }));
    EXPECT_EQ(layouts, 1);

    texts.clear();
    // With three parts the pairs are incomplete, so no text is set, yet the box is still laid out.
    application->showMsgBoxHT("IDS_Hint", u"city|Paris|army", u"Hint");
    EXPECT_TRUE(texts.empty()) << "an odd number of parts sets nothing";
    EXPECT_EQ(layouts, 2);

    automatic = true;
    application->showMsgBoxHT("IDS_Hint", u"", u"Hint");
    EXPECT_EQ(boxes.size(), 2u) << "automatic players get no boxes";
}

TEST_F(Services, BattlesOutsideACampaignReturnToTheMainMenu)
{
    struct Case {
        CURRENT_LEVEL_TYPE level;
        int32_t mode;
        bool returns;
    } cases[] = {
        { LEVEL_TACTICAL, GAME_MODE_CAMPAIGN, false },
        { LEVEL_TACTICAL, 2, true },
        { LEVEL_TACTICAL, GAME_MODE_SINGLE_MISSION, true },
        { LEVEL_TACTICAL, GAME_MODE_MENU_MAP, true },
        { LEVEL_TACTICAL, GAME_MODE_TRAINING, false },
        { LEVEL_EDITOR, GAME_MODE_SINGLE_MISSION, false },
    };
    // Only a tactical level can return. There, every mode listed except the campaign and training
    // returns, including the unnamed mode 2.
    for (const Case& c : cases) {
        application->levelType = c.level;
        application->gameMode = c.mode;
        EXPECT_EQ(application->returnsToMainMenu(), c.returns) << c.level << " " << c.mode;
    }
}
