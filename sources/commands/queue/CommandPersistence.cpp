// Saving and loading commands and queues (the layout is in CommandPersistence.h).
#include "commands/queue/CommandPersistence.h"

#include "commands/factory/CommandFactory.h"
#include "commands/queue/AbstractCmdQueue.h"
#include "commands/storeable/NetDataChunk.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using Node = CommandPersistence::Node;

// Levels of nested loads run directly before deeper ones are put off.
constexpr int32_t kDirectLoadDepth = 48;

// Child names read in the Fields form. Their order must match the packed byte order in
// AbstractCommand::save and the members array in AbstractCommand::load.
const char* const kFlagNames[4] = { "QuickFinish", "IsImportant", "IsNotImportant", "NeedCreateQueue" };

// Kinds that hold a function call a save cannot carry; named in the log when dropped.
const char* const kCallFunctionKinds[] = { "CmdCallFunction0", "CmdCallFunction1", "CmdCallFunctionGeneral0",
    "CmdCallFunctionGeneral1", "CmdCallFunctionGeneral0Ret" };

// Exactly one of queue and command is set, as saveQueue and saveCommand fill them; the outermost
// SaveScope tests queue first. The node handle keeps the target node alive until the item is
// worked off.
struct PendingSave {
    AbstractCmdQueue* queue; // a queue to save, or
    AbstractCommand* command; // a command to save
    Node node;
};

// Same shape as PendingSave. forget() matches entries by either pointer, so the one that is set
// must still be live when the outermost LoadScope drains the list.
struct PendingLoad {
    AbstractCmdQueue* queue; // a queue to load, or
    AbstractCommand* command; // a command to load
    Node node;
};

// Used as a stack: items are taken from the back, so work pushed while draining is handled before
// older items.
std::vector<PendingSave> g_pendingSaves;
// True from the first SaveScope until the outermost one has drained g_pendingSaves, so the saves
// it works off defer their own children too.
bool g_saving = false;
// Deferred loads, drained from the back by the outermost LoadScope.
std::vector<PendingLoad> g_pendingLoads;
// The number of live LoadScopes. The outermost destructor resets it to 0 after draining.
int32_t g_loadDepth = 0;

// One chunk serves every command: it is 10 KB and would otherwise be made
// and zeroed for each of them.
NetDataChunk& flagChunk()
{
    // Built on first use and shared by every writePackedFlags call, which resets its tag and
    // length before each write.
    static NetDataChunk chunk;
    return chunk;
}

// A linear scan of the five names. A match only picks which log line a dropped command gets.
bool isCallFunctionKind(const std::string& typeName)
{
    return std::any_of(std::begin(kCallFunctionKinds), std::end(kCallFunctionKinds),
        [&typeName](const char* kind) { return typeName == kind; });
}

// The position a child name of "Commands" stands for, or -1 when it is no
// plain decimal number.
int64_t positionOfName(const std::string& name)
{
    // Rejects empty names, names over 10 characters and leading zeros other than "0" itself, so
    // each position has one spelling. For example, "07" gives -1 and "0" gives 0.
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0')) {
        return -1;
    }
    // At most 10 digits keep the value below 10^10, well inside int64_t.
    int64_t value = 0;
    for (char c : name) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// The child of that name when it has that type; null when it is missing, and
// null with a log line when it holds another type (a damaged save).
Node findChildOfType(const Node& parent, const std::string& name, int typeCode)
{
    // A null result means the child is missing. That case, like a matching type, is returned
    // unchanged.
    const Node& child = Attr::findChild(parent, name);
    if (!child || child->getType() == typeCode) {
        return child;
    }
    logWarning("AbstractCommand: \"%s\" under \"%s\" has the type %s, not %s; it is ignored", name.c_str(),
        parent->name.c_str(), child->getTypeName().c_str(), Attr::typeNameOf(typeCode).c_str());
    // An empty handle, so callers treat a wrongly typed child the same as a missing one.
    return Node();
}

} // namespace

// Only the scope that found no save under way becomes the outermost one and later drains the
// pending list.
CommandPersistence::SaveScope::SaveScope()
    : m_outermost(!g_saving)
{
    g_saving = true;
}

