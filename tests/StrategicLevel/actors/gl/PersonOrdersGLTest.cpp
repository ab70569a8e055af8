// The real game started straight into the strategic level on the GL back
// end under a virtual display: Joffre, sent from Paris against Metz at war,
// walks there on the map along the dots of his route and the battle comes. With KELMO_SCREENSHOT_DIR
// naming a folder, the frames at the start and on the march are written there.
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/visuals/SLCamera.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "app/CTorvane.h"
#include "battle/CBattleManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "gamegui/texts/CStringTable.h"
#include "render/device/CD3DDevice.h"

#include "support/GLTestEnvironment.h"
#include "support/GameGLTestSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PersonOrdersGL : public testing_support::GameGLTest {
protected:
    // The camera over the person, then the frame: the ground at the centre
    // of the view is where the person stands.
    std::vector<uint32_t> frameOver(SLPerson* person, const char* name)
    {
        SLCamera* camera = CStrategicLevel::getCamera();
        camera->lookAt(person->getPos());
        application->Tick();
        const Vector3 centre = camera->getViewGroundPoint();
        EXPECT_NEAR(centre.x, person->getPos().x, 20.0f) << name;
        EXPECT_NEAR(centre.z, person->getPos().z, 20.0f) << name;
        return frame(name);
    }
};

int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

TEST_F(PersonOrdersGL, AGeneralSentAgainstAnEnemyCityWalksThereAndTheBattleStarts)
{
    makeGame("startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n");
    CStringTable::instance().load("Data\\Texts\\strings.st");
    ASSERT_TRUE(application->StartUp(""));
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    // Steps as fast as the frames come.
    cv_d_grPerf->setBool(true);
    application->Tick();
    SLPlayersManager* players = SLPlayersManager::getInstance();
    SLCityManager* cities = SLCityManager::getInstance();
    SLPersonManager* persons = level->getPersonManager();
    ASSERT_TRUE(players != nullptr && cities != nullptr && persons != nullptr);
    SLPlayer* france = players->getPlayer(players->getPlayerIdByNation("France"));
    SLPlayer* germany = players->getPlayer(players->getPlayerIdByNation("Germany"));
    ASSERT_TRUE(france != nullptr && germany != nullptr);
    ASSERT_TRUE(players->setMyPlayerId(france->getId()));
    CRelationsManager::getInstance()->setRelationTypeMutual(
        france->getId(), germany->getId(), rtOpponents, -100.0f);

    SLPerson* joffre = persons->getPersonByName("Joffre");
    ASSERT_NE(joffre, nullptr);
    SLCity* paris = cities->getCity("Paris");
    SLCity* metz = cities->getCity("Metz");
    ASSERT_TRUE(paris != nullptr && metz != nullptr);
    if (joffre->getPlayer() != france) {
        joffre->setPlayer(france);
        france->personIds.push_back(joffre->getId());
    }
    joffre->getFish();
    players->setFlag(SLPM_MY_PLAYER_AI, false);
    joffre->teleportToCity(paris);
    ASSERT_TRUE(joffre->getArmy()->addSquads("Infantry_France|6"));
    ASSERT_NE(CStrategicLevel::getCamera(), nullptr);
    const std::vector<uint32_t> start = frameOver(joffre, "general_at_paris");

    SLBattles* battles = level->getBattleManager();
    ASSERT_NE(battles, nullptr);
    battles->lastCity = nullptr;
    ASSERT_GE(joffre->getMaxArmyRadius(), 0);
    ASSERT_TRUE(joffre->isHumanControlled())
        << joffre->getPlayerId() << " " << france->getId() << " " << players->isMyPlayerAIEnabled();
    // Selected, so that the dots of his route show ahead of him.
    france->getSelectHelper()->selectPerson(joffre, false);
    ASSERT_TRUE(joffre->addAttackCityAction(metz));
    const float away = (joffre->getPos() - metz->getFishPos()).length();
    std::vector<uint32_t> march;
    size_t dotsAhead = 0;
    int dotPixels = 0;
    for (int i = 0; i < 60000 && battles->lastCity == nullptr; ++i) {
        application->Tick();
        if (march.empty() && (joffre->getPos() - metz->getFishPos()).length() < away * 0.5f) {
            march = frameOver(joffre, "general_on_the_march");
            size_t first = 0;
            SLPathRO* dots = joffre->getPathRender();
            dots->getDrawRange(first, dotsAhead);
            if (dots->isShown()) {
                dots->hide();
                dotPixels = differingPixels(march, frame("general_on_the_march_without_dots"));
                dots->show();
            }
        }
    }
    EXPECT_EQ(battles->lastCity, metz)
        << joffre->getActionQueue()->getCommandCount() << " " << joffre->getActionQueue()->getLastExitCode()
        << " " << away << " " << (joffre->getPos() - metz->getFishPos()).length() << " "
        << joffre->isInGame();
    EXPECT_EQ(battles->lastAttacker, joffre);
    ASSERT_FALSE(march.empty());
    // The frames of the march differ from the start.
    EXPECT_GT(differingPixels(start, march), 0);
    // Halfway there the route still has dots ahead, and they are drawn.
    EXPECT_GT(dotsAhead, 0u);
    EXPECT_GT(dotPixels, 0);
    frameOver(joffre, "general_at_metz");
}

} // namespace
