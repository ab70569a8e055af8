// The real game after "New campaign" on the GL back end under a virtual
// display, with one of our generals at the capital: a skill cast lights
// his figure pale blue for three seconds, a level that gives a skill lights
// it gold and makes his portrait flash in the fast selection, and the
// person page follows his skill's state. With KELMO_SCREENSHOT_DIR naming a
// folder, the frames are written there.
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/dialogs/SLPersonGUI.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/hud/SLPersonFastSelectionGUI.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/visuals/SLCamera.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "app/CTorvane.h"
#include "app/GameTimerManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "frontend/MainMenu.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "render/scene/CSceneManager.h"

#include "support/GLTestEnvironment.h"
#include "support/GameGLTestSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Pixels of the pale blue cast glow, and of the gold level-up glow.
bool castBlue(uint32_t pixel)
{
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return b > 170 && b > r + 50 && g > r;
}

bool gold(uint32_t pixel)
{
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return r > 190 && g > 140 && b < r - 80;
}

class PersonLooksGL : public testing_support::GameGLTest {
protected:
    void SetUp() override
    {
        GameGLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        makeGame("startUpVideo\tfalse\nstart\tstrateg\nfadeIn\tfalse\nd_existHackHotKey\ttrue\n"
                 "sl_IsPersonInfoVisible\tfalse\n");
        CStringTable::instance().load("Data\\Texts\\strings.st");
        ASSERT_TRUE(application->StartUp(""));
        level = CStrategicLevel::getInstance();
        ASSERT_NE(level, nullptr);
        cv_d_grPerf->setBool(true);
        application->Tick();
        SLPlayersManager* players = SLPlayersManager::getInstance();
        ASSERT_NE(players, nullptr);
        me = players->getPlayer(players->getPlayerIdByNation("France"));
        ASSERT_NE(me, nullptr);
        ASSERT_TRUE(players->setMyPlayerId(me->getId()));
        players->setFlag(SLPM_MY_PLAYER_AI, false);
    }

    // The camera over the point, one step, the frame; a message box of the
    // day is put away first.
    std::vector<uint32_t> frameOver(const Vector3& point, const char* name)
    {
        if (SLMsgBox* box = SLMsgBox::getInstance()) {
            box->hide();
        }
        CStrategicLevel::getCamera()->lookAt(point);
        application->Tick();
        if (SLMsgBox* box = SLMsgBox::getInstance()) {
            box->hide();
        }
        return frame(name);
    }

    // The pixels of the box (half edge `half` around the point) that pass
    // the test in `after` but not in `before`.
    int turnedAround(const Vector3& centre, int half, const std::vector<uint32_t>& before,
        const std::vector<uint32_t>& after, bool (*test)(uint32_t)) const
    {
        int count = 0;
        for (int y = std::max(0, static_cast<int>(centre.y) - half);
             y < std::min(height, static_cast<int>(centre.y) + half); ++y) {
            for (int x = std::max(0, static_cast<int>(centre.x) - half);
                 x < std::min(width, static_cast<int>(centre.x) + half); ++x) {
                const auto i = static_cast<size_t>(y * width + x);
                count += test(after[i]) && !test(before[i]) ? 1 : 0;
            }
        }
        return count;
    }

    // The middle of an element on the screen.
    static Vector3 middleOf(gui_elements::GuiElement* element)
    {
        return Vector3(element->_getDerivedLeft(true) + element->getWidth() / 2,
            element->_getDerivedTop(true) + element->getHeight() / 2, 0.0f);
    }

    CStrategicLevel* level = nullptr;
    SLPlayer* me = nullptr;
};