CommandPersistence::SaveScope::~SaveScope()
{
    // Nested scopes leave the deferred work to the outermost one.
    if (!m_outermost) {
        return;
    }
    // Each save may push new items, because g_saving is still true. The loop runs until none are
    // left. The item is moved out and popped before its save runs, since a push_back may
    // reallocate the vector.
    while (!g_pendingSaves.empty()) {
        PendingSave item = std::move(g_pendingSaves.back());
        g_pendingSaves.pop_back();
        if (item.queue != nullptr) {
            item.queue->save(item.node);
        } else {
            item.command->save(item.node);
        }
    }
    // Cleared only after the drain, so saves run during the drain are deferred rather than run
    // recursively.
    g_saving = false;
}

CommandPersistence::LoadScope::LoadScope()
{
    // Each createFromAttribute and each AbstractCmdQueue::load adds one level.
    ++g_loadDepth;
}

CommandPersistence::LoadScope::~LoadScope()
{
    // Only the scope at depth 1 drains the list. While it drains, the depth stays 1, so each
    // deferred item gets a full 48 levels of direct loading of its own.
    if (g_loadDepth > 1) {
        --g_loadDepth;
        return;
    }
    // The outermost load works off what lay too deep, each item as a fresh
    // first level, until nothing is left.
    while (!g_pendingLoads.empty()) {
        // Moved out and popped before the load runs, because the load may push more items and
        // reallocate the vector.
        PendingLoad item = std::move(g_pendingLoads.back());
        g_pendingLoads.pop_back();
        if (item.queue != nullptr) {
            item.queue->load(item.node);
        } else if (!item.command->load(item.node)) {
            logWarning("AbstractCommand: %s could not be loaded; it keeps its defaults",
                item.command->getTypeName().c_str());
        }
    }
    // Resets the count only after the drain, so the next load starts counting from zero.
    g_loadDepth = 0;
}

bool CommandPersistence::LoadScope::tooDeep()
{
    // With 48 scopes open, a further command or queue load is queued instead of run. At depth 47
    // it still runs directly.
    return g_loadDepth >= kDirectLoadDepth;
}

void CommandPersistence::saveQueue(AbstractCmdQueue* queue, const Node& node)
{
    // A null queue or a null node saves nothing.
    if (queue == nullptr || !node) {
        return;
    }
    // Deferred: the node is already made, so the tree's shape stays fixed even though its contents
    // are written later.
    if (g_saving) {
        g_pendingSaves.push_back({ queue, nullptr, node });
        return;
    }
    // No scope is needed here, because AbstractCmdQueue::save opens its own.
    queue->save(node);
}

void CommandPersistence::saveCommand(AbstractCommand* command, const Node& node)
{
    // A null command or a null node saves nothing.
    if (command == nullptr || !node) {
        return;
    }
    if (g_saving) {
        g_pendingSaves.push_back({ nullptr, command, node });
        return;
    }
    // AbstractCommand::save opens no scope itself. This one makes the command's sub-queue save
    // deferred and worked off before this call returns.
    SaveScope scope;
    command->save(node);
}

void CommandPersistence::loadQueue(AbstractCmdQueue* queue, const Node& node)
{
    // Only a null queue is rejected. A null node reaches AbstractCmdQueue::load, which logs and
    // leaves the queue empty.
    if (queue == nullptr) {
        return;
    }
    if (LoadScope::tooDeep()) {
        g_pendingLoads.push_back({ queue, nullptr, node });
        return;
    }
    queue->load(node);
}

bool CommandPersistence::loadCommand(AbstractCommand* command, const Node& node)
{
    if (LoadScope::tooDeep()) {
        g_pendingLoads.push_back({ nullptr, command, node });
        // True because nothing has failed yet. A later failure during the drain is only logged.
        return true;
    }
    return command->load(node);
}

void CommandPersistence::forget(AbstractCommand* command)
{
    // The usual case: no deferred loads, so nothing is searched.
    if (g_pendingLoads.empty()) {
        return;
    }
    // Entries for the command and for its sub-queue are both erased, so the drain never loads into
    // either after deletion.
    AbstractCmdQueue* sub = command->peekSubQueue();
    std::erase_if(g_pendingLoads, [command, sub](const PendingLoad& item) {
        return item.command == command || (sub != nullptr && item.queue == sub);
    });
}

