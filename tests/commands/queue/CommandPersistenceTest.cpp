/*
 * Checks how command queues and commands save into and load from an attribute tree, and how
 * loading copes with damaged or hand-made trees. Steps is a registered test command that finishes
 * after a set count of updates and saves its label, count and exit code; it writes journal entries
 * through g_events while a test points that at a vector. Helpers build command nodes by hand under
 * AbstractCmdQueue.Commands, keyed by positions "0", "1" and so on, and labels() reads back what a
 * loaded queue holds. The later tests save a multi-step plan at every step, reload it through an
 * XML file, and compare the remaining updates against a run that was never saved.
 */
#include "commands/queue/CommandPersistence.h"
#include "commands/CommandTestKit.h"
#include "commands/blocks/CommandBlock.h"
#include "commands/blocks/CommandIF.h"
#include "commands/blocks/CommandLoop.h"
#include "commands/blocks/LastCmdExitCode.h"
#include "commands/factory/CommandFactory.h"
#include "commands/queue/CmdCallFunction.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using command_test::LogCapture;
using Node = Attr::AttributeHandle;
using Events = std::vector<std::string>;

namespace {

// Where saved-and-loaded test commands write their journal.
Events* g_events = nullptr;

// A command that finishes after a number of updates and keeps that number
// (and its label) in a save.
class Steps : public AbstractCommand {
public:
    Steps() = default;
    // finalCode becomes exitCode on the update that finishes.
    Steps(std::string label, int32_t remaining, int32_t finalCode = 0)
        : label(std::move(label))
        , remaining(remaining)
        , finalCode(finalCode)
    {
    }
    ~Steps() override { note("deleted"); }

    // Every phase only logs and answers running; a phase that is neither start nor finish is
    // logged as check, which lets tests tell a fresh start from other calls.
    int32_t execute(int32_t phase) override
    {
        note(phase == CMD_PHASE_START ? "start" : phase == CMD_PHASE_FINISH ? "finish" : "check");
        return CMD_RESULT_RUNNING;
    }
    int32_t update() override
    {
        note("update");
        // Post-decrement: remaining 1 gives running, then finished on the next call, so a Steps
        // with n takes n + 1 updates.
        if (remaining-- > 0) {
            return CMD_UPDATE_RUNNING;
        }
        exitCode = finalCode;
        return CMD_UPDATE_FINISHED;
    }
    const std::string& getTypeName() const override
    {
        static const std::string name("Steps");
        return name;
    }
    void save(const Node& node) override
    {
        // The base part goes first, so the flag bytes under AbstractCmd sit beside the Steps
        // fields in the same node.
        AbstractCommand::save(node);
        CommandPersistence::setString(node, "Label", label);
        CommandPersistence::setInteger(node, "Remaining", remaining);
        CommandPersistence::setInteger(node, "FinalCode", finalCode);
    }
    bool load(const Node& node) override
    {
        // A base failure, such as unreadable flags, fails the whole load, which the queue tests
        // see as a dropped command.
        if (!AbstractCommand::load(node)) {
            return false;
        }
        // A Label that is absent reads as the empty string.
        label = Attr::getStringValue(Attr::getChild(node, "Label"), "");
        CommandPersistence::readInteger(node, "Remaining", remaining);
        CommandPersistence::readInteger(node, "FinalCode", finalCode);
        return true;
    }

