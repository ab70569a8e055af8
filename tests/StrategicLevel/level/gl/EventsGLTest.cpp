// The real game on the GL back end under a virtual display, started
// straight into the strategic level: on the day of a historic event of the
// campaign the strategic message box shows its caption, title and text over
// the map, and the figure of an enemy army on ground we do not see comes
// up on the screen once a person of ours comes within view. With
// KELMO_SCREENSHOT_DIR naming a folder, the frames are also written there.
#include "StrategicLevel/actors/SLEspionage.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLEventManager.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "frontend/MainMenu.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "render/device/CD3DDevice.h"
#include "render/scene/CSceneManager.h"

#include "support/GLTestEnvironment.h"
#include "support/GameGLTestSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class StrategicEventsGL : public testing_support::GameGLTest { };

// Pixels that differ inside the box of that size around the point.
int differingAround(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int height,
    int centreX, int centreY, int boxWidth, int boxHeight)
{
    int count = 0;
    for (int y = std::max(0, centreY - boxHeight / 2); y < std::min(height, centreY + boxHeight / 2); ++y) {
        for (int x = std::max(0, centreX - boxWidth / 2); x < std::min(width, centreX + boxWidth / 2); ++x) {
            const auto i = static_cast<size_t>(y * width + x);
            count += i < a.size() && i < b.size() && a[i] != b[i] ? 1 : 0;
        }
    }
    return count;
}

TEST_F(StrategicEventsGL, TheHistoricMessageBoxShowsOnTheEventsDay)
{
    makeGame("startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n");
    CStringTable::instance().load("Data\\Texts\\strings.st");
    g_longTextTable.load("Data\\Texts\\texts.stt");
    ASSERT_TRUE(application->StartUp(""));
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(SLMsgBox::getInstance(), nullptr);
    const SLEventManager* events = level->getEventManager();
    ASSERT_NE(events, nullptr);
    ASSERT_FALSE(events->getEvents().empty());
    const SLHistoricEvent first = events->getEvents().front();
    cv_d_grPerf->setBool(true);
    application->Tick();

    // The evening before the event's day.
    SYSTEMTIME eve = first.date;
    addDaysToDate(eve, -1);
    eve.wHour = 23;
    level->setDate(eve);
    application->Tick();
    const std::vector<uint32_t> before = frame("historic_event_before");
    ASSERT_GT(width, 0);
    EXPECT_FALSE(SLMsgBox::getInstance()->isShown());
    for (int i = 0; i < 4000 && !SLMsgBox::getInstance()->isShown(); ++i) {
        application->Tick();
    }
    ASSERT_TRUE(SLMsgBox::getInstance()->isShown());
    EXPECT_EQ(level->getDate().wDay, first.date.wDay);
    EXPECT_EQ(SLMsgBox::getInstance()->getMessage().caption1,
        CStringTable::instance().getText("IDS_HistoricalEvent"));
    EXPECT_EQ(SLMsgBox::getInstance()->getMessage().background, "sl_msg_box_small_background_history");
    const gui_elements::GuiElement* title
        = gui_elements::GuiManager::getInstance()->findElement(SLMsgBox::kCaption2);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->getCaption(), g_longTextTable.getTitle("IDS_HE_" + first.name));
    EXPECT_NE(title->getCaption(), u"IDS_HE_" + WString(first.name.begin(), first.name.end()));
    const std::vector<uint32_t> after = frame("historic_event_box");
    // The box covers the middle of the map.
    EXPECT_GT(differingAround(before, after, width, height, width / 2, height / 2, 300, 140), 300 * 140 / 4);
}

