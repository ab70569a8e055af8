/*
 * Tests the container element: finding, adding, removing and reordering children, and the Z order
 * numbers that follow from that order. It also covers the two hit tests findElementAt and
 * pickElementAt, autosize and full-screen geometry, and the quad and texture coordinates a panel
 * builds. Further tests check a panel's lighting child and render queue, copying templates, and
 * the helper that gives composite widgets their own parameter dictionary and named children. Every
 * test runs against the fixture's 1000 x 500 toolkit, so relative sizes become pixels through
 * those two numbers.
 */
#include "gui_elements/containers/GuiContainer.h"

#include "gui_elements/containers/CContainerHelper.h"
#include "gui_elements/containers/PanelGuiElement.h"
#include "gui_elements/manager/GuiElementFactory.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace gui_elements;
using testing_support::GuiToolkitScope;

namespace {

class GuiContainerTest : public ::testing::Test {
protected:
    GuiToolkitScope gui; // 1000 x 500
};

// Lists the children in the container's iteration order, which these tests show to be topmost
// first.
std::vector<std::string> childNames(const GuiContainer* container)
{
    std::vector<std::string> names;
    for (const GuiElement* child : container->getChildIterator()) {
        names.push_back(child->getName());
    }
    return names;
}

} // namespace

TEST_F(GuiContainerTest, ChildrenAreFoundByFullOrShortName)
{
    PanelGuiElement* box = GuiToolkitScope::panel("Box");
    PanelGuiElement* ok = GuiToolkitScope::panel("Box/Ok");
    box->addChild(ok);
    EXPECT_EQ(box->getChild("Box/Ok"), ok);
    // A child can be found by its full name or by the part after the container's name and a slash.
    EXPECT_EQ(box->getChild("Ok"), ok);
    EXPECT_EQ(box->getChild("Cancel"), nullptr);
    EXPECT_EQ(ok->getParent(), box);
    box->removeChild("Ok");
    EXPECT_EQ(box->getChildCount(), 0u);
    EXPECT_EQ(ok->getParent(), box) << "the child is not told";
    // Removing a name that is no longer a child is expected to do nothing.
    box->removeChild("Ok");
}

TEST_F(GuiContainerTest, ManyChildrenLeaveInOnePass)
{
    Overlay* overlay = GuiToolkitScope::overlay("o");
    PanelGuiElement* box = GuiToolkitScope::panel("Box", 0, 0, 1, 1);
    PanelGuiElement* a = GuiToolkitScope::panel("A");
    PanelGuiElement* b = GuiToolkitScope::panel("B");
    PanelGuiElement* c = GuiToolkitScope::panel("C");
    PanelGuiElement* stranger = GuiToolkitScope::panel("Stranger");
    overlay->add2D(box);
    for (PanelGuiElement* child : { a, b, c }) {
        box->addChild(child);
    }
    const uint32_t bBefore = b->getZOrder();
    // Pointers that are not children, including null, are skipped.
    box->removeChildren({ a, c, stranger, nullptr });
    EXPECT_EQ(childNames(box), (std::vector<std::string> { "B" }));
    EXPECT_EQ(box->getChild("A"), nullptr);
    EXPECT_EQ(box->getChild("C"), nullptr);
    // B is the only child container left.
    EXPECT_EQ(box->getChildContainerIterator().size(), 1u);
    EXPECT_LT(b->getZOrder(), bBefore) << "renumbered without the child below it";
    box->addChild(a);
    EXPECT_EQ(box->getChild("A"), a) << "a removed child may come back";
}