    std::string label;
    int32_t remaining = 0;
    int32_t finalCode = 0;

private:
    // The label prefix lets tests assert the order of events across several commands.
    void note(const char* what)
    {
        if (g_events != nullptr) {
            g_events->push_back(label + ":" + what);
        }
    }
};

// Registered under the same name that getTypeName returns, so a saved CmdType of "Steps" can be
// created again on load.
KELMO_REGISTER_COMMAND("Steps", Steps);

Node newRoot()
{
    return Attr::createAttribute("root", Attr::TYPE_OBJECT);
}

Node child(const Node& parent, const std::string& path)
{
    return Attr::getChildByPath(parent, path);
}

Node commandNode(const Node& root, const std::string& position)
{
    // A queue saves one child per position under AbstractCmdQueue.Commands, so "0.LoopCursor"
    // reaches a field of the first command.
    return child(root, "AbstractCmdQueue.Commands." + position);
}

std::vector<uint8_t> binaryBytes(const Node& node)
{
    // A null node, a node without a chunk, or a chunk without data all give an empty vector.
    SharedPtr<QCC::DataChunk> chunk
        = node ? node->getValue<Attr::TYPE_BINARY>() : SharedPtr<QCC::DataChunk>();
    if (!chunk || chunk->data == nullptr) {
        return {};
    }
    return { chunk->data, chunk->data + chunk->size };
}

void setBinary(const Node& parent, const std::string& name, const std::vector<uint8_t>& bytes)
{
    SharedPtr<QCC::DataChunk> chunk(new QCC::DataChunk());
    // An empty byte list leaves the chunk unallocated, which is how the "empty value" case is
    // made.
    if (!bytes.empty()) {
        ASSERT_TRUE(chunk->allocate(static_cast<uint32_t>(bytes.size())));
        std::copy(bytes.begin(), bytes.end(), chunk->data);
    }
    Node value = CommandPersistence::ensureChild(parent, name, Attr::TYPE_BINARY);
    static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(value.get())->value->set(chunk);
}

// A command node made by hand: the kind, and the flags when given.
Node handCommand(const Node& commands, const std::string& position, const std::string& kind)
{
    // An empty kind writes no CmdType at all, giving a command node whose kind is absent.
    Node node = Attr::createChild(commands, Attr::TYPE_OBJECT, position);
    if (!kind.empty()) {
        CommandPersistence::setString(node, "CmdType", kind);
    }
    return node;
}

// A saved queue node with the commands node ready for hand-made entries.
Node handQueue(const Node& root)
{
    Node queueNode = Attr::createChild(root, Attr::TYPE_OBJECT, "AbstractCmdQueue");
    return Attr::createChild(queueNode, Attr::TYPE_OBJECT, "Commands");
}

std::string labels(const AbstractCmdQueue& queue)
{
    std::string text;
    for (AbstractCommand* command : queue.getCommands()) {
        auto* steps = dynamic_cast<Steps*>(command);
        // Steps show their label and other commands their type name in angle brackets, each
        // followed by a space, so "a b " means two Steps in that order.
        text += steps != nullptr ? steps->label : "<" + command->getTypeName() + ">";
        text += ' ';
    }
    return text;
}

} // namespace

TEST(CommandPersistence, SerialBlockSavesItsChildrenUnderCmdQueue)
{
    AbstractCmdQueue queue;
    auto* block = new CommandBlockSerial();
    block->add(new Steps("a", 1)).add(new Steps("b", 1));
    queue.insertCommand(block);
    // The queue's last exit code is saved beside its commands as LastCmdExitCode.
    queue.setLastExitCode(3);

    Node root = newRoot();
    queue.save(root);
    EXPECT_EQ(Attr::getIntegerValue(child(root, "AbstractCmdQueue.LastCmdExitCode"), -1), 3);
    Node saved = commandNode(root, "0");
    ASSERT_TRUE(saved);
    EXPECT_EQ(Attr::getStringValue(Attr::getChild(saved, "CmdType"), ""), "CommandBlockSerial");
    EXPECT_EQ(Attr::childCount(child(root, "AbstractCmdQueue.Commands")), 1u);
    // A block's sub-queue is saved under CmdQueue as a whole queue, with its own
    // AbstractCmdQueue.Commands.
    Node inner = child(saved, "CmdQueue.AbstractCmdQueue.Commands");
    ASSERT_TRUE(inner);
    EXPECT_EQ(Attr::childCount(inner), 2u);
    EXPECT_EQ(Attr::getStringValue(child(inner, "1.Label"), ""), "b");
    EXPECT_FALSE(Attr::getChild(child(inner, "1"), "CmdQueue")) << "no sub-queue, no CmdQueue";
}

