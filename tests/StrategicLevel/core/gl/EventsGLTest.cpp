// The real game on the GL back end under a virtual display, started
// straight into the strategic level: on the day of a historic event of the
// campaign the strategic message box shows its caption, title and text over
// the map. With KELMO_SCREENSHOT_DIR naming a folder, the frames are also
// written there.
#include "StrategicLevel/cities/SLEventManager.h"
#include "StrategicLevel/core/CStrategicLevel.h"
#include "StrategicLevel/core/GameDate.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "render/device/CD3DDevice.h"

#include "support/GLTestEnvironment.h"
#include "support/GameFolderSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <vector>

namespace {

// Kept loaded for the program: see the scenery GL tests.
void* const g_eventsSoftwareDriver = dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE) != nullptr
    ? nullptr
    : dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);

class StrategicEventsGL : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        if (!testing_support::GLTestEnvironment::ready()) {
            GTEST_SKIP() << "no virtual display";
        }
    }
    void TearDown() override
    {
        GameFolderTest::TearDown();
        cv_d_grPerf->setBool(false);
        cv_d_existHackHotKey->setBool(false);
    }

    std::vector<uint32_t> frame(const char* name)
    {
        application->Render();
        application->Render();
        testing_support::saveScreenshot(renderDevice, name);
        return testing_support::readBackBuffer(renderDevice, width, height);
    }

    int width = 0;
    int height = 0;
};

// Pixels that differ inside the centred box of that size.
int differingInCentre(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int height,
    int boxWidth, int boxHeight)
{
    int count = 0;
    for (int y = (height - boxHeight) / 2; y < (height + boxHeight) / 2; ++y) {
        for (int x = (width - boxWidth) / 2; x < (width + boxWidth) / 2; ++x) {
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
    EXPECT_EQ(SLMsgBox::getInstance()->getMessage().caption1, CStringTable::instance().getText("IDS_HistoricalEvent"));
    EXPECT_EQ(SLMsgBox::getInstance()->getMessage().background, "sl_msg_box_small_background_history");
    const gui_elements::GuiElement* title
        = gui_elements::GuiManager::getInstance()->findElement(SLMsgBox::kCaption2);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->getCaption(), g_longTextTable.getTitle("IDS_HE_" + first.name));
    EXPECT_NE(title->getCaption(), u"IDS_HE_" + WString(first.name.begin(), first.name.end()));
    const std::vector<uint32_t> after = frame("historic_event_box");
    // The box covers the middle of the map.
    EXPECT_GT(differingInCentre(before, after, width, height, 300, 140), 300 * 140 / 4);
}

} // namespace