TEST_F(GuiContainerTest, NewChildrenGoOnTopAndPickingFindsTheTopmost)
{
    Overlay* overlay = GuiToolkitScope::overlay("o");
    PanelGuiElement* box = GuiToolkitScope::panel("Box", 0, 0, 1, 1);
    PanelGuiElement* a = GuiToolkitScope::panel("A", 0, 0, 0.5f, 0.5f);
    PanelGuiElement* b = GuiToolkitScope::panel("B", 0, 0, 0.5f, 0.5f);
    PanelGuiElement* c = GuiToolkitScope::panel("C", 0, 0, 0.5f, 0.5f);
    overlay->add2D(box);
    box->addChild(a);
    box->addChild(b);
    box->addChild(c);
    box->_update();
    // Each new child goes on top, so the one added last is listed first.
    EXPECT_EQ(childNames(box), (std::vector<std::string> { "C", "B", "A" }));
    EXPECT_GT(c->getZOrder(), b->getZOrder());
    EXPECT_GT(b->getZOrder(), a->getZOrder());
    EXPECT_EQ(c->getZOrder() >> 16, 100u);
    // All three children cover the point, and the topmost one wins.
    EXPECT_EQ(box->findElementAt(0.1f, 0.1f, true), c);

    EXPECT_TRUE(box->bringChildToFront(a));
    EXPECT_EQ(childNames(box), (std::vector<std::string> { "A", "C", "B" }));
    EXPECT_GT(a->getZOrder(), c->getZOrder());
    EXPECT_EQ(box->findElementAt(0.1f, 0.1f, true), a);
    EXPECT_FALSE(box->bringChildToFront(a)) << "already in front";
    PanelGuiElement* stranger = GuiToolkitScope::panel("Stranger");
    // A panel that is not a child cannot be brought forward.
    EXPECT_FALSE(box->bringChildToFront(stranger));
    // The children stop at 0.5, so this point hits the box itself, and a point at 1.5 lies outside
    // the box.
    EXPECT_EQ(box->findElementAt(0.9f, 0.9f, true), box);
    EXPECT_EQ(box->findElementAt(1.5f, 0.9f, true), nullptr);
}

TEST_F(GuiContainerTest, BringingChildrenForwardKeepsTheSubtreeNumbers)
{
    // A container already in front of its parent renumbers its own subtree;
    // its numbers must not creep down into its siblings' on every call.
    Overlay* overlay = GuiToolkitScope::overlay("o");
    PanelGuiElement* root = GuiToolkitScope::panel("Root", 0, 0, 1, 1);
    PanelGuiElement* lower = GuiToolkitScope::panel("Lower", 0, 0, 1, 1);
    PanelGuiElement* list = GuiToolkitScope::panel("List", 0, 0, 1, 1);
    PanelGuiElement* x = GuiToolkitScope::panel("X", 0, 0, 0.5f, 0.5f);
    PanelGuiElement* y = GuiToolkitScope::panel("Y", 0, 0, 0.5f, 0.5f);
    overlay->add2D(root);
    root->addChild(lower);
    root->addChild(list);
    list->addChild(x);
    list->addChild(y);
    const uint32_t listZ = list->getZOrder();
    ASSERT_GT(listZ, lower->getZOrder());
    // Alternating the two children twenty times would show any drift in the numbers.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(list->bringChildToFront(i % 2 == 0 ? x : y));
    }
    EXPECT_EQ(list->getZOrder(), listZ);
    EXPECT_GT(x->getZOrder(), listZ);
    EXPECT_GT(y->getZOrder(), listZ);
}

TEST_F(GuiContainerTest, HiddenContainersAndChildrenInBothHitTests)
{
    PanelGuiElement* box = GuiToolkitScope::panel("Box", 0, 0, 1, 1);
    PanelGuiElement* leaf = GuiToolkitScope::panel("Leaf", 0, 0, 0.5f, 0.5f);
    box->addChild(leaf);
    box->_update();
    leaf->hide();
    // The leaf is a panel and so counts as a container, which keeps it out of both hit tests while
    // it is hidden.
    EXPECT_EQ(box->findElementAt(0.1f, 0.1f, true), box);
    EXPECT_EQ(box->pickElementAt(0.1f, 0.1f, true), box)
        << "a hidden container finds nothing, even when picking";
    leaf->show();
    box->hide();
    EXPECT_EQ(box->findElementAt(0.1f, 0.1f, true), nullptr);
    EXPECT_EQ(box->pickElementAt(0.1f, 0.1f, true), nullptr);
}