TEST(CommandPersistence, FlagsArePackedIntoSevenBytes)
{
    struct Case {
        bool quick, important, notImportant, needQueue;
        std::vector<uint8_t> bytes;
    };
    // Bytes are tag 0, length 4 as two bytes low first, then one byte per flag; comparing the rows
    // puts QuickFinish, IsImportant, IsNotImportant and NeedCreateQueue in that order, so the
    // first row sets only the last byte.
    const Case cases[] = {
        { false, false, false, true, { 0, 4, 0, 0, 0, 0, 1 } },
        { true, false, true, false, { 0, 4, 0, 1, 0, 1, 0 } },
        { false, true, false, false, { 0, 4, 0, 0, 1, 0, 0 } },
    };
    for (const Case& c : cases) {
        Steps command("s", 0);
        command.QuickFinish = c.quick;
        command.IsImportant = c.important;
        command.IsNotImportant = c.notImportant;
        command.NeedCreateQueue = c.needQueue;
        // Uninterruptible is set in every case to show that it stays out of both the bytes and the
        // load.
        command.Uninterruptible = true;
        Node node = newRoot();
        command.save(node);
        EXPECT_EQ(binaryBytes(Attr::getChild(node, "AbstractCmd")), c.bytes);

        Steps loaded;
        ASSERT_TRUE(loaded.load(node));
        EXPECT_EQ(loaded.QuickFinish, c.quick);
        EXPECT_EQ(loaded.IsImportant, c.important);
        EXPECT_EQ(loaded.IsNotImportant, c.notImportant);
        EXPECT_EQ(loaded.NeedCreateQueue, c.needQueue);
        EXPECT_FALSE(loaded.Uninterruptible) << "never saved";
    }
}

TEST(CommandPersistence, OlderSavesKeepFlagsAsBooleanChildren)
{
    Node node = newRoot();
    // Without an AbstractCmd chunk, load reads each flag from a boolean child of the same name.
    CommandPersistence::setBoolean(node, "QuickFinish", true);
    CommandPersistence::setBoolean(node, "NeedCreateQueue", true);
    Steps loaded;
    // IsImportant starts true to show that load writes false for an absent child instead of
    // keeping the old value.
    loaded.IsImportant = true;
    ASSERT_TRUE(loaded.load(node));
    EXPECT_TRUE(loaded.QuickFinish);
    EXPECT_FALSE(loaded.IsImportant) << "a missing child reads as false";
    EXPECT_FALSE(loaded.IsNotImportant);
    EXPECT_TRUE(loaded.NeedCreateQueue);
}

TEST(CommandPersistence, UnreadableFlagsDropTheCommandAndKeepTheRest)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool kept;
    };
    // A row is kept only when its length is at least four and the buffer holds that many payload
    // bytes after the three header bytes; a longer length with enough payload, or bytes past the
    // payload, still loads.
    const Case cases[] = {
        { "sound", { 0, 4, 0, 1, 0, 0, 0 }, true },
        { "empty value", {}, false },
        { "header only", { 0, 4, 0 }, false },
        { "two bytes", { 0, 4 }, false },
        { "claims more than it holds", { 0, 4, 0, 1, 0 }, false },
        { "too few flags", { 0, 2, 0, 1, 0 }, false },
        { "length beyond the payload", { 0, 0x11, 0x27, 1, 0, 0, 0 }, false },
        { "huge length", { 0, 0xFF, 0xFF, 1, 1, 1, 1 }, false },
        { "extra payload is ignored", { 0, 6, 0, 1, 0, 0, 0, 9, 9 }, true },
        { "trailing bytes are ignored", { 0, 4, 0, 1, 0, 0, 0, 7 }, true },
    };
    for (const Case& c : cases) {
        LogCapture log;
        Node root = newRoot();
        Node commands = handQueue(root);
        // The damaged command comes first, so the test sees loading go on to the next position
        // after dropping it.
        Node bad = handCommand(commands, "0", "Steps");
        CommandPersistence::setString(bad, "Label", "bad");
        setBinary(bad, "AbstractCmd", c.bytes);
        Node good = handCommand(commands, "1", "Steps");
        CommandPersistence::setString(good, "Label", "good");

        AbstractCmdQueue queue;
        EXPECT_TRUE(queue.load(root)) << c.name;
        EXPECT_EQ(labels(queue), c.kept ? "bad good " : "good ") << c.name;
        if (c.kept) {
            // Each kept row sets only the first flag byte, so the loaded command has QuickFinish
            // on and IsImportant off.
            auto* loaded = static_cast<Steps*>(queue.getCurrentCommand());
            EXPECT_TRUE(loaded->QuickFinish) << c.name;
            EXPECT_FALSE(loaded->IsImportant) << c.name;
        } else {
            EXPECT_TRUE(log.contains("dropped")) << c.name;
        }
    }
}

