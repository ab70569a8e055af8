// The real game after "New campaign" on the GL back end under a virtual
// display, the camera over the human nation's capital: a general hired
// there stands as his figure with his nation's flag, and the info panels
// hang over him and over the city. The panels are seen by switching them
// off: the pixels where they hung change. With KELMO_SCREENSHOT_DIR naming
// a folder, both frames are written there.
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/visuals/SLFishInfoPanel.h"
#include "StrategicLevel/visuals/SLPersonFish.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "frontend/MainMenu.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "render/device/CD3DDevice.h"
#include "render/objects/CObjFileRenderObject.h"
#include "scenery/objects/SkinnedRenderObject.h"

#include "support/GLTestEnvironment.h"
#include "support/GameGLTestSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class InfoPanelsGL : public testing_support::GameGLTest {
protected:
    // One step of the game first: the panels follow their figures.
    std::vector<uint32_t> frame(const char* name)
    {
        application->Tick();
        return GameGLTest::frame(name);
    }

    // Pixels inside the element's rectangle that differ between the frames.
    int changedUnder(const gui_elements::GuiElement* element, const std::vector<uint32_t>& a,
        const std::vector<uint32_t>& b) const
    {
        int count = 0;
        const int left = static_cast<int>(element->getLeft());
        const int top = static_cast<int>(element->getTop());
        for (int y = std::max(top, 0); y < std::min(top + static_cast<int>(element->getHeight()), height);
             ++y) {
            for (int x = std::max(left, 0); x < std::min(left + static_cast<int>(element->getWidth()), width);
                 ++x) {
                const auto i = static_cast<size_t>(y * width + x);
                count += a[i] != b[i] ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(InfoPanelsGL, ANewCampaignHangsPanelsOverAGeneralAndHisCapital)
{
    makeGame("startUpVideo\tfalse\nfadeIn\tfalse\nd_existHackHotKey\tfalse\nstarting_msg\tfalse\n"
             "sl_IsPersonInfoVisible\ttrue\nsl_IsCityInfoVisible\ttrue\n");
    CStringTable::instance().load("Data\\Texts\\strings.st");
    ASSERT_TRUE(application->StartUp(""));
    cv_d_grPerf->setBool(true);
    application->Tick();
    ASSERT_NE(MainMenu::getInstance(), nullptr);
    ASSERT_TRUE(MainMenu::getInstance()->startNewCampaign());
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    SLPlayer* me = level->getMyPlayer();
    ASSERT_NE(me, nullptr);
    const SLCity* capital = me->getCapital();
    ASSERT_NE(capital, nullptr);

    // A general of the table hired at the capital, a little south-east of it.
    SLPerson* general = nullptr;
    for (const auto& person : level->getPersonManager()->getAll()) {
        if (person->getTableRow() && !person->isInGame()) {
            general = person.get();
            break;
        }
    }
    ASSERT_NE(general, nullptr);
    general->setPlayer(me);
    me->personIds.push_back(general->getId());
    general->SLMovableGameObject::setPos(capital->getFishPos() + Vector3(60.0f, 0.0f, -40.0f));
    auto* figure = dynamic_cast<SLPersonFish*>(general->getFish());
    ASSERT_NE(figure, nullptr) << "a person stands as a person figure";
    ASSERT_NE(figure->getContainer(), nullptr);
    EXPECT_FALSE(figure->getContainer()->getChildren().empty());
    ASSERT_NE(figure->getFlagModel(), nullptr) << "with his nation's flag";
    // Two skill influences on him, put there by another general.
    SLPerson* author = nullptr;
    for (const auto& person : level->getPersonManager()->getAll()) {
        if (person.get() != general && person->getTableRow()) {
            author = person.get();
            break;
        }
    }
    ASSERT_NE(author, nullptr);
    general->setSkillInfluence("Agitation", author->getId(), -1, true);
    general->setSkillInfluence("Sabotage", author->getId(), -1, true);
    Vector3 target = capital->getFishPos();
    lookAtMapPoint(target);
    // The news of the first day would cover the middle of the screen.
    application->Tick();
    if (gui_elements::Overlay* news
        = gui_elements::OverlayManager::getInstance()->getOverlay("SL_MsgBoxOvl")) {
        news->hide();
    }

    const std::vector<uint32_t> shown = frame("info_panels_shown");
    ASSERT_GT(width, 0);
    SLFishInfoPanelManager* panels = level->getInfoPanels();
    ASSERT_NE(panels, nullptr);
    const SLFishInfoPanel* personPanel = panels->findPersonPanel(general->getId());
    const SLFishInfoPanel* cityPanel = panels->findCityPanel(capital->getId());
    ASSERT_NE(personPanel, nullptr);
    ASSERT_NE(cityPanel, nullptr);
    ASSERT_NE(personPanel->getElement(), nullptr);
    ASSERT_NE(cityPanel->getElement(), nullptr);
    EXPECT_TRUE(personPanel->getElement()->isVisible());
    EXPECT_TRUE(cityPanel->getElement()->isVisible());
    ASSERT_NE(personPanel->findPart("Icon1"), nullptr);
    EXPECT_TRUE(personPanel->findPart("Icon0")->isVisible());
    EXPECT_TRUE(personPanel->findPart("Icon1")->isVisible());
    EXPECT_FALSE(personPanel->findPart("Icon2")->isVisible());
    // Both hang inside the screen.
    for (const SLFishInfoPanel* panel : { personPanel, cityPanel }) {
        const gui_elements::GuiElement* element = panel->getElement();
        EXPECT_GE(element->getLeft(), 0.0f) << panel->getElementName();
        EXPECT_LE(element->getLeft() + element->getWidth(), static_cast<float>(width))
            << panel->getElementName();
        EXPECT_GE(element->getTop(), 0.0f) << panel->getElementName();
        EXPECT_LE(element->getTop() + element->getHeight(), static_cast<float>(height))
            << panel->getElementName();
    }

    cv_sl_IsPersonInfoVisible->setBool(false);
    setInfoPanelSwitch(1, false);
    const std::vector<uint32_t> hidden = frame("info_panels_hidden");
    EXPECT_FALSE(personPanel->getElement()->isVisible());
    const auto area = [](const gui_elements::GuiElement* e) { return e->getWidth() * e->getHeight(); };
    EXPECT_GT(changedUnder(personPanel->getElement(), shown, hidden), area(personPanel->getElement()) / 2);
    EXPECT_GT(changedUnder(cityPanel->getElement(), shown, hidden), area(cityPanel->getElement()) / 2);
}

} // namespace
