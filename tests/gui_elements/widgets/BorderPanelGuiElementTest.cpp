/*
 * Checks the frame BorderPanelGuiElement draws inside its edges: four bands of vertices sized from
 * border_size and textured and coloured from the border material, relative sizes scaled by the
 * viewport and converted to pixels, the frame's extra render-queue entry, and the effect of
 * disabling, an unknown material, transparency and short size strings. SetUp creates "Frame", red
 * with texture rectangle (0.25, 0.5)-(0.75, 1.0), and a plain "Back". panel() makes a 200 × 100
 * pixel panel at (100, 50) on overlay "O", and expectBand compares one band's four vertices with
 * expected corners.
 */
#include "gui_elements/widgets/BorderPanelGuiElement.h"

#include "foundation/log/Log.h"
#include "gui_elements/materials/Material.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gui_elements::BorderPanelGuiElement;
using gui_elements::ElementMap;
using gui_elements::GuiRenderQueue;
using gui_elements::GuiVertex;
using testing_support::GuiToolkitScope;
using testing_support::kGuiHeight;
using testing_support::kGuiWidth;

namespace {

class BorderPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame's texture rectangle and colour come from its material.
        gui_elements::Material* frame = GuiToolkitScope::materials()->create("Frame");
        gui_elements::Pass* pass = frame->getFirstPass();
        pass->setDiffuse(Color(1.0f, 0.0f, 0.0f, 1.0f));
        // Every band vertex is expected to take u 0.25 or 0.75 and v 0.5 or 1.0 from this
        // rectangle.
        pass->createTextureUnit()->setTextureRect({ 0.25f, 0.5f, 0.75f, 1.0f });
        GuiToolkitScope::materials()->create("Back");
    }
    // A shown pixel-metrics border panel at (100, 50), 200 x 100 pixels.
    BorderPanelGuiElement* panel(const std::string& name)
    {
        auto* p = static_cast<BorderPanelGuiElement*>(GuiToolkitScope::elements()->createAndRegisterElement(
            name, "BorderPanel", ElementMap::Instances));
        p->setParameter("metrics_mode", "pixels");
        p->setPosition(100, 50);
        p->setDimensions(200, 100);
        p->setMaterialName("Back");
        overlay->add2D(p);
        return p;
    }

    // Members initialise in declaration order, so the toolkit scope exists before overlay is
    // fetched through it.
    GuiToolkitScope gui { kGuiWidth, kGuiHeight };
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
};

struct Corner {
    float x, y, u, v;
};

// Band n occupies vertices 4n to 4n + 3, corners ordered top-left, bottom-left, top-right,
// bottom-right; the red diffuse shows on each as 0xFFFF0000.
void expectBand(const std::vector<GuiVertex>& vertices, size_t band, const Corner (&corners)[4])
{
    for (size_t i = 0; i < 4; ++i) {
        const GuiVertex& v = vertices[band * 4 + i];
        EXPECT_FLOAT_EQ(v.x, corners[i].x) << "band " << band << " corner " << i;
        EXPECT_FLOAT_EQ(v.y, corners[i].y) << "band " << band << " corner " << i;
        EXPECT_FLOAT_EQ(v.u, corners[i].u) << "band " << band << " corner " << i;
        EXPECT_FLOAT_EQ(v.v, corners[i].v) << "band " << band << " corner " << i;
        EXPECT_EQ(v.colour, 0xFFFF0000u);
    }
}

} // namespace

TEST_F(BorderPanelTest, BandsRunAlongTheInsideOfTheEdges)
{
    BorderPanelGuiElement* p = panel("P");
    EXPECT_EQ(p->getTypeName(), "BorderPanel");
    // Sizes go left, right, top, bottom: the top and bottom bands come out 3 high and the side
    // bands 2 wide.
    p->setParameter("border_size", "2 2 3 3");
    EXPECT_EQ(p->getParameter("border_size"), "2 2 3 3");
    p->setParameter("border_material", "Frame");
    EXPECT_EQ(p->getParameter("border_material"), "Frame");
    p->_update();

    const std::vector<GuiVertex>& v = p->borderRenderOperation().vertices;
    ASSERT_EQ(v.size(), 16u);
    // Edges sit half a pixel before the panel's pixel edges: 100 gives 99.5, 100 + 200 gives
    // 299.5, 50 gives 49.5 and 50 + 100 gives 149.5.
    const float l = 99.5f;
    const float r = 299.5f;
    const float t = 49.5f;
    const float b = 149.5f;
    expectBand(v, 0,
        { { l, t, 0.25f, 0.5f }, { l, t + 3, 0.25f, 1.0f }, { r, t, 0.75f, 0.5f },
            { r, t + 3, 0.75f, 1.0f } });
    expectBand(v, 1,
        { { l, b - 3, 0.25f, 0.5f }, { l, b, 0.25f, 1.0f }, { r, b - 3, 0.75f, 0.5f },
            { r, b, 0.75f, 1.0f } });
    // Side bands run from t + 3 to b - 3, between the top and bottom bands, so no area is covered
    // twice.
    expectBand(v, 2,
        { { l, t + 3, 0.25f, 0.5f }, { l, b - 3, 0.25f, 1.0f }, { l + 2, t + 3, 0.75f, 0.5f },
            { l + 2, b - 3, 0.75f, 1.0f } });
    expectBand(v, 3,
        { { r - 2, t + 3, 0.25f, 0.5f }, { r - 2, b - 3, 0.25f, 1.0f }, { r, t + 3, 0.75f, 0.5f },
            { r, b - 3, 0.75f, 1.0f } });
    EXPECT_EQ(
        GuiToolkitScope::materials()->getMaterial("Frame")->getFirstTextureUnit()->getTextureAddressingMode(),
        3);
}