TEST(CommandPersistence, AbstractCmdOfAnotherTypeDropsTheCommand)
{
    Node root = newRoot();
    Node commands = handQueue(root);
    Node bad = handCommand(commands, "0", "Steps");
    // An AbstractCmd child holding a string instead of binary counts as unreadable flags, so the
    // only command is dropped.
    CommandPersistence::setString(bad, "AbstractCmd", "AAQAAQAAAA==");
    AbstractCmdQueue queue;
    queue.load(root);
    EXPECT_TRUE(queue.isEmpty());
}

TEST(CommandPersistence, UnknownOrMissingKindsAreSkipped)
{
    LogCapture log;
    Node root = newRoot();
    Node commands = handQueue(root);
    CommandPersistence::setString(handCommand(commands, "0", "Steps"), "Label", "a");
    handCommand(commands, "1", "NoSuchKind");
    // Positions 2 and 3 have no string kind: one has no CmdType child, the other has an integer
    // CmdType; both are skipped like the unknown name.
    handCommand(commands, "2", "");
    Node typed = handCommand(commands, "3", "");
    CommandPersistence::setInteger(typed, "CmdType", 5);
    // A kind spelled in the wrong letter case does not match the registered "CommandBlockSerial"
    // and is skipped and logged.
    handCommand(commands, "4", "commandblockserial");
    CommandPersistence::setString(handCommand(commands, "5", "Steps"), "Label", "b");

    AbstractCmdQueue queue;
    EXPECT_TRUE(queue.load(root));
    EXPECT_EQ(labels(queue), "a b ");
    EXPECT_TRUE(log.contains("NoSuchKind"));
    EXPECT_TRUE(log.contains("commandblockserial")) << "kinds match with their letter case";
}

TEST(CommandPersistence, PositionsAreBoundedByTheCountOfChildren)
{
    LogCapture log;
    Node root = newRoot();
    Node commands = handQueue(root);
    CommandPersistence::setString(handCommand(commands, "0", "Steps"), "Label", "a");
    // With two children only positions 0 and 1 are read, so the child named "2" is never loaded;
    // the log reports the absent 1 and names "2".
    CommandPersistence::setString(handCommand(commands, "2", "Steps"), "Label", "c");
    AbstractCmdQueue queue;
    EXPECT_TRUE(queue.load(root));
    EXPECT_EQ(labels(queue), "a ");
    EXPECT_TRUE(log.contains("command 1 is missing"));
    EXPECT_TRUE(log.contains("\"2\""));
}

TEST(CommandPersistence, AQueueNodeWithoutAQueueLeavesTheQueueEmpty)
{
    AbstractCmdQueue queue;
    queue.insertCommand(new Steps("old", 5));
    // A root without an AbstractCmdQueue child makes load return false, and the commands already
    // queued are still cleared; a null node also returns false.
    EXPECT_FALSE(queue.load(newRoot()));
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_FALSE(queue.load(Node()));
}

