/*
 * Tests CSLSelectHelper, which keeps a single selection at a time: a person, a city or a
 * fortification. Choosing one kind clears the others and switches the middle and right panels to
 * match. The helper also cycles through the player's own persons, cities and shown fortifications,
 * wrapping at the ends. It tracks the hovered person and the picks under the cursor, and derives
 * the camera focus point from the selection. Fixture helpers place persons of the nations kArland
 * and kBorsk near the named cities.
 */
#include "ControlTestSupport.h"

#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityCmds.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/control/SLPersonSelectedState.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/visuals/SLFishManager.h"

#include <gtest/gtest.h>

using namespace control_test;

namespace {

// An empty subclass that only gives these tests their own fixture name.
class SelectHelperTest : public ControlTest { };

} // namespace

TEST_F(SelectHelperTest, OneKindIsSelectedAtATime)
{
    SLPerson* mine = addPerson(kArland, Vector3(200.0f, 0.0f, -100.0f));
    SLFortification fort(city("Bria"), cityPos("Bria") + Vector3(30.0f, 0.0f, 0.0f));
    CSLSelectHelper* selection = helper();

    selection->selectPerson(mine, false);
    EXPECT_EQ(selection->getSelectedPerson(), mine);
    // Selecting a city drops the person selection and clears the person's own selected state.
    EXPECT_TRUE(selection->selectCity(city("Alba"), false, true));
    EXPECT_EQ(selection->getSelectedPerson(), nullptr);
    EXPECT_FALSE(mine->isSelected());
    EXPECT_EQ(selection->getSelectedCity(), city("Alba"));
    EXPECT_EQ(SLMiddlePanel::getPage(), SLMiddlePanel::PageCity);
    EXPECT_EQ(SLRightPanel::getMode(), SLRightPanel::ModeCity);

    selection->selectFortification(&fort, false);
    EXPECT_EQ(selection->getSelectedCity(), nullptr);
    // Switching to a fortification clears the selected city, but the helper still remembers it as
    // the last city.
    EXPECT_EQ(selection->getLastCity(), city("Alba"));
    EXPECT_EQ(selection->getSelectedFortification(), &fort);
    EXPECT_TRUE(fort.hasFlag(SLFORT_SELECTED));
    EXPECT_TRUE(fort.getRadiusSet().isVisible());
    EXPECT_EQ(SLRightPanel::getMode(), SLRightPanel::ModeFortification);

    selection->selectPerson(mine, false);
    EXPECT_EQ(selection->getSelectedFortification(), nullptr);
    EXPECT_FALSE(fort.hasFlag(SLFORT_SELECTED));
}

TEST_F(SelectHelperTest, SelectingAgainChangesNothingAndForeignCitiesAreRefused)
{
    CSLSelectHelper* selection = helper();
    ASSERT_TRUE(selection->selectCity(city("Alba"), false, true));
    SLRightPanel::setMode(SLRightPanel::ModeEmpty);
    // Selecting the current city again succeeds without setting up the panels again, so the mode
    // stays empty.
    EXPECT_TRUE(selection->selectCity(city("Alba"), false, true));
    EXPECT_EQ(SLRightPanel::getMode(), SLRightPanel::ModeEmpty);

    // Cora belongs to another nation: a normal select is refused and clears the selection. With
    // the second argument true it opens read-only.
    EXPECT_FALSE(selection->selectCity(city("Cora"), false, true));
    EXPECT_EQ(selection->getSelectedCity(), nullptr);
    EXPECT_TRUE(selection->selectCity(city("Cora"), true, true));
    EXPECT_TRUE(SLMiddlePanel::isReadOnly());
    EXPECT_FALSE(selection->selectCity(nullptr, false, true));

    // A foreign city under "FullEvaluation" (any author) is shown read-only.
    selection->unselectCity();
    // A running "FullEvaluation" timer on Cora lets a normal select through, still read-only; the
    // author passed here is kArland.
    city("Cora")->addDailyCommand(new SLCityTimerCmd("FullEvaluation", kArland, 5, "", LuaPlus::LuaObject()));
    EXPECT_TRUE(selection->selectCity(city("Cora"), false, true));
    EXPECT_EQ(selection->getSelectedCity(), city("Cora"));
    EXPECT_TRUE(city("Cora")->isSelected());
    EXPECT_TRUE(SLMiddlePanel::isReadOnly());

    SLFortification foreign(city("Dova"), cityPos("Dova"));
    // A fortification of another nation's city is refused.
    selection->selectFortification(&foreign, false);
    EXPECT_EQ(selection->getSelectedFortification(), nullptr);
}