TEST_F(GuiContainerTest, PickingLooksIntoHiddenLeavesAndChildrenThatTakeNoEvents)
{
    PanelGuiElement* box = GuiToolkitScope::panel("Box", 0, 0, 1, 1);
    // A plain leaf element, not a container; the test owns it and deletes it once it has been
    // removed.
    auto* leaf = new testing_support::TestElement("Leaf");
    leaf->setDimensions(0.5f, 0.5f);
    box->addChild(leaf);
    box->_update();
    leaf->hide();
    EXPECT_EQ(box->findElementAt(0.1f, 0.1f, true), box);
    // Picking still reaches a hidden leaf, while finding does not.
    EXPECT_EQ(box->pickElementAt(0.1f, 0.1f, true), leaf);
    leaf->show();
    // When the children take no events, finding stops at the box but picking goes through to the
    // leaf.
    box->setChildrenProcessEvents(false);
    EXPECT_EQ(box->findElementAt(0.1f, 0.1f, true), box);
    EXPECT_EQ(box->pickElementAt(0.1f, 0.1f, true), leaf);
    box->setChildrenProcessEvents(true);
    box->setFlag(GEF_EVENT_TRANSPARENT, true);
    EXPECT_EQ(box->findElementAt(0.1f, 0.1f, true), leaf);
    EXPECT_EQ(box->findElementAt(0.9f, 0.9f, true), nullptr) << "a transparent container is never the result";
    // With the third argument false, the transparent box can be the result again.
    EXPECT_EQ(box->findElementAt(0.9f, 0.9f, false), box);
    box->removeChild("Leaf");
    delete leaf;
}

TEST_F(GuiContainerTest, AutosizeGrowsToItsChildrenAndNeverShrinks)
{
    PanelGuiElement* box = GuiToolkitScope::panel("Box", 0, 0, 0.1f, 0.1f);
    box->setParameter("autosize", "true");
    PanelGuiElement* child = GuiToolkitScope::panel("Child", 0.05f, 0.0f, 0.2f, 0.05f);
    box->addChild(child);
    box->_update();
    // The box grows to the child's right edge, 0.05 + 0.2 = 0.25, and the child's bottom at 0.05
    // is inside 0.1, so the height stays.
    EXPECT_FLOAT_EQ(box->getRelativeWidth(), 0.25f);
    EXPECT_FLOAT_EQ(box->getRelativeHeight(), 0.1f);
    EXPECT_FLOAT_EQ(box->getChildrenExtentWidth(), 0.25f);
    box->removeChild("Child");
    box->_update();
    // Removing the child empties the extent, but the width the box grew to stays.
    EXPECT_FLOAT_EQ(box->getRelativeWidth(), 0.25f);
    EXPECT_FLOAT_EQ(box->getChildrenExtentWidth(), 0.0f);
}

TEST_F(GuiContainerTest, FullScreenPanelCoversTheViewport)
{
    PanelGuiElement* p = GuiToolkitScope::panel("Full", 0.3f, 0.2f, 0.1f, 0.1f);
    p->setParameter("full_screen", "true");
    EXPECT_EQ(p->getRelativeLeft(), 0.0f);
    EXPECT_EQ(p->getRelativeWidth(), 1.0f);
    EXPECT_EQ(p->getRelativeHeight(), 1.0f);
    const std::vector<GuiVertex>& v = p->renderOperation().vertices;
    ASSERT_EQ(v.size(), 4u);
    // Vertices are in pixels shifted by half a pixel, so the full 1000 x 500 screen runs from -0.5
    // to 999.5 across and to 499.5 down.
    EXPECT_EQ(v[0].x, -0.5f);
    EXPECT_EQ(v[0].y, -0.5f);
    EXPECT_EQ(v[3].x, 999.5f);
    EXPECT_EQ(v[3].y, 499.5f);
    EXPECT_EQ(p->getParameter("full_screen"), "true");
}

TEST_F(GuiContainerTest, PanelQuadFollowsTheDerivedRectangle)
{
    PanelGuiElement* parent = GuiToolkitScope::panel("Parent", 0.5f, 0.5f, 0.5f, 0.5f);
    PanelGuiElement* p = GuiToolkitScope::panel("P", 0.1f, 0.1f, 0.5f, 0.5f);
    parent->addChild(p);
    p->_update();
    // The parent is 500 x 250 pixels at (500, 250), and the child's offsets are 0.1 * 1000 = 100
    // and 0.1 * 500 = 50, which puts it at (600, 300). Its size is half the parent's, 250 x 125,
    // so its right edge is at 850 and its bottom at 425.
    const std::vector<GuiVertex>& v = p->renderOperation().vertices;
    ASSERT_EQ(v.size(), 4u);
    // Offsets in screen units from the parent, size a fraction of the parent's.
    EXPECT_FLOAT_EQ(v[0].x, 600.0f - 0.5f);
    EXPECT_FLOAT_EQ(v[0].y, 300.0f - 0.5f);
    // The vertices run top left, bottom left, top right and bottom right, as the checked
    // coordinates show.
    EXPECT_FLOAT_EQ(v[1].y, 425.0f - 0.5f);
    EXPECT_FLOAT_EQ(v[2].x, 850.0f - 0.5f);
    EXPECT_FLOAT_EQ(v[3].y, 425.0f - 0.5f);
    EXPECT_EQ(v[0].z, 1.0f);
    EXPECT_EQ(v[0].rhw, 1.0f);
    EXPECT_EQ(p->renderOperation().primitiveType, 5);
}