TEST(CommandPersistence, MalformedQueueNodesLoadWhatIsSound)
{
    struct Case {
        const char* name;
        void (*spoil)(const Node& root);
        bool loads;
        std::string labels;
    };
    // Each spoil function damages a fresh root. Only a queue node of the wrong type fails the
    // whole load; every other kind of damage is logged and the sound commands still load.
    const Case cases[] = {
        { "queue node of another type",
            [](const Node& root) { CommandPersistence::setString(root, "AbstractCmdQueue", "x"); }, false,
            "" },
        { "commands of another type",
            [](const Node& root) {
                Node queueNode = Attr::createChild(root, Attr::TYPE_OBJECT, "AbstractCmdQueue");
                CommandPersistence::setInteger(queueNode, "Commands", 3);
            },
            true, "" },
        { "exit code of another type",
            [](const Node& root) {
                Node commands = handQueue(root);
                CommandPersistence::setString(
                    Attr::getChild(root, "AbstractCmdQueue"), "LastCmdExitCode", "7");
                CommandPersistence::setString(handCommand(commands, "0", "Steps"), "Label", "a");
            },
            true, "a " },
        { "a position that is no object",
            [](const Node& root) {
                Node commands = handQueue(root);
                CommandPersistence::setString(commands, "0", "Steps");
                CommandPersistence::setString(handCommand(commands, "1", "Steps"), "Label", "b");
            },
            true, "b " },
        { "a sub-queue without its queue node",
            [](const Node& root) {
                Node commands = handQueue(root);
                Node block = handCommand(commands, "0", "CommandBlockSerial");
                // An empty CmdQueue object lacks its AbstractCmdQueue node, yet the block still
                // loads, with nothing in its queue.
                Attr::createChild(block, Attr::TYPE_OBJECT, "CmdQueue");
                CommandPersistence::setString(handCommand(commands, "1", "Steps"), "Label", "c");
            },
            true, "<CommandBlockSerial> c " },
    };
    for (const Case& c : cases) {
        LogCapture log;
        Node root = newRoot();
        c.spoil(root);
        AbstractCmdQueue queue;
        EXPECT_EQ(queue.load(root), c.loads) << c.name;
        EXPECT_EQ(labels(queue), c.labels) << c.name;
        // An exit code of the wrong type is logged and left at 0.
        EXPECT_EQ(queue.getLastExitCode(), 0) << c.name;
        EXPECT_FALSE(log.text().empty()) << c.name << ": logged";
        // What loaded runs to its end.
        for (int i = 0; i < 5 && queue.update(); ++i) { }
        EXPECT_TRUE(queue.isEmpty()) << c.name;
    }
}

TEST(CommandPersistence, LoadingFinishesWhatTheQueueHeldFirst)
{
    Events events;
    g_events = &events;
    AbstractCmdQueue source;
    source.insertCommand(new Steps("new", 1));
    Node root = newRoot();
    source.save(root);

    AbstractCmdQueue queue;
    queue.insertCommand(new Steps("old", 5));
    events.clear();
    EXPECT_TRUE(queue.load(root));
    // Loading into a queue that holds "old" runs old's finish phase and deletes it before the
    // loaded "new" gets a check phase, even though "new" never started in the source queue.
    EXPECT_EQ(events, (Events { "old:finish", "old:deleted", "new:check" }));
    g_events = nullptr;
}

TEST(CommandPersistence, LastCmdExitCodeKeepsItsTest)
{
    // Each pair is an expected code and whether the test checks for equality; both must survive
    // save and createFromAttribute.
    for (auto [code, equal] : { std::pair { 1, false }, std::pair { 0, true }, std::pair { 7, false } }) {
        LastCmdExitCode original(code, equal);
        Node node = newRoot();
        original.save(node);
        std::unique_ptr<AbstractCommand> loaded(AbstractCommand::createFromAttribute(node));
        auto* test = dynamic_cast<LastCmdExitCode*>(loaded.get());
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->getExpectedCode(), code);
        EXPECT_EQ(test->getTestEqual(), equal);
    }
    // A save without the test gets the factory's.
    Node bare = newRoot();
    CommandPersistence::setString(bare, "CmdType", "LastCmdExitCode");
    std::unique_ptr<AbstractCommand> loaded(AbstractCommand::createFromAttribute(bare));
    auto* test = dynamic_cast<LastCmdExitCode*>(loaded.get());
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->getExpectedCode(), 0);
    EXPECT_TRUE(test->getTestEqual());

    // Damaged test fields are named in the log and the factory's test stays.
    Node damaged = newRoot();
    CommandPersistence::setString(damaged, "CmdType", "LastCmdExitCode");
    // ExpectedCode as a string and TestEqual as an integer each fail their type check, get a log
    // line naming the field, its parent and both types, and leave the factory's 0 and equal in
    // place.
    CommandPersistence::setString(damaged, "ExpectedCode", "1");
    CommandPersistence::setInteger(damaged, "TestEqual", 0);
    LogCapture log;
    std::unique_ptr<AbstractCommand> kept(AbstractCommand::createFromAttribute(damaged));
    auto* keptTest = dynamic_cast<LastCmdExitCode*>(kept.get());
    ASSERT_NE(keptTest, nullptr);
    EXPECT_EQ(keptTest->getExpectedCode(), 0);
    EXPECT_TRUE(keptTest->getTestEqual());
    EXPECT_TRUE(log.contains("\"ExpectedCode\" under \"root\" has the type string, not integer"));
    EXPECT_TRUE(log.contains("\"TestEqual\" under \"root\" has the type integer, not boolean"));
}

