/*
 * Checks that the MouseEvent constructors fill the event's public fields. The short form makes an
 * unconsumed click from a source and a click count. The long form sets button, time, modifiers,
 * coordinates and click count in argument order. The vector form stores its second vector as x, y,
 * z and its first as x2, y2, z2. A KeyEvent made with new is released through deleteGuiEvent.
 */
#include "gui_elements/events/GuiEvent.h"

#include "gui_elements/events/EventTargets.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace gui_elements;

TEST(GuiEvent, ConstructorsFillTheRecordAsInputAndHotkeysNeedIt)
{
    testing_support::TestElement element("e");
    // The element's EventTarget pointer is taken through its ActionTarget base.
    EventTarget* target = static_cast<ActionTarget*>(&element);

    const MouseEvent click(target, 1);
    EXPECT_EQ(click.id, ME_CLICKED);
    EXPECT_EQ(click.source, target);
    EXPECT_EQ(click.clickCount, 1);
    EXPECT_EQ(click.button, 0);
    EXPECT_EQ(click.modifiers, 0u);
    EXPECT_FALSE(click.consumed);
    EXPECT_TRUE(click.text.empty());

    const MouseEvent values(target, ME_PRESSED, 2, 7, ME_BTN_SHIFT, 0.25f, 0.5f, 1.0f, 3.0f, 4.0f, 5.0f, 2);
    EXPECT_EQ(values.button, 2);
    EXPECT_EQ(values.time, 7);
    EXPECT_EQ(values.modifiers, ME_BTN_SHIFT);
    EXPECT_EQ(values.y, 0.5f);
    EXPECT_EQ(values.z2, 5.0f);
    EXPECT_EQ(values.clickCount, 2);

    const MouseEvent vectors(
        Vector3(3.0f, 4.0f, 5.0f), Vector3(0.1f, 0.2f, 0.3f), nullptr, ME_DRAGGED, 1, 0, 1);
    EXPECT_EQ(vectors.x, 0.1f) << "the position is the second vector argument";
    EXPECT_EQ(vectors.x2, 3.0f);
    EXPECT_EQ(vectors.time, 0);
    EXPECT_EQ(vectors.id, ME_DRAGGED);

    auto* made = new KeyEvent();
    made->keyCode = 28;
    deleteGuiEvent(made);
}
