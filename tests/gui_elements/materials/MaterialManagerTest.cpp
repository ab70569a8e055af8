/*
 * Loads material scripts from whole folders through initialise: one test reads a fixture folder
 * and checks frame names, a blend factor and a frame count, the other reads the game's own Gui
 * data. Both require the log to stay empty.
 */
#include "gui_elements/materials/MaterialManager.h"

#include "foundation/log/Log.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace gui_elements;
using testing_support::GuiToolkitScope;

TEST(MaterialManager, ReadsTheMaterialScriptsOfTheFileSystem)
{
    // The third argument names the folder that initialise reads its scripts from.
    GuiToolkitScope gui(1000, 500, KELMO_FIXTURES_DIR "/gui");
    QCC::LogCapture log;
    GuiToolkitScope::materials()->initialise();
    const Material* red = GuiToolkitScope::materials()->getMaterial("RedPanel");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getFirstTextureUnit()->getFrameName(0), "red.tga");
    EXPECT_EQ(red->getFirstPass()->getSourceBlendFactor(), 5);
    const Material* flame = GuiToolkitScope::materials()->getMaterial("flame");
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->getFirstTextureUnit()->getFrameCount(), 3);
    EXPECT_EQ(log.count(), 0u) << "the fixture is clean";
}

TEST(MaterialManager, TheGamesOwnMaterialsReadCleanly)
{
    GuiToolkitScope gui(1000, 500, KELMO_DATA_DIR "/Gui");
    QCC::LogCapture log;
    GuiToolkitScope::materials()->initialise();
    const Material* lighting = GuiToolkitScope::materials()->getMaterial("default_lighting_mat");
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(lighting->getFirstTextureUnit()->getFrameName(0), "lighting_glow.tga");
    EXPECT_EQ(log.count(), 0u);
}