TEST_F(SelectHelperTest, CyclingWrapsAround)
{
    SLPerson* first = addPerson(kArland, Vector3(150.0f, 0.0f, -50.0f));
    addPerson(kBorsk, Vector3(150.0f, 0.0f, -400.0f));
    SLPerson* second = addPerson(kArland, Vector3(300.0f, 0.0f, -50.0f));
    SLPerson* third = addPerson(kArland, Vector3(450.0f, 0.0f, -50.0f));
    setSelectedPersonState(third);
    EXPECT_EQ(helper()->getSelectedPerson(), third);
    // Only kArland's persons are cycled, in the order they were added, so Next from the last wraps
    // to the first and the kBorsk person is skipped.
    EXPECT_TRUE(helper()->cycleSelection(CSLSelectHelper::Next));
    EXPECT_EQ(helper()->getSelectedPerson(), first);
    EXPECT_TRUE(helper()->cycleSelection(CSLSelectHelper::Previous));
    EXPECT_EQ(helper()->getSelectedPerson(), third);
    EXPECT_TRUE(helper()->cycleSelection(CSLSelectHelper::Previous));
    EXPECT_EQ(helper()->getSelectedPerson(), second);
    EXPECT_EQ(level->getControlState()->getName(), "PersonSelected");

    // Cities in the order of the nation's list: Alba, Bria, Fira.
    ASSERT_TRUE(helper()->selectCity(city("Fira"), false, true));
    EXPECT_EQ(helper()->cycleCity(CSLSelectHelper::Next), city("Alba"));
    EXPECT_EQ(helper()->cycleCity(CSLSelectHelper::Previous), city("Fira"));
    // With a city selected, cycleSelection moves through cities, so Previous from Fira gives Bria.
    EXPECT_TRUE(helper()->cycleSelection(CSLSelectHelper::Previous));
    EXPECT_EQ(helper()->getSelectedCity(), city("Bria"));
}

TEST_F(SelectHelperTest, ASingleShownFortificationDoesNotCycle)
{
    SLFortification only(city("Alba"), cityPos("Alba"));
    SLFortification hidden(city("Bria"), cityPos("Bria"));
    hidden.figureShown = false;
    helper()->selectFortification(&only, false);
    // Only one fortification is shown, so cycling succeeds but stays on it.
    EXPECT_TRUE(helper()->cycleSelection(CSLSelectHelper::Next));
    EXPECT_EQ(helper()->getSelectedFortification(), &only);
    hidden.figureShown = true;
    EXPECT_TRUE(helper()->cycleSelection(CSLSelectHelper::Next));
    EXPECT_EQ(helper()->getSelectedFortification(), &hidden);
    helper()->unselectFortification();
    // With nothing selected there is nothing to cycle from, so it fails.
    EXPECT_FALSE(helper()->cycleSelection(CSLSelectHelper::Next));
}

TEST_F(SelectHelperTest, HoverKeepsItsPersonWhileTheMouseIsOverTheInterface)
{
    SLPerson* mine = addPerson(kArland, Vector3(200.0f, 0.0f, -100.0f));
    SLPerson* other = addPerson(kBorsk, Vector3(200.0f, 0.0f, -400.0f));
    g_lastPickedMapPoint = mine->getPos();
    updateMapControls(level.get());
    EXPECT_EQ(helper()->getHoverPerson(), mine);
    // The hovered person is drawn with its highlight render group.
    EXPECT_EQ(mine->getFish()->getRenderGroup(), mine->hiliteRenderGroup);

    setMouseOverGui(true);
    CSLSelectHelper::getPersonUnderCursor(nullptr, true);
    g_lastPickedMapPoint = Vector3(450.0f, 0.0f, -50.0f);
    // While the mouse is over the interface, a repick keeps the last person even though the picked
    // point has moved away.
    CSLSelectHelper::getPersonUnderCursor(nullptr, true);
    helper()->hoverPerson();
    EXPECT_EQ(helper()->getHoverPerson(), mine);
    EXPECT_EQ(mine->getFish()->getRenderGroup(), mine->hiliteRenderGroup);

    setMouseOverGui(false);
    g_lastPickedMapPoint = other->getPos();
    CSLSelectHelper::getPersonUnderCursor(nullptr, true);
    helper()->hoverPerson();
    EXPECT_EQ(helper()->getHoverPerson(), other);
    // Hovering another person puts the first back into its normal render group.
    EXPECT_EQ(mine->getFish()->getRenderGroup(), mine->normalRenderGroup);
    // Figures with highlighting off are left alone.
    other->setFlag(SLPERSON_NO_HILITE_2, true);
    other->getFish()->setRenderGroup("Plain");
    g_lastPickedMapPoint = mine->getPos();
    CSLSelectHelper::getPersonUnderCursor(nullptr, true);
    helper()->hoverPerson();
    EXPECT_EQ(other->getFish()->getRenderGroup(), "Plain");
}