TEST(CommandPersistence, FactoryDefaultsOfTheFrameworkKinds)
{
    // The factory's CommandIF has no condition and needs no queue, whereas every block kind and
    // the loop need one.
    std::unique_ptr<AbstractCommand> test(createByTypeName(getCommandFactory(), "CommandIF"));
    ASSERT_NE(dynamic_cast<CommandIF*>(test.get()), nullptr);
    EXPECT_FALSE(test->NeedCreateQueue);
    EXPECT_EQ(static_cast<CommandIF*>(test.get())->getCondition(), nullptr);
    for (const char* kind : { "CommandBlockOR", "CommandBlockAND", "CommandBlockSerial",
             "CommandBlockParallel", "CommandLoop" }) {
        std::unique_ptr<AbstractCommand> block(createByTypeName(getCommandFactory(), kind));
        ASSERT_NE(block, nullptr) << kind;
        EXPECT_EQ(block->getTypeName(), kind);
        EXPECT_TRUE(block->NeedCreateQueue) << kind;
    }
    std::unique_ptr<AbstractCommand> breaker(createByTypeName(getCommandFactory(), "CommandBreakLoop"));
    EXPECT_NE(dynamic_cast<CommandBreakLoop*>(breaker.get()), nullptr);
}

TEST(CommandPersistence, CallFunctionCommandsAreDroppedWithALogLine)
{
    struct Target {
        bool go() { return true; }
    } target;
    AbstractCmdQueue queue;
    queue.insertCommand(new Steps("a", 1));
    queue.insertCommand(new CmdCallFunction0<Target>(&target, &Target::go));
    queue.insertCommand(new Steps("b", 1));
    Node root = newRoot();
    queue.save(root);
    // A call-function command still saves its CmdType, but on load it is logged by that name and
    // left out, while its neighbours load.
    EXPECT_EQ(
        Attr::getStringValue(child(root, "AbstractCmdQueue.Commands.1.CmdType"), ""), "CmdCallFunction0");

    LogCapture log;
    AbstractCmdQueue loaded;
    loaded.load(root);
    EXPECT_EQ(labels(loaded), "a b ");
    EXPECT_TRUE(log.contains("CmdCallFunction0"));
}

TEST(CommandPersistence, IfOperandsAndModeAreRestored)
{
    auto* test = new CommandIF(new Steps("cond", 0), new Steps("yes", 0), nullptr);
    // With keep-operands off and no false branch, the save writes only the operands that exist,
    // and the mode must come back on load.
    test->setKeepOperands(false);
    Node node = newRoot();
    test->save(node);
    EXPECT_TRUE(Attr::getChild(node, "Condition"));
    EXPECT_TRUE(Attr::getChild(node, "CommandOnTrue"));
    EXPECT_FALSE(Attr::getChild(node, "CommandOnFalse"));
    // The original is deleted before the load, so everything the restored IF holds comes from the
    // node alone.
    delete test;

    std::unique_ptr<AbstractCommand> loaded(AbstractCommand::createFromAttribute(node));
    auto* restored = dynamic_cast<CommandIF*>(loaded.get());
    ASSERT_NE(restored, nullptr);
    // The loaded IF needs a queue, unlike the factory default checked in the framework-kinds test.
    EXPECT_TRUE(restored->NeedCreateQueue);
    EXPECT_FALSE(restored->getKeepOperands());
    ASSERT_NE(restored->getCondition(), nullptr);
    EXPECT_EQ(static_cast<Steps*>(restored->getCondition())->label, "cond");
    ASSERT_NE(restored->getCommandOnTrue(), nullptr);
    EXPECT_EQ(restored->getCommandOnFalse(), nullptr);
}