TEST_F(GuiContainerTest, TilingAndTextureRectangleGiveTheTextureCoordinates)
{
    Material* m = GuiToolkitScope::materials()->create("Tiles");
    m->getFirstPass()->createTextureUnit()->setTextureRect(TextureRect { 0.25f, 0.0f, 0.5f, 1.0f });
    m->getFirstPass()->setDiffuse(Color(1.0f, 0.0f, 0.0f, 0.5f));
    PanelGuiElement* p = GuiToolkitScope::panel("P", 0, 0, 0.5f, 0.5f);
    p->setMaterialName("Tiles");
    p->_update();
    const std::vector<GuiVertex>& v = p->renderOperation().vertices;
    // Without tiling, the u coordinates come from the texture rectangle and run from 0.25 to 0.5.
    EXPECT_EQ(v[0].u, 0.25f);
    EXPECT_EQ(v[2].u, 0.5f);
    EXPECT_EQ(v[1].v, 1.0f);
    // The diffuse colour packs as alpha, red, green and blue, so an alpha of 0.5 gives 0x80 and
    // full red gives 0xFF.
    EXPECT_EQ(v[0].colour, 0x80FF0000u);
    EXPECT_EQ(m->getFirstTextureUnit()->getTextureAddressingMode(), 3) << "panels clamp";

    p->setParameter("tiling", "2");
    p->setParameter("need_tiling", "true");
    // A single tiling number is used for both directions.
    EXPECT_EQ(p->getParameter("tiling"), "2 2");
    // The vertex reference taken above is read again here: setting the parameter rebuilt the quad
    // at once, with the tiling replacing the texture rectangle.
    EXPECT_EQ(v[3].u, 2.0f);
    EXPECT_EQ(v[3].v, 2.0f);
    EXPECT_EQ(m->getFirstTextureUnit()->getTextureAddressingMode(), 1) << "tiles wrap";
    p->setParameter("tiling", "2 3");
    EXPECT_EQ(v[3].v, 3.0f);
    // An empty value is ignored and the last tiling is kept.
    p->setParameter("tiling", "");
    EXPECT_EQ(p->getParameter("tiling"), "2 3");
    p->setParameter("need_tiling", "false");
    // Turning tiling off brings back the texture rectangle's right edge of 0.5.
    EXPECT_EQ(v[3].u, 0.5f);
    EXPECT_EQ(p->renderOperation().materialName, "Tiles");
}

TEST_F(GuiContainerTest, LightingChildIsMadeOnceWithTheFirstMaterial)
{
    PanelGuiElement* p = GuiToolkitScope::panel("P", 0, 0, 0.2f, 0.1f);
    // An empty material name creates no lighting child.
    p->setLightingMaterial("");
    EXPECT_EQ(p->getLightingChild(), nullptr);
    p->setParameter("highlight_material", "Glow");
    GuiElement* light = p->getLightingChild();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getMaterialName(), "Glow");
    // The lighting child takes the panel's width of 0.2 and is named after the panel followed by
    // "_lighting".
    EXPECT_FLOAT_EQ(light->getRelativeWidth(), 0.2f);
    EXPECT_EQ(p->getChild("P_lighting"), light);
    // Once a lighting material is set, the default name does not replace it, while another name
    // does so on the same child.
    p->setLightingMaterial("default_lighting_mat");
    EXPECT_EQ(p->getParameter("highlight_material"), "Glow");
    p->setLightingMaterial("Shine");
    EXPECT_EQ(light->getMaterialName(), "Shine");
    EXPECT_EQ(p->getLightingChild(), light);

    PanelGuiElement* q = GuiToolkitScope::panel("Q");
    q->setLightingMaterial("");
    // Without a lighting child, the default name is still recorded.
    q->setLightingMaterial("default_lighting_mat");
    EXPECT_EQ(q->getLightingMaterialName(), "default_lighting_mat");
}