CommandPersistence::FlagsForm CommandPersistence::checkPackedFlags(
    const Node& node, bool reportExtra, const uint8_t** payload)
{
    // No "AbstractCmd" child means an older save with four boolean children.
    const Attr::AttributeHandle& value = Attr::findChild(node, "AbstractCmd");
    if (!value) {
        return FlagsForm::Fields;
    }
    if (value->getType() != Attr::TYPE_BINARY) {
        logWarning("AbstractCommand: \"AbstractCmd\" is a %s, not binary", value->getTypeName().c_str());
        return FlagsForm::Malformed;
    }
    SharedPtr<QCC::DataChunk> bytes = value->getValue<Attr::TYPE_BINARY>();
    // A missing chunk counts as zero bytes, so the log line below still has a size to print.
    const uint32_t size = bytes ? bytes->size : 0;
    // At least the header must be present before bytes 1 and 2 are read.
    if (!bytes || bytes->data == nullptr || size < NetDataChunk::kHeaderSize) {
        logWarning("AbstractCommand: \"AbstractCmd\" holds %u bytes, too few for a chunk", size);
        return FlagsForm::Malformed;
    }
    // A 16-bit payload length, low byte first. For example, data[1] = 4 and data[2] = 0 give 4.
    const uint32_t stored
        = static_cast<uint32_t>(bytes->data[1]) | (static_cast<uint32_t>(bytes->data[2]) << 8);
    // Checked against both the chunk's payload capacity and the bytes actually held. The
    // subtraction cannot wrap, since size is at least kHeaderSize.
    if (stored > NetDataChunk::kPayloadSize || stored > size - NetDataChunk::kHeaderSize) {
        logWarning("AbstractCommand: \"AbstractCmd\" claims %u payload bytes but holds %u", stored,
            size - NetDataChunk::kHeaderSize);
        return FlagsForm::Malformed;
    }
    // The four flags need a payload of at least 4 bytes.
    if (stored < 4) {
        logWarning("AbstractCommand: \"AbstractCmd\" holds %u payload bytes, fewer than the 4 flags", stored);
        return FlagsForm::Malformed;
    }
    // Extra means a longer stated payload or trailing bytes beyond it. For example, with a 3-byte
    // header, 9 bytes held and 4 stated, it logs 2 extra bytes.
    if (reportExtra && (stored > 4 || size > stored + NetDataChunk::kHeaderSize)) {
        logWarning("AbstractCommand: \"AbstractCmd\" carries %u bytes beyond the flags; they are ignored",
            size - NetDataChunk::kHeaderSize - 4);
    }
    if (payload != nullptr) {
        // The node holds the chunk alive while the caller reads.
        *payload = bytes->data + NetDataChunk::kHeaderSize;
    }
    return FlagsForm::Packed;
}

CommandPersistence::FlagsForm CommandPersistence::readPackedFlags(const Node& node, uint8_t flags[4])
{
    const uint8_t* payload = nullptr;
    // reportExtra is true here. createFromAttribute checks first with false, so any surplus is
    // logged once per load.
    FlagsForm form = checkPackedFlags(node, true, &payload);
    if (form == FlagsForm::Packed) {
        // The checked stored form: its payload starts right after the 3-byte
        // header, so the flags are read in place rather than through a 10 KB copy.
        std::memcpy(flags, payload, 4);
    }
    return form;
}

void CommandPersistence::writePackedFlags(const Node& node, const uint8_t flags[4])
{
    // The chunk is shared, so tag and length are reset before writing. Otherwise earlier flags
    // would remain in the chunk.
    NetDataChunk& chunk = flagChunk();
    chunk.tag = 0;
    chunk.length = 0;
    // Each write continues at the position the previous one returned, giving flags[0] through
    // flags[3] in order.
    uint8_t* position = chunk.write(&flags[0], 1);
    for (int i = 1; i < 4; ++i) {
        position = chunk.writeAt(position, &flags[i], 1);
    }
    SharedPtr<QCC::DataChunk> bytes(new QCC::DataChunk());
    // On failure nothing is written, and the node keeps any earlier "AbstractCmd" value.
    if (!chunk.storeToDataChunk(*bytes)) {
        return;
    }
    Node value = ensureChild(node, "AbstractCmd", Attr::TYPE_BINARY);
    // ensureChild may return null, so the type is checked again before the cast.
    if (value && value->getType() == Attr::TYPE_BINARY) {
        static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(value.get())->value->set(bytes);
    }
}

