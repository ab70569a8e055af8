/*
 * Tests the GUI element manager and the toolkit start-up around it. Fixture tests build templates
 * by hand, then copy them into instances or derived templates, whose children are renamed as
 * "parent/child". Other tests follow deferred destruction, where removed elements wait on a
 * pending list until flushed. The rest cover registering a factory for a new element type, pairing
 * startUp with shutDown, and the material lookup that mini maps read texture coordinates through.
 */
#include "gui_elements/manager/GuiManager.h"

#include "foundation/log/Log.h"
#include "gui_elements/manager/GuiElementFactory.h"
#include "gui_elements/manager/GuiToolkit.h"
#include "render/map/CBaseMiniMap.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace gui_elements;
using testing_support::GuiToolkitScope;

namespace {

class GuiManagerTest : public ::testing::Test {
protected:
    GuiManager* manager() { return GuiToolkitScope::elements(); }
    // "MsgBox" with the children "BackPanel" and "Ok" (not cloneable).
    GuiElement* makeMsgBoxTemplate()
    {
        // An empty template name with type Panel and the template flag builds a fresh element,
        // which lands in the template map, as the first test's lookup shows.
        GuiElement* box = manager()->createElementFromTemplate("", "Panel", "MsgBox", true);
        box->setFlag(GEF_TEMPLATE, true);
        box->setParameter("caption", "IDS_Box");
        for (const char* name : { "BackPanel", "Ok" }) {
            GuiElement* child = manager()->createElement("Panel", name);
            child->setFlag(GEF_TEMPLATE, true);
            static_cast<GuiContainer*>(box)->addChild(child);
        }
        // Marking Ok not cloneable is what lets the instance test check that copies leave it out.
        static_cast<GuiContainer*>(box)->getChild("Ok")->setCloneable(false);
        return box;
    }

    GuiToolkitScope gui;
};

// A counting type of our own, as a later widget family registers it.
class CountedPanel : public PanelGuiElement {
public:
    static const char* const TypeName;
    // Counts CountedPanel objects now alive, so tests see exactly when the manager deletes them;
    // it is shared by every test, so each one that makes some must bring it back to zero.
    static int alive;
    explicit CountedPanel(const std::string& name)
        : PanelGuiElement(name)
    {
        // Replaces the name set by the panel base, so getTypeName() reports CountedPanel.
        m_typeName = TypeName;
        ++alive;
    }
    ~CountedPanel() override { --alive; }
};
const char* const CountedPanel::TypeName = "CountedPanel";
int CountedPanel::alive = 0;

} // namespace

TEST_F(GuiManagerTest, NamesAreUniqueAcrossBothMaps)
{
    // The template takes the name MsgBox, so an instance of the same name is refused even though
    // it would go in the other map.
    makeMsgBoxTemplate();
    EXPECT_EQ(manager()->createAndRegisterElement("MsgBox", "Panel", ElementMap::Instances), nullptr);
    // The one-argument findElement looks only among instances, so it misses the template that the
    // two-argument form finds.
    EXPECT_EQ(manager()->findElement("MsgBox"), nullptr);
    EXPECT_NE(manager()->findElement(ElementMap::Templates, "MsgBox"), nullptr);
    EXPECT_TRUE(manager()->isNameUsed("MsgBox"));
    EXPECT_EQ(manager()->createElement("panel", "lower"), nullptr) << "type names are case-sensitive";
    EXPECT_EQ(manager()->createElement("", "nameless"), nullptr);
    EXPECT_NE(manager()->getFactory("Panel"), nullptr);
}