TEST_F(GuiContainerTest, TransparentPanelQueuesOnlyItsChildren)
{
    GuiToolkitScope::materials()->create("Stone");
    PanelGuiElement* box = GuiToolkitScope::panel("Box", 0, 0, 1, 1);
    PanelGuiElement* child = GuiToolkitScope::panel("Child", 0, 0, 0.5f, 0.5f);
    PanelGuiElement* bare = GuiToolkitScope::panel("Bare", 0, 0, 0.5f, 0.5f);
    box->setMaterialName("Stone");
    child->setMaterialName("Stone");
    box->addChild(child);
    box->addChild(bare);
    GuiRenderQueue queue;
    box->_updateRenderQueue(queue);
    ASSERT_EQ(queue.size(), 2u) << "a panel without a material name queues nothing";
    EXPECT_EQ(queue[0], &box->renderOperation()) << "a panel before its children";
    queue.clear();
    // A transparent panel skips its own quad but still queues its children.
    box->setParameter("transparent", "true");
    box->_updateRenderQueue(queue);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0], &child->renderOperation());
    queue.clear();
    box->hide();
    box->_updateRenderQueue(queue);
    EXPECT_TRUE(queue.empty());
}

TEST_F(GuiContainerTest, CopyingATemplateNamesTheChildrenAfterTheCopy)
{
    GuiManager* manager = GuiToolkitScope::elements();
    // The arguments are the template name (none here), the type, the new name and whether the
    // element is a template.
    GuiElement* tpl = manager->createElementFromTemplate("", "Panel", "Frame", true);
    tpl->setFlag(GEF_TEMPLATE, true);
    auto* frame = static_cast<PanelGuiElement*>(tpl);
    frame->setParameter("width", "0.4");
    GuiElement* left = manager->createElement("Panel", "Left");
    left->setFlag(GEF_TEMPLATE, true);
    GuiElement* right = manager->createElement("Panel", "Right");
    right->setFlag(GEF_TEMPLATE, true);
    right->setParameter("caption", "R");
    GuiElement* skipped = manager->createElement("Panel", "Own");
    skipped->setFlag(GEF_TEMPLATE, true);
    // An element that is not cloneable stays out of copies, which is why the copy ends up with two
    // children.
    skipped->setCloneable(false);
    frame->addChild(left);
    frame->addChild(right);
    frame->addChild(skipped);
    EXPECT_EQ(frame->getOwnedChildren().size(), 3u) << "a template owns what it is given";

    auto* copy = static_cast<GuiContainer*>(manager->createElementFromTemplate("Frame", "", "Copy", false));
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getRelativeWidth(), 0.4f);
    EXPECT_FALSE(copy->isTemplate());
    // The copies come in the reverse order of the template's list.
    EXPECT_EQ(childNames(copy), (std::vector<std::string> { "Copy/Left", "Copy/Right" }));
    // Parameters such as the caption are copied along with the child.
    EXPECT_EQ(manager->findElement("Copy/Right")->getCaption(), u"R");
    EXPECT_EQ(copy->getOwnedChildren().size(), 2u);
}

namespace {

// A composite widget whose layout changes its own geometry.
class StackWidget : public CContainerHelper<PanelGuiElement> {
public:
    static const char* const TypeName;
    explicit StackWidget(const std::string& name)
        : CContainerHelper<PanelGuiElement>(name)
    {
        m_typeName = TypeName;
        // Builds the widget's own dictionary under this name; the test below shows it holds the
        // panel's parameters first and then those that addParameters adds.
        createWidgetDictionary("StackWidgetForTests");
    }
    void addParameters(ParamDictionary& dictionary) override
    {
        // The static command object binds the gap parameter to the getter and setter and outlives
        // every call, so the dictionary can keep pointing at it.
        static const CCmdFloat<StackWidget> gap(&StackWidget::getGap, &StackWidget::setGap);
        dictionary.addParameter(ParameterDef { "gap", "", PT_REAL }, &gap);
    }
    void layoutChildren() override
    {
        // Counts layouts so the test can check that the geometry update below does not re-enter
        // layout.
        ++layouts;
        updatePositionGeometry();
    }
    float getGap() const { return m_gap; }
    void setGap(float gap) { m_gap = gap; }
    // The number of layoutChildren calls; the test resets it before measuring.
    int layouts = 0;

private:
    float m_gap = 0.0f;
};

const char* const StackWidget::TypeName = "StackForTests";

} // namespace