bool CommandPersistence::isObject(const Node& node)
{
    // A null node is not an object.
    return node && node->getType() == Attr::TYPE_OBJECT;
}

Node CommandPersistence::ensureChild(const Node& parent, const std::string& name, int typeCode)
{
    // getOrCreateChild can hand back an existing child of another type. It is replaced only when
    // the parent is an object; otherwise the fresh child is returned unattached.
    Node child = Attr::getOrCreateChild(parent, name, typeCode);
    if (child && child->getType() != typeCode) {
        logWarning("AbstractCommand: \"%s\" is a %s where a %s belongs; it is replaced", name.c_str(),
            child->getTypeName().c_str(), Attr::typeNameOf(typeCode).c_str());
        child = Attr::createAttribute(name, typeCode);
        if (parent && parent->getType() == Attr::TYPE_OBJECT) {
            parent->getValue<Attr::TYPE_OBJECT>()->replace(child);
        }
    }
    return child;
}

Node CommandPersistence::freshObjectChild(const Node& parent, const std::string& name)
{
    // Always a new node, so anything saved earlier under that name is discarded rather than
    // merged.
    Node child = Attr::createAttribute(name, Attr::TYPE_OBJECT);
    if (!parent || parent->getType() != Attr::TYPE_OBJECT || !parent->getValue<Attr::TYPE_OBJECT>()) {
        logWarning("AbstractCommand: no object node to hold \"%s\"", name.c_str());
        return child;
    }
    parent->getValue<Attr::TYPE_OBJECT>()->replace(child);
    return child;
}

void CommandPersistence::setString(const Node& parent, const std::string& name, const std::string& value)
{
    Node child = ensureChild(parent, name, Attr::TYPE_STRING);
    // The type check guards the cast. ensureChild can return null, or an unattached child when the
    // parent is no object.
    if (child && child->getType() == Attr::TYPE_STRING) {
        static_cast<Attr::TypedAttribute<Attr::TYPE_STRING>*>(child.get())->value->set(value);
    }
}

void CommandPersistence::setInteger(const Node& parent, const std::string& name, int32_t value)
{
    Node child = ensureChild(parent, name, Attr::TYPE_INTEGER);
    if (child && child->getType() == Attr::TYPE_INTEGER) {
        static_cast<Attr::TypedAttribute<Attr::TYPE_INTEGER>*>(child.get())->value->set(value);
    }
}

void CommandPersistence::setBoolean(const Node& parent, const std::string& name, bool value)
{
    Node child = ensureChild(parent, name, Attr::TYPE_BOOLEAN);
    if (child && child->getType() == Attr::TYPE_BOOLEAN) {
        static_cast<Attr::TypedAttribute<Attr::TYPE_BOOLEAN>*>(child.get())->value->set(value);
    }
}

bool CommandPersistence::readInteger(const Node& parent, const std::string& name, int32_t& value)
{
    // A wrongly typed child is logged inside findChildOfType and reads as missing.
    const Node& child = findChildOfType(parent, name, Attr::TYPE_INTEGER);
    if (!child) {
        return false;
    }
    value = child->getValue<Attr::TYPE_INTEGER>();
    return true;
}

bool CommandPersistence::readBoolean(const Node& parent, const std::string& name, bool& value)
{
    const Node& child = findChildOfType(parent, name, Attr::TYPE_BOOLEAN);
    if (!child) {
        return false;
    }
    value = child->getValue<Attr::TYPE_BOOLEAN>();
    return true;
}

// AbstractCommand ----------------------------------------------------------

