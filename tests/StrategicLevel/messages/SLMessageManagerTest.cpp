// The store of game messages through a save: binary chunks, the older
// attribute form, arguments placed by their numbers, and damaged nodes.
#include "StrategicLevel/messages/SLMessageManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/GameDate.h"
#include "foundation/attr/AttributeTree.h"

#include <gtest/gtest.h>

namespace {

// Saves the store into a new module node, checks that the save succeeded and returns the node for
// a later load.
Attr::AttributeHandle saveOf(const SLMessageManager& store)
{
    const Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    EXPECT_TRUE(store.save(module));
    return module;
}

TEST(SLMessageManager, MessagesAndTheirArgumentsComeBackFromASave)
{
    SLMessageManager store;
    // addMessage returns the stored message, so the fields set afterwards are part of what gets
    // saved.
    SLMessage* first = store.addMessage(SLMessage::War, "IDS_MSG_OnWarDeclaration_1_1");
    first->addArgument("nation1", u"Germany", "");
    // The non-ASCII wide text and the script text of the argument have to survive the save.
    first->addArgument("nation2", u"Россия", "sl_game_msg_log_on_nation_click(4)");
    first->source = u"Germany";
    first->date = makeDate(1914, 8, 1);
    store.addMessage(SLMessage::General, "IDS_MSG_OnSetCapital");
    // Adding messages marks the store as changed, and loading does the same.
    EXPECT_TRUE(store.changed);
    const Attr::AttributeHandle module = saveOf(store);
    // A message without arguments writes none.
    EXPECT_FALSE(Attr::findPath(module, "MessageManager.Message_1.Arguments"));

    SLMessageManager loaded;
    ASSERT_TRUE(loaded.load(module));
    EXPECT_TRUE(loaded.changed);
    ASSERT_EQ(loaded.getMessages().size(), 2u);
    const SLMessage& message = *loaded.getMessages()[0];
    EXPECT_EQ(message.type, SLMessage::War);
    EXPECT_EQ(message.textKey, "IDS_MSG_OnWarDeclaration_1_1");
    EXPECT_EQ(message.source, u"Germany");
    // The date from makeDate(1914, 8, 1) comes back as day, month, year.
    EXPECT_EQ(formatDate(message.date, "%d.%d.%d"), "1.8.1914");
    ASSERT_EQ(message.arguments.size(), 2u);
    EXPECT_EQ(message.arguments[1]->name, "nation2");
    EXPECT_EQ(message.arguments[1]->value, u"Россия");
    EXPECT_EQ(message.arguments[1]->script, "sl_game_msg_log_on_nation_click(4)");
    EXPECT_EQ(loaded.getMessages()[1]->textKey, "IDS_MSG_OnSetCapital");
    EXPECT_TRUE(loaded.getMessages()[1]->arguments.empty());
}

TEST(SLMessageManager, ArgumentsFollowTheNumbersOfTheirNodes)
{
    SLMessageManager store;
    SLMessage* message = store.addMessage(SLMessage::Military, "IDS_MSG_OnCityCapture");
    // Twelve arguments reach two-digit numbers, so the checks below show arguments 9 and 10 in
    // numeric order and not in text order.
    for (int i = 0; i < 12; ++i) {
        message->addArgument("a" + std::to_string(i), u"v", "");
    }
    SLMessageManager loaded;
    ASSERT_TRUE(loaded.load(saveOf(store)));
    ASSERT_EQ(loaded.getMessages()[0]->arguments.size(), 12u);
    EXPECT_EQ(loaded.getMessages()[0]->arguments[9]->name, "a9");
    EXPECT_EQ(loaded.getMessages()[0]->arguments[10]->name, "a10");
}

TEST(SLMessageManager, TheAttributeFormLoadsAndBadNodesAreSkipped)
{
    const Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    const Attr::AttributeHandle node = Attr::createChild(module, Attr::TYPE_OBJECT, "MessageManager");
    const Attr::AttributeHandle message = Attr::createChild(node, Attr::TYPE_OBJECT, "Message_0");
    // A type of 3 is read as SLMessage::Science.
    Attr::createChild(message, Attr::TYPE_INTEGER, "Type")->setValueString("3");
    Attr::createChild(message, Attr::TYPE_STRING, "Ids")->setValueString("IDS_MSG_OnTechDevelopingDone");
    setAttributeWString(Attr::createChild(message, Attr::TYPE_WIDESTRING, "Source"), u"France");
    Attr::createChild(message, Attr::TYPE_STRING, "Date")->setValueString("1915 2 3 3 0 0 0 0");
    const Attr::AttributeHandle arguments = Attr::createChild(message, Attr::TYPE_OBJECT, "Arguments");
    const Attr::AttributeHandle argument = Attr::createChild(arguments, Attr::TYPE_OBJECT, "0");
    Attr::createChild(argument, Attr::TYPE_STRING, "Name")->setValueString("tech");
    setAttributeWString(Attr::createChild(argument, Attr::TYPE_WIDESTRING, "Value"), u"Gas masks");
    // An argument number out of range, a damaged chunk and a missing index.
    Attr::createChild(arguments, Attr::TYPE_OBJECT, "7");
    // Message_2, with an empty binary chunk and a cut-short date, is dropped, and no Message_1
    // exists.
    const Attr::AttributeHandle damaged = Attr::createChild(node, Attr::TYPE_OBJECT, "Message_2");
    Attr::createChild(damaged, Attr::TYPE_BINARY, "SLMessage");
    Attr::createChild(damaged, Attr::TYPE_STRING, "Date")->setValueString("1915 2");

    SLMessageManager loaded;
    ASSERT_TRUE(loaded.load(module));
    ASSERT_EQ(loaded.getMessages().size(), 1u);
    const SLMessage& read = *loaded.getMessages()[0];
    EXPECT_EQ(read.type, SLMessage::Science);
    EXPECT_EQ(read.textKey, "IDS_MSG_OnTechDevelopingDone");
    EXPECT_EQ(read.source, u"France");
    EXPECT_EQ(formatDate(read.date, "%d.%d.%d"), "3.2.1915");
    // Only argument "0" gives an argument; the node "7" adds none.
    ASSERT_EQ(read.arguments.size(), 1u);
    EXPECT_EQ(read.arguments[0]->value, u"Gas masks");
    // A module with no MessageManager child makes the load fail.
    EXPECT_FALSE(loaded.load(Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT)));
}

} // namespace