TEST_F(GuiManagerTest, InstancesOfATemplateNameTheirChildrenAfterThemselves)
{
    makeMsgBoxTemplate();
    // An empty type name makes the copy take the template's type, Panel, and the caption parameter
    // comes through as the caption.
    GuiElement* box = manager()->createElementFromTemplate("MsgBox", "", "Quit", false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTypeName(), "Panel");
    EXPECT_EQ(box->getCaption(), u"IDS_Box");
    // The copy's children are registered under the copy's name as prefix, while the container
    // itself still finds them by their short names.
    EXPECT_NE(manager()->findElement("Quit/BackPanel"), nullptr);
    EXPECT_EQ(manager()->findElement("Quit/Ok"), nullptr) << "not cloneable";
    EXPECT_EQ(
        static_cast<GuiContainer*>(box)->getChild("BackPanel"), manager()->findElement("Quit/BackPanel"));

    const size_t before = manager()->getElements(ElementMap::Instances).size();
    // The refused duplicate registers nothing: the instance count before and after is the same.
    EXPECT_EQ(manager()->createElementFromTemplate("MsgBox", "", "Quit", false), nullptr);
    EXPECT_EQ(manager()->getElements(ElementMap::Instances).size(), before);
    EXPECT_EQ(manager()->createElementFromTemplate("NoTemplate", "Panel", "Other", false), nullptr);
    EXPECT_EQ(manager()->findElement("Other"), nullptr);

    // A copy made as a template is a template itself, and so are its parts.
    GuiElement* variant = manager()->createElementFromTemplate("MsgBox", "", "MsgBoxVariant", true);
    ASSERT_NE(variant, nullptr);
    // A copy made with the template flag is a template, and so is each copied child, with the same
    // parent-prefixed names that instances get.
    EXPECT_TRUE(variant->isTemplate());
    GuiElement* part = static_cast<GuiContainer*>(variant)->getChild("BackPanel");
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->isTemplate());
    EXPECT_EQ(part->getName(), "MsgBoxVariant/BackPanel");
}

TEST_F(GuiManagerTest, ADerivedTemplateKeepsAChildWhoseNameIsRegistered)
{
    // As ge_create_template builds one: the child registered among the
    // templates too.
    GuiElement* frame = manager()->createAndRegisterElement("Frame", "Panel", ElementMap::Templates);
    GuiElement* label = manager()->createAndRegisterElement("Frame/Label", "Panel", ElementMap::Templates);
    label->setParameter("caption", "IDS_Label");
    static_cast<GuiContainer*>(frame)->addChild(label);

    QCC::LogCapture log;
    auto* derived
        = static_cast<GuiContainer*>(manager()->createElementFromTemplate("Frame", "", "Wide", true));
    ASSERT_NE(derived, nullptr);
    // The derived container keys the part by its template-side name, while the part's own name
    // gets the whole prefix: Wide plus Frame/Label gives Wide/Frame/Label.
    GuiElement* part = derived->getChild("Frame/Label");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getName(), "Wide/Frame/Label");
    EXPECT_TRUE(part->isTemplate());
    EXPECT_EQ(part->getCaption(), u"IDS_Label");
    // No copy failure may be logged, so a child whose name is already registered is still copied.
    EXPECT_FALSE(log.contains("cannot copy"));
    // An instance of the derived template has the part too.
    auto* made = static_cast<GuiContainer*>(manager()->createElementFromTemplate("Wide", "", "Made", false));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getChildCount(), 1u);
}

TEST_F(GuiManagerTest, DestroyedElementsLiveUntilThePendingDeleteAndTakeTheirSubtree)
{
    ElementFactory<CountedPanel> factory;
    manager()->registerFactory(&factory);
    GuiElement* screen = manager()->createAndRegisterElement("Screen", "CountedPanel", ElementMap::Instances);
    GuiElement* button
        = manager()->createAndRegisterElement("Screen/Button", "CountedPanel", ElementMap::Instances);
    GuiElement* label
        = manager()->createAndRegisterElement("Screen/Button/Label", "CountedPanel", ElementMap::Instances);
    static_cast<GuiContainer*>(button)->addChild(label);
    static_cast<GuiContainer*>(screen)->addChild(button);
    Overlay* overlay = GuiToolkitScope::overlay("o");
    overlay->add2D(screen);
    EXPECT_EQ(CountedPanel::alive, 3);

    // Destroying the root unregisters the whole subtree, but all three objects stay alive on the
    // pending list.
    manager()->destroyElement("Screen", ElementMap::Instances);
    EXPECT_EQ(manager()->findElement("Screen"), nullptr);
    EXPECT_EQ(manager()->findElement("Screen/Button"), nullptr);
    EXPECT_EQ(manager()->findElement("Screen/Button/Label"), nullptr);
    EXPECT_EQ(manager()->getPendingCount(), 3u);
    EXPECT_EQ(CountedPanel::alive, 3);
    EXPECT_EQ(screen->getName(), "Screen") << "still usable until the pending delete";
    // A second destroy of a name already gone; the counter then reaching exactly zero shows each
    // object was deleted once.
    manager()->destroyElement("Screen", ElementMap::Instances);
    manager()->destroyPendingElements();
    EXPECT_EQ(CountedPanel::alive, 0);
    // The flush also takes the root off its overlay.
    EXPECT_TRUE(overlay->getRootElements().empty());
    EXPECT_EQ(manager()->getPendingCount(), 0u);
}