void AbstractCommand::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    // Nothing is written into a node that cannot hold children.
    if (!node || node->getType() != Attr::TYPE_OBJECT) {
        logWarning(
            "AbstractCommand: %s cannot be saved into a node that is not an object", getTypeName().c_str());
        return;
    }
    // This byte order is the one AbstractCommand::load and kFlagNames rely on.
    const uint8_t flags[4] = { static_cast<uint8_t>(QuickFinish), static_cast<uint8_t>(IsImportant),
        static_cast<uint8_t>(IsNotImportant), static_cast<uint8_t>(NeedCreateQueue) };
    CommandPersistence::writePackedFlags(node, flags);
    CommandPersistence::setString(node, "CmdType", getTypeName());
    if (subQueue != nullptr) {
        // The node is created now, but the queue's contents may be written later if a save is
        // already under way.
        CommandPersistence::saveQueue(subQueue, CommandPersistence::freshObjectChild(node, "CmdQueue"));
    }
}

bool AbstractCommand::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    uint8_t flags[4] = { 0, 0, 0, 0 };
    // A Malformed form returns before any flag or sub-queue is touched.
    switch (CommandPersistence::readPackedFlags(node, flags)) {
    case CommandPersistence::FlagsForm::Malformed:
        return false;
    case CommandPersistence::FlagsForm::Packed:
        QuickFinish = flags[0] != 0;
        IsImportant = flags[1] != 0;
        IsNotImportant = flags[2] != 0;
        NeedCreateQueue = flags[3] != 0;
        break;
    case CommandPersistence::FlagsForm::Fields: {
        // Same order as kFlagNames and the packed bytes.
        bool* members[4] = { &QuickFinish, &IsImportant, &IsNotImportant, &NeedCreateQueue };
        for (int i = 0; i < 4; ++i) {
            Attr::bindMember(node, kFlagNames[i], *members[i], true);
            // The tree must not keep pointing at this command once it is gone.
            const Attr::AttributeHandle& bound = Attr::findChild(node, kFlagNames[i]);
            if (bound) {
                bound->detach();
            }
        }
        break;
    }
    }
    const Attr::AttributeHandle& queueNode = Attr::findChild(node, "CmdQueue");
    if (queueNode) {
        // A save with a "CmdQueue" child gets a sub-queue even if the command was built without
        // one.
        if (subQueue == nullptr) {
            createSubQueue();
        }
        // This may be deferred, in which case the sub-queue is filled when the outermost LoadScope
        // ends.
        CommandPersistence::loadQueue(subQueue, queueNode);
    }
    return true;
}

void AbstractCommand::saveOperand(AbstractCommand* command, const SharedPtr<Attr::AbstractAttribute>& node)
{
    CommandPersistence::saveCommand(command, node);
}

AbstractCommand* AbstractCommand::createFromAttribute(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!node) {
        return nullptr;
    }
    // Opened first, so this level counts toward the depth even when the command is dropped.
    CommandPersistence::LoadScope scope;
    const Attr::AttributeHandle& typeNode = Attr::findChild(node, "CmdType");
    if (typeNode && typeNode->getType() != Attr::TYPE_STRING) {
        logWarning("AbstractCommand: \"%s\" has a \"CmdType\" that is a %s; the command is dropped",
            node->name.c_str(), typeNode->getTypeName().c_str());
        return nullptr;
    }
    // A missing "CmdType" gives an empty name, so the command is dropped below.
    const std::string typeName = Attr::getStringValue(typeNode, std::string());
    if (typeName.empty()) {
        logWarning(
            "AbstractCommand: \"%s\" names no command kind; the command is dropped", node->name.c_str());
        return nullptr;
    }
    // Checked before the command is built, so a bad node allocates nothing.
    if (CommandPersistence::checkPackedFlags(node, false, nullptr)
        == CommandPersistence::FlagsForm::Malformed) {
        logWarning("AbstractCommand: %s at \"%s\" has unreadable flags; the command is dropped",
            typeName.c_str(), node->name.c_str());
        return nullptr;
    }
    // The call-function kinds are never registered, so they end here with their own log line.
    AbstractCommand* command = createByTypeName(getCommandFactory(), typeName);
    if (command == nullptr) {
        if (isCallFunctionKind(typeName)) {
            logWarning(
                "AbstractCommand: %s at \"%s\" calls a function a save cannot hold; the command is dropped",
                typeName.c_str(), node->name.c_str());
        } else {
            logWarning("AbstractCommand: unknown command kind \"%s\" at \"%s\"; the command is dropped",
                typeName.c_str(), node->name.c_str());
        }
        return nullptr;
    }
    // If the load was deferred, this returns true; only a failure now deletes the command.
    if (!CommandPersistence::loadCommand(command, node)) {
        logWarning("AbstractCommand: %s at \"%s\" could not be loaded; the command is dropped",
            typeName.c_str(), node->name.c_str());
        delete command;
        return nullptr;
    }
    return command;
}