TEST_F(GuiContainerTest, WidgetHelperLaysOutOnceAndAddsItsAttributes)
{
    // The factory is local and registered by address, and the instances it made are destroyed at
    // the end of the test while it still exists.
    ElementFactory<StackWidget> factory;
    GuiToolkitScope::elements()->registerFactory(&factory);
    auto* stack = static_cast<StackWidget*>(GuiToolkitScope::elements()->createAndRegisterElement(
        "Stack", "StackForTests", ElementMap::Instances));
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(stack->setParameter("gap", "3"));
    EXPECT_TRUE(stack->setParameter("tiling", "2")) << "the panel's attributes come first";
    // "left" coming first shows that the panel's parameters come before the widget's.
    EXPECT_EQ(stack->getParamDictionary()->getParameters().front().name, "left");
    EXPECT_EQ(stack->getParamDictionary()->getParameters().back().name, "gap");
    stack->layouts = 0;
    stack->updatePositionGeometry();
    EXPECT_EQ(stack->layouts, 1) << "the layout's own geometry change does not lay out again";

    // A flat widget ignores layout changes.
    stack->setFlag(GEF_GEOMETRY_DIRTY, false);
    // Marking positions out of date leaves the geometry flag clear, whereas a size change sets it.
    stack->_positionsOutOfDate();
    EXPECT_FALSE(stack->testFlag(GEF_GEOMETRY_DIRTY));
    stack->setHeight(0.2f);
    EXPECT_TRUE(stack->testFlag(GEF_GEOMETRY_DIRTY));
    GuiToolkitScope::elements()->destroyAllElements(ElementMap::Instances);
}

TEST_F(GuiContainerTest, WidgetChildrenAreNamedAfterTheirOwner)
{
    GuiManager* manager = GuiToolkitScope::elements();
    PanelGuiElement* owner = GuiToolkitScope::panel("Combo");
    GuiElement* arrow = GuiContainer::createWidgetChild(owner, "", "Panel", "Arrow", owner);
    ASSERT_NE(arrow, nullptr);
    // A widget child is named after its owner, a slash and its own name, is registered under that
    // name, and is kept out of copies.
    EXPECT_EQ(arrow->getName(), "Combo/Arrow");
    EXPECT_FALSE(arrow->isCloneable());
    EXPECT_EQ(manager->findElement("Combo/Arrow"), arrow);
    EXPECT_EQ(owner->getChild("Arrow"), arrow);
    GuiContainer::destroyWidgetChild(arrow, owner);
    EXPECT_EQ(manager->findElement("Combo/Arrow"), nullptr);
    EXPECT_EQ(owner->getChildCount(), 0u);

    // A template owner builds template parts the maps never hold.
    GuiElement* tpl = manager->createElementFromTemplate("", "Panel", "ComboTemplate", true);
    tpl->setFlag(GEF_TEMPLATE, true);
    GuiElement* part
        = GuiContainer::createWidgetChild(tpl, "", "Panel", "Arrow", static_cast<GuiContainer*>(tpl));
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->isTemplate());
    // The template part is built, but it is not registered under its name in the template map.
    EXPECT_EQ(manager->findElement(ElementMap::Templates, "ComboTemplate/Arrow"), nullptr);
    GuiContainer::destroyWidgetChild(part, tpl);
    EXPECT_EQ(static_cast<GuiContainer*>(tpl)->getChildCount(), 0u);

    // An unknown template gives null.
    EXPECT_EQ(GuiContainer::createChildFromTemplate("NoSuchTemplate", "Combo/List", owner, owner), nullptr);
    GuiElement* list = GuiContainer::createChildFromTemplate("ComboTemplate", "Combo/List", owner, owner);
    ASSERT_NE(list, nullptr);
    // Unlike a widget child, a child copied from a template stays cloneable.
    EXPECT_TRUE(list->isCloneable());
    // destroyChild unregisters the copy, as the lookup that follows shows.
    GuiContainer::destroyChild(list, owner, owner);
    EXPECT_EQ(manager->findElement("Combo/List"), nullptr);
}