namespace {

// Every event except starts and checks: a loaded plan starts its running
// commands again, which is the one thing it does differently.
Events steps(const Events& events)
{
    Events kept;
    for (const std::string& event : events) {
        // A substring match drops any event that contains :start or :check, and keeps update,
        // finish and deleted entries.
        if (event.find(":start") == std::string::npos && event.find(":check") == std::string::npos) {
            kept.push_back(event);
        }
    }
    return kept;
}

// serial(a, AND(b, serial(c, d))), x ending with code 1, IF(last code is
// not 1: yes, else no), a loop of two passes over (l1, l2) and then z.
void buildPlan(AbstractCmdQueue& queue)
{
    auto* inner = new CommandBlockSerial();
    inner->add(new Steps("c", 0)).add(new Steps("d", 1));
    auto* both = new CommandBlockAND();
    both->add(new Steps("b", 2)).add(inner);
    auto* first = new CommandBlockSerial();
    first->add(new Steps("a", 1)).add(both);
    queue.insertCommand(first);

    // x finishes on its first update with exit code 1, which decides which branch the IF after it
    // takes.
    queue.insertCommand(new Steps("x", 0, 1));
    auto* condition = new CommandBlockSerial();
    condition->add(new LastCmdExitCode(1, false));
    queue.insertCommand(new CommandIF(condition, new Steps("yes", 1), new Steps("no", 1)));

    auto* endCondition = new CommandBlockSerial();
    endCondition->add(new Steps("end", 1));
    auto* loop = new CommandLoop(endCondition);
    loop->add(new Steps("l1", 0)).add(new Steps("l2", 1));
    queue.insertCommand(loop);
    queue.insertCommand(new Steps("z", 0));
}

// The events of each update until the queue is empty.
std::vector<Events> runToEnd(AbstractCmdQueue& queue, Events& events)
{
    // At most 50 updates; each frame keeps one update's filtered events, including the update that
    // empties the queue.
    std::vector<Events> frames;
    for (int i = 0; i < 50; ++i) {
        events.clear();
        bool running = queue.update();
        frames.push_back(steps(events));
        if (!running) {
            break;
        }
    }
    return frames;
}

} // namespace

TEST(CommandPersistence, ALoadedPlanResumesAtTheSameStep)
{
    testing_support::TempDir dir;
    Events events;
    g_events = &events;

    std::vector<Events> whole;
    {
        AbstractCmdQueue reference;
        buildPlan(reference);
        whole = runToEnd(reference, events);
    }
    // a, a, AND, AND, x and the IF's branch, the loop's first pass, its second pass and z.
    ASSERT_EQ(whole.size(), 7u);

    // Saved after every number of steps, through an XML file, the loaded plan
    // runs the rest exactly as the plan that was never saved.
    for (size_t saveAfter = 0; saveAfter < whole.size(); ++saveAfter) {
        std::string file = dir.file("plan" + std::to_string(saveAfter) + ".xml");
        {
            AbstractCmdQueue original;
            buildPlan(original);
            // saveAfter 0 saves the plan before any update, and the largest value saves it one
            // update before the end.
            for (size_t i = 0; i < saveAfter; ++i) {
                original.update();
            }
            Node root = newRoot();
            original.save(root);
            // The tree goes through a file, so the XML writer and reader are part of the round
            // trip.
            ASSERT_TRUE(Attr::saveToXmlFile(file, root, false, true));
        }
        Node read = Attr::loadFromXmlFile(file);
        ASSERT_TRUE(read) << file;
        AbstractCmdQueue loaded;
        ASSERT_TRUE(loaded.load(read));
        std::vector<Events> rest = runToEnd(loaded, events);
        // The loaded queue must replay exactly the frames the reference produced from saveAfter
        // onward.
        std::vector<Events> expected(whole.begin() + static_cast<std::ptrdiff_t>(saveAfter), whole.end());
        EXPECT_EQ(rest, expected) << "saved after " << saveAfter << " steps";
    }
    g_events = nullptr;
}