TEST_F(PersonLooksGL, ACastAndALevelUpLightTheGeneralAndHisPortraitFlashes)
{
    SLPerson* joffre = level->getPersonManager()->getPersonByName("Joffre");
    ASSERT_NE(joffre, nullptr);
    if (joffre->getPlayer() != me) {
        joffre->setPlayer(me);
        me->personIds.push_back(joffre->getId());
    }
    // The first portrait is his.
    me->personIds.erase(
        std::remove(me->personIds.begin(), me->personIds.end(), joffre->getId()), me->personIds.end());
    me->personIds.insert(me->personIds.begin(), joffre->getId());
    SLCity* paris = SLCityManager::getInstance()->getCity("Paris");
    ASSERT_NE(paris, nullptr);
    joffre->stop();
    joffre->teleportToCity(paris);
    const Vector3 at = paris->getFishPos() + Vector3(40.0f, 0.0f, -40.0f);
    joffre->SLMovableGameObject::setPos(at);
    ASSERT_NE(joffre->getFish(), nullptr);

    // Taking his portrait with a skill to choose, he shows the level-up
    // look first: its three seconds are let pass.
    frameOver(at, "person_looks_first");
    GameTimerManager::getInstance()->update(SLPerson::kFigureEffectSeconds);
    ASSERT_FALSE(joffre->hasFlag(SLPERSON_NO_HILITE));
    const std::vector<uint32_t> plain = frameOver(at, "person_looks_plain");
    ASSERT_GT(width, 0);
    CSceneManager* scene = CTorvane::getInstance()->strategicSceneManager;
    ASSERT_NE(scene, nullptr);
    const Vector3 onScreen = scene->worldToScreen(joffre->getFish()->getPos());
    constexpr int kHalf = 60;

    joffre->startCastEffect();
    const std::vector<uint32_t> cast = frameOver(at, "person_looks_cast");
    EXPECT_GT(turnedAround(onScreen, kHalf, plain, cast, castBlue), 30) << onScreen.x << " " << onScreen.y;

    // Three seconds later the figure has its own look again.
    GameTimerManager::getInstance()->update(SLPerson::kFigureEffectSeconds);
    const std::vector<uint32_t> after = frameOver(at, "person_looks_after_cast");
    EXPECT_LE(turnedAround(onScreen, kHalf, plain, after, castBlue), 5);

    // A level that gives a skill: a gold figure and a flashing portrait.
    SLPersonFastSelectionGUI* fastSelection = SLPersonFastSelectionGUI::getInstance();
    ASSERT_NE(fastSelection, nullptr);
    SLPortraitButton* button = fastSelection->findButton(joffre);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getFlashFrame(), nullptr);
    fastSelection->stopAllFlashes();
    fastSelection->startPersonFlash(joffre);
    EXPECT_TRUE(joffre->hasFlag(SLPERSON_NO_HILITE));
    const std::vector<uint32_t> golden = frameOver(at, "person_looks_level_up");
    ASSERT_TRUE(button->isFlashPhase());
    EXPECT_GT(turnedAround(onScreen, kHalf, plain, golden, gold), 30);

    gui_elements::GuiElement* rim = button->getFlashFrame();
    const int rimHalf = static_cast<int>(rim->getHeight() / 2);
    std::vector<uint32_t> between;
    for (int i = 0; i < 12 && between.empty(); ++i) {
        application->Tick();
        if (!button->isFlashPhase()) {
            between = frame("person_looks_portrait_between_flashes");
        }
    }
    ASSERT_FALSE(between.empty());
    EXPECT_GT(turnedAround(middleOf(rim), rimHalf, between, golden, gold), 40);
}

TEST_F(PersonLooksGL, ThePersonPageFollowsTheSkillState)
{
    SLPerson* skilled = nullptr;
    for (const int32_t id : me->personIds) {
        SLPerson* person = level->getPersonManager()->getPerson(id);
        if (person != nullptr && person->getAbilities()->getSkillsCount() > 0) {
            skilled = person;
            break;
        }
    }
    ASSERT_NE(skilled, nullptr) << "one of our commanders has a skill";
    SLPersonGUI* page = SLPersonGUI::getInstance();
    ASSERT_NE(page, nullptr);
    // The game does not slide the middle panel up yet.
    showOverlayByName("SL_MiddlePanelOvl", true);
    SLMiddlePanel::showPage(SLMiddlePanel::PagePerson, false);
    SLMiddlePanel::fillPersonPages(skilled, false);
    ASSERT_TRUE(page->isShown());
    gui_elements::GuiElement* slot
        = gui_elements::GuiManager::getInstance()->findElement(std::string(SLPersonGUI::kSkillSlot) + "0");
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->isVisible());
    const std::string skill = skilled->getAbilities()->getSkillByIndex(0)->name;
    skilled->getAbilities()->setSkillState(skill, false);
    const std::vector<uint32_t> plain = frameOver(skilled->getPos(), "person_page_skill_off");
    skilled->getAbilities()->setSkillState(skill, true);
    const std::vector<uint32_t> chosen = frameOver(skilled->getPos(), "person_page_skill_on");
    EXPECT_GT(turnedAround(middleOf(slot), static_cast<int>(slot->getHeight() / 2), plain, chosen, gold), 10);
    skilled->getAbilities()->setSkillState(skill, false);
}

} // namespace