TEST_F(StrategicEventsGL, AnEnemyArmysFigureIsShownOnceOurPersonComesNear)
{
    // A new campaign.
    makeGame("startUpVideo\tfalse\nfadeIn\tfalse\nd_existHackHotKey\tfalse\n");
    CStringTable::instance().load("Data\\Texts\\strings.st");
    ASSERT_TRUE(application->StartUp(""));
    application->Tick();
    ASSERT_NE(MainMenu::getInstance(), nullptr);
    ASSERT_TRUE(MainMenu::getInstance()->startNewCampaign());
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->getMyPlayer(), nullptr);
    const int32_t me = level->getMyPlayer()->getId();
    SLPersonManager* persons = level->getPersonManager();
    // A person of ours and an army of a nation that is no ally of ours,
    // taken into their nations for the test.
    SLPerson* mine = nullptr;
    SLPerson* enemy = nullptr;
    for (const auto& person : persons->getAll()) {
        if (person->isInGame() || person->isDead() || person->getNation().empty()) {
            continue;
        }
        SLPlayer* nation = level->getPlayersManager()->getPlayerByNation(person->getNation());
        if (nation == nullptr || nation->isNeutral() || nation->isRebel()) {
            continue;
        }
        if (nation->getId() == me && mine == nullptr) {
            person->setPlayer(nation);
            nation->personIds.push_back(person->getId());
            mine = person.get();
        } else if (nation->getId() != me && enemy == nullptr && !isAlliedWith(nation->getId(), me)
            && !isAlliedWith(me, nation->getId())) {
            person->setPlayer(nation);
            nation->personIds.push_back(person->getId());
            SLArmy* army = person->getArmy() != nullptr ? person->getArmy() : person->createArmy();
            army->addNewSquad("Infantry_" + nation->getNation());
            enemy = person.get();
        }
    }
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(enemy->hasSquads());
    ASSERT_TRUE(enemy->isInGame());
    // The army stands in a city of a nation that is no ally of ours:
    // ground we do not see.
    const SLCity* ground = nullptr;
    SLCityManager* cities = level->getCityManager();
    for (int32_t i = 0; i < cities->getCitiesCount() && ground == nullptr; ++i) {
        const int32_t owner = cities->getCityByIndex(i)->getPlayerId();
        if (owner >= 0 && owner != me && !isAlliedWith(me, owner)) {
            ground = cities->getCityByIndex(i);
        }
    }
    ASSERT_NE(ground, nullptr);
    Vector3 there = ground->getFishPos();
    enemy->SLMovableGameObject::setPos(there);
    const float radius = mine->getAbilities()->getLargestRadius();
    ASSERT_GT(radius, 0.0f);
    mine->SLMovableGameObject::setPos(there + Vector3(radius * 3.0f, 0.0f, 0.0f));
    lookAtMapPoint(there);
    cv_d_grPerf->setBool(true);
    application->Tick();
    persons->updateVisibilityForMyPlayer();
    ASSERT_NE(enemy->SLMovableGameObject::getFish(), nullptr);
    EXPECT_FALSE(enemy->SLMovableGameObject::getFish()->visible);
    // The start's news box would cover the middle of the screen.
    SLMsgBox::getInstance()->hide();
    const std::vector<uint32_t> hidden = frame("enemy_army_hidden");
    ASSERT_GT(width, 0);

    mine->SLMovableGameObject::setPos(there + Vector3(radius * 0.5f, 0.0f, 0.0f));
    persons->updateVisibilityForMyPlayer();
    SLMsgBox::getInstance()->hide();
    EXPECT_TRUE(enemy->SLMovableGameObject::getFish()->visible);
    const std::vector<uint32_t> seen = frame("enemy_army_seen");
    // The figure comes up where it is drawn (beside the city's figure,
    // which holds its true point), inside the view.
    CSceneManager* scene = CTorvane::getInstance()->strategicSceneManager;
    ASSERT_NE(scene, nullptr);
    const Vector3 figure = scene->worldToScreen(enemy->SLMovableGameObject::getFish()->getPos());
    const int x = static_cast<int>(figure.x);
    const int y = static_cast<int>(figure.y);
    ASSERT_TRUE(x >= 0 && x < width && y >= 0 && y < height) << x << ", " << y;
    EXPECT_GT(differingAround(hidden, seen, width, height, x, y, 24, 24), 24 * 24 / 8);
}

} // namespace