TEST(CommandPersistence, ARunningLoopResumesItsPass)
{
    Events events;
    g_events = &events;
    AbstractCmdQueue original;
    auto* loop = new CommandLoop(new CommandBlockSerial());
    // l1 finishes on the first update, so the saved LoopCursor is 1, pointing at l2.
    loop->add(new Steps("l1", 0)).add(new Steps("l2", 2)).add(new CommandBreakLoop()).add(new Steps("l3", 0));
    original.insertCommand(loop);
    original.update();
    Node root = newRoot();
    original.save(root);
    EXPECT_EQ(Attr::getIntegerValue(commandNode(root, "0.LoopCursor"), -9), 1);

    AbstractCmdQueue loaded;
    ASSERT_TRUE(loaded.load(root));
    events.clear();
    loaded.update();
    // After loading, the loop starts l2 again at the saved cursor and does not run l1.
    EXPECT_EQ(events, (Events { "l2:start", "l2:update" })) << "l1 is not run again";
    events.clear();
    EXPECT_FALSE(loaded.update()) << "the break still ends the loop after its pass";
    // The break lets the rest of the pass, l3, update in the same step; the loop then finishes and
    // deletes its children in order.
    EXPECT_EQ(steps(events),
        (Events { "l2:update", "l3:update", "l1:finish", "l1:deleted", "l2:finish", "l2:deleted", "l3:finish",
            "l3:deleted" }));
    g_events = nullptr;
}

namespace {

// Levels of serial blocks below the queue down to the leaf, walked without recursion.
int depthOf(const AbstractCmdQueue& queue, std::string* leafLabel)
{
    // Follows the current command of each level through peekSubQueue, counting blocks until it
    // meets a Steps; an empty level or a null sub-queue gives -1.
    int depth = 0;
    const AbstractCmdQueue* level = &queue;
    while (level != nullptr && !level->isEmpty()) {
        AbstractCommand* command = level->getCurrentCommand();
        if (auto* steps = dynamic_cast<Steps*>(command)) {
            *leafLabel = steps->label;
            return depth;
        }
        ++depth;
        level = command->peekSubQueue();
    }
    return -1;
}

} // namespace

TEST(CommandPersistence, DeepPlansSaveLoadAndGoWithoutDeepRecursion)
{
    constexpr int kDepth = 3000;
    Node root = newRoot();
    {
        AbstractCmdQueue queue;
        AbstractCmdQueue* level = &queue;
        // Each serial block is put into the queue of the block above, giving kDepth nested levels
        // with the leaf at the bottom.
        for (int i = 0; i < kDepth; ++i) {
            auto* block = new CommandBlockSerial();
            level->insertCommand(block);
            level = block->getSubQueue(false);
        }
        level->insertCommand(new Steps("leaf", 3));
        queue.save(root);
    }
    AbstractCmdQueue loaded;
    ASSERT_TRUE(loaded.load(root));
    std::string leaf;
    EXPECT_EQ(depthOf(loaded, &leaf), kDepth);
    EXPECT_EQ(leaf, "leaf");

    // A chain of IF conditions nests through operands, not queues.
    Node chain = newRoot();
    {
        AbstractCommand* inner = new Steps("deepest", 0);
        for (int i = 0; i < kDepth; ++i) {
            // Each new IF takes the previous command as its condition, so the outermost one owns
            // the whole chain.
            inner = new CommandIF(inner, nullptr, nullptr);
        }
        std::unique_ptr<AbstractCommand> outer(inner);
        outer->save(chain);
    }
    std::unique_ptr<AbstractCommand> restored(AbstractCommand::createFromAttribute(chain));
    int levels = 0;
    AbstractCommand* walk = restored.get();
    // Follows conditions down until a command is no IF, counting one level per IF.
    while (auto* test = dynamic_cast<CommandIF*>(walk)) {
        walk = test->getCondition();
        ++levels;
    }
    EXPECT_EQ(levels, kDepth);
    ASSERT_NE(dynamic_cast<Steps*>(walk), nullptr);
    EXPECT_EQ(static_cast<Steps*>(walk)->label, "deepest");
}