TEST_F(SelectHelperTest, PicksFindTheFirstVisibleFigureInReach)
{
    // Figures keep apart, but a hidden one takes no room: the two stand
    // on one spot once the first is shown again.
    SLPerson* hiddenOne = addPerson(kArland, Vector3(200.0f, 0.0f, -100.0f));
    hiddenOne->getFish()->visible = false;
    SLPerson* near = addPerson(kBorsk, Vector3(200.0f, 0.0f, -100.0f));
    // The hidden figure took no room, so the new figure was placed on the very same spot.
    ASSERT_EQ(near->getFish()->getPos(), hiddenOne->getFish()->getPos());
    hiddenOne->getFish()->visible = true;
    const float reach = near->getFish()->radius;
    ASSERT_GT(reach, 0.0f);
    const Vector3 probe = near->getPos() + Vector3(reach * 0.5f, 0.0f, 0.0f);
    // Players in id order: Arland's person comes first.
    EXPECT_EQ(CSLSelectHelper::getPersonUnderCursor(&probe, false), hiddenOne);
    hiddenOne->getFish()->visible = false;
    EXPECT_EQ(CSLSelectHelper::getPersonUnderCursor(&probe, false), near);
    const Vector3 far = near->getPos() + Vector3(reach * 1.5f, 0.0f, 0.0f);
    // At 1.5 times the radius the probe is out of reach.
    EXPECT_EQ(CSLSelectHelper::getPersonUnderCursor(&far, false), nullptr);
    // A pick with a point leaves the frame's cache alone.
    EXPECT_EQ(CSLSelectHelper::getPersonUnderCursor(nullptr, false), nullptr);

    g_lastPickedMapPoint = cityPos("Cora") + Vector3(5.0f, 0.0f, 5.0f);
    // True repicks at g_lastPickedMapPoint; 5 units off the centre still hits Cora.
    EXPECT_EQ(CSLSelectHelper::getCityUnderCursor(true), city("Cora"));
    g_lastPickedMapPoint = cityPos("Cora") + Vector3(20.0f, 0.0f, 0.0f);
    // False returns the last pick, so Cora is still reported at 20 units. A repick then finds no
    // city there.
    EXPECT_EQ(CSLSelectHelper::getCityUnderCursor(false), city("Cora"));
    EXPECT_EQ(CSLSelectHelper::getCityUnderCursor(true), nullptr);
}

TEST_F(SelectHelperTest, FocusPointFollowsTheSelection)
{
    // With nothing selected, the focus is Alba's figure position.
    EXPECT_EQ(helper()->getFocusPoint(), city("Alba")->getFishPos());
    SLPerson* mine = addPerson(kArland, Vector3(300.0f, 0.0f, -50.0f));
    EXPECT_EQ(helper()->getFocusPoint(), mine->getPos());
    helper()->selectCity(city("Bria"), false, true);
    EXPECT_EQ(helper()->getFocusPoint(), cityPos("Bria"));
    helper()->unselectCity();
    // Unselecting the city also closes the city pages on both panels.
    EXPECT_EQ(SLMiddlePanel::getPage(), SLMiddlePanel::PageNone);
    EXPECT_EQ(SLRightPanel::getMode(), SLRightPanel::ModeEmpty);
}