TEST_F(GuiManagerTest, ALaterWidgetTypeRegistersItsFactory)
{
    ElementFactory<CountedPanel> factory;
    EXPECT_EQ(factory.getTypeName(), "CountedPanel");
    manager()->registerFactory(&factory);
    // An overlay O holding one container of the new type named Counted, which the parser can only
    // build through the factory registered above.
    const std::string script = "O\n{\ncontainer CountedPanel(Counted)\n{\n}\n}\n";
    GuiToolkitScope::overlays()->parseScript(script.data(), script.size(), "new.overlay");
    GuiElement* counted = manager()->findElement("Counted");
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->getTypeName(), "CountedPanel");
    // destroyAllElements deletes at once: the counter is zero with no pending flush.
    manager()->destroyAllElements(ElementMap::Instances);
    EXPECT_EQ(CountedPanel::alive, 0);
}

TEST(GuiToolkit, StartsOnceAndShutsDownCleanly)
{
    // Shuts down first so the test starts without a toolkit, whatever ran before it.
    gui_elements::shutDown();
    ASSERT_TRUE(gui_elements::startUp());
    EXPECT_NE(GuiManager::getInstance(), nullptr);
    EXPECT_NE(OverlayManager::getInstance(), nullptr);
    EXPECT_NE(MaterialManager::getInstance(), nullptr);
    EXPECT_FALSE(gui_elements::startUp());
    // Leaves an element registered to check that shutDown clears the managers even while they hold
    // elements.
    GuiManager::getInstance()->createAndRegisterElement("Left", "Panel", ElementMap::Instances);
    gui_elements::shutDown();
    EXPECT_EQ(GuiManager::getInstance(), nullptr);
    EXPECT_EQ(OverlayManager::getInstance(), nullptr);
    EXPECT_EQ(MaterialManager::getInstance(), nullptr);
    gui_elements::shutDown();
}

TEST(GuiToolkit, MiniMapsReadTheFirstTextureLayerOfAMaterial)
{
    gui_elements::shutDown();
    EXPECT_EQ(guiMaterialLookup(), nullptr);
    ASSERT_TRUE(gui_elements::startUp());
    const std::string script = "material Symbols\n{\ntechnique\n{\npass\n{\ntexture_unit\n{\n"
                               "texture atlas.tga\ntex_val_size 0.5 0.25 0.75 1\n}\ntexture_unit\n{\n"
                               "texture other.tga\n}\n}\n}\n}\n"
                               "material Bare\n{\ntechnique\n{\npass\n{\n}\n}\n}\n";
    ASSERT_TRUE(
        MaterialManager::getInstance()->getSerializer().parseScript(script.data(), script.size(), "t.mat"));
    // Symbols has two texture units; only the first is read, its tex_val_size numbers going to u0,
    // v0, u1 and v1 in that order.
    GuiMaterialLookup lookup = guiMaterialLookup();
    ASSERT_NE(lookup, nullptr);
    GuiMaterialTexture texture;
    ASSERT_TRUE(lookup("Symbols", texture));
    EXPECT_EQ(texture.textureName, "atlas.tga");
    EXPECT_FLOAT_EQ(texture.u0, 0.5f);
    EXPECT_FLOAT_EQ(texture.v0, 0.25f);
    EXPECT_FLOAT_EQ(texture.u1, 0.75f);
    EXPECT_FLOAT_EQ(texture.v1, 1.0f);
    // No such material, or one without a texture layer.
    EXPECT_FALSE(lookup("Missing", texture));
    // A pass with no texture unit fails the same way as a missing material.
    EXPECT_FALSE(lookup("Bare", texture));
    gui_elements::shutDown();
    EXPECT_EQ(guiMaterialLookup(), nullptr);
}