// This panel stays in relative units on the 1000 × 500 viewport: left 0.01 and right 0.02 of 1000
// give 10 and 20 pixels, top 0.04 and bottom 0.06 of 500 give 20 and 30. Setting the border
// material alone builds the 16 vertices here, without _update or an overlay.
TEST_F(BorderPanelTest, RelativeBandsAreFractionsOfTheViewport)
{
    auto* p = static_cast<BorderPanelGuiElement*>(
        GuiToolkitScope::elements()->createAndRegisterElement("R", "BorderPanel", ElementMap::Instances));
    p->setPosition(0.1f, 0.1f);
    p->setDimensions(0.5f, 0.5f);
    p->setBorderSize(0.01f, 0.02f, 0.04f, 0.06f);
    EXPECT_EQ(p->getParameter("border_size"), "0.01 0.02 0.04 0.06");
    p->setBorderMaterialName("Frame");
    const std::vector<GuiVertex>& v = p->borderRenderOperation().vertices;
    ASSERT_EQ(v.size(), 16u);
    EXPECT_FLOAT_EQ(v[1].y - v[0].y, 20.0f) << "top band: 0.04 of 500 pixels";
    EXPECT_FLOAT_EQ(v[10].x - v[8].x, 10.0f) << "left band: 0.01 of 1000 pixels";
    EXPECT_FLOAT_EQ(v[14].x - v[12].x, 20.0f);
    EXPECT_FLOAT_EQ(v[5].y - v[4].y, 30.0f);

    // Switching to pixels takes the relative numbers as pixel counts.
    p->setBorderSize(4.7f, 2.0f, 1.0f, 0.0f);
    p->setMetricsMode(gui_elements::GMM_PIXELS);
    EXPECT_EQ(p->getParameter("border_size"), "4 2 1 0");
}

// The panel's own quad is queued first and the frame right after it, one z step higher; with
// border_enable false the frame is left out.
TEST_F(BorderPanelTest, TheFrameDrawsOneStepAboveThePanel)
{
    BorderPanelGuiElement* p = panel("P");
    p->setParameter("border_material", "Frame");
    GuiRenderQueue queue;
    p->_updateRenderQueue(queue);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]->materialName, "Back");
    EXPECT_EQ(queue[1]->materialName, "Frame");
    EXPECT_EQ(queue[1]->zOrder, queue[0]->zOrder + 1);
    EXPECT_EQ(queue[1]->primitiveType, 5);

    p->setParameter("border_enable", "false");
    EXPECT_EQ(p->getParameter("border_enable"), "false");
    queue.clear();
    p->_updateRenderQueue(queue);
    EXPECT_EQ(queue.size(), 1u) << "only the panel's quad";
}

// While disabled, moving and updating does not rebuild the border vertices; re-enabled with an
// unknown material they stay as built, yet the frame is still queued.
TEST_F(BorderPanelTest, ADisabledOrUnknownFrameKeepsItsVertices)
{
    BorderPanelGuiElement* p = panel("P");
    p->setParameter("border_size", "2 2 3 3");
    p->setParameter("border_material", "Frame");
    const std::vector<GuiVertex> before = p->borderRenderOperation().vertices;
    p->setParameter("border_enable", "false");
    p->setPosition(400, 300);
    p->_update();
    EXPECT_EQ(p->borderRenderOperation().vertices[0].x, before[0].x) << "not rebuilt while disabled";

    p->setParameter("border_enable", "true");
    p->setParameter("border_material", "NoSuchMaterial");
    EXPECT_EQ(p->borderRenderOperation().vertices[0].x, before[0].x);
    GuiRenderQueue queue;
    p->_updateRenderQueue(queue);
    EXPECT_EQ(queue.size(), 2u) << "the name still queues the frame, which draws nothing";
}

// No border material is set, so the two entries are the panel and its child; a transparent panel
// queues neither.
TEST_F(BorderPanelTest, TransparentOrHiddenBorderPanelsHideTheirChildren)
{
    BorderPanelGuiElement* p = panel("P");
    gui_elements::PanelGuiElement* child = GuiToolkitScope::panel("P/Child", 0, 0, 0.1f, 0.1f);
    child->setMaterialName("Back");
    p->addChild(child);
    GuiRenderQueue queue;
    p->_updateRenderQueue(queue);
    EXPECT_EQ(queue.size(), 2u);

    p->setParameter("transparent", "true");
    queue.clear();
    p->_updateRenderQueue(queue);
    EXPECT_TRUE(queue.empty());
}

// A single size replaces only the left size and logs a warning; an empty string leaves all four as
// they were.
TEST_F(BorderPanelTest, ShortBorderSizesKeepTheRestAndAreLogged)
{
    BorderPanelGuiElement* p = panel("P");
    p->setParameter("border_size", "1 2 3 4");
    QCC::LogCapture log;
    p->setParameter("border_size", "7");
    EXPECT_EQ(p->getParameter("border_size"), "7 2 3 4");
    EXPECT_TRUE(log.contains("gives 1 of the four sizes", "WARNING"));
    p->setParameter("border_size", "");
    EXPECT_EQ(p->getParameter("border_size"), "7 2 3 4");
}