// AbstractCmdQueue ---------------------------------------------------------

void AbstractCmdQueue::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!node || node->getType() != Attr::TYPE_OBJECT) {
        logWarning("AbstractCmdQueue: cannot save into a node that is not an object");
        return;
    }
    // Sub-queues of the commands saved below are deferred until the outermost scope ends.
    CommandPersistence::SaveScope scope;
    // Fresh, so command children from an earlier save of this node do not survive.
    Node queueNode = CommandPersistence::freshObjectChild(node, "AbstractCmdQueue");
    CommandPersistence::setInteger(queueNode, "LastCmdExitCode", lastExitCode);
    Node commandsNode = Attr::createChild(queueNode, Attr::TYPE_OBJECT, "Commands");
    int32_t position = 0;
    for (AbstractCommand* command : commands) {
        // Names "0", "1", ... in queue order are what load looks up by position.
        Node commandNode = Attr::createChild(commandsNode, Attr::TYPE_OBJECT, intToStr(position++));
        command->save(commandNode);
    }
}

bool AbstractCmdQueue::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    // The scope is opened before anything is read, so commands created below count one level
    // deeper.
    CommandPersistence::LoadScope scope;
    // The queue is emptied first, so every early return leaves it empty.
    clear(false, false);
    const Attr::AttributeHandle& queueNode = Attr::findChild(node, "AbstractCmdQueue");
    if (!queueNode) {
        logWarning("AbstractCmdQueue: \"%s\" holds no \"AbstractCmdQueue\"; the queue stays empty",
            node ? node->name.c_str() : "(null)");
        return false;
    }
    if (queueNode->getType() != Attr::TYPE_OBJECT) {
        logWarning("AbstractCmdQueue: \"AbstractCmdQueue\" under \"%s\" is a %s; the queue stays empty",
            node->name.c_str(), queueNode->getTypeName().c_str());
        return false;
    }
    int32_t exitCode = 0;
    // A missing or wrongly typed exit code leaves 0.
    CommandPersistence::readInteger(queueNode, "LastCmdExitCode", exitCode);
    lastExitCode = exitCode;
    const Attr::AttributeHandle& commandsNode = Attr::findChild(queueNode, "Commands");
    if (!commandsNode) {
        return true;
    }
    if (commandsNode->getType() != Attr::TYPE_OBJECT) {
        logWarning("AbstractCmdQueue: \"Commands\" is a %s; no command is loaded",
            commandsNode->getTypeName().c_str());
        return true;
    }
    // The count of children bounds the positions read, as the save writes them.
    const int64_t count = static_cast<int64_t>(Attr::childCount(commandsNode));
    for (auto it = Attr::childrenBegin(commandsNode); it != Attr::childrenEnd(commandsNode); ++it) {
        const int64_t position = positionOfName(it->first);
        if (position < 0 || position >= count) {
            logWarning("AbstractCmdQueue: \"Commands\" child \"%s\" is no position below %lld; it is ignored",
                it->first.c_str(), static_cast<long long>(count));
        }
    }
    // Looking up by position restores the saved order, whatever order the children are iterated
    // in.
    for (int64_t position = 0; position < count; ++position) {
        const std::string name = std::to_string(position);
        const Attr::AttributeHandle& commandNode = Attr::findChild(commandsNode, name);
        if (!commandNode) {
            logWarning("AbstractCmdQueue: command %s is missing; it is skipped", name.c_str());
            continue;
        }
        insertCommand(AbstractCommand::createFromAttribute(commandNode));
    }
    return true;
}
