// Saving and loading command trees without recursing once per level.
//
// Save layout of a command (an object node): "AbstractCmd" (binary: the
// flags QuickFinish, IsImportant, IsNotImportant and NeedCreateQueue packed
// in a NetDataChunk, tag 0), "CmdType" (string) and, when it has one, its
// sub-queue under "CmdQueue". A queue writes itself under "AbstractCmdQueue":
// "LastCmdExitCode" (integer) and "Commands" with one child per command,
// "0", "1", ... in queue order.
//
// Saving a sub-queue or an operand while a save is under way is put off
// until the outermost save finishes, so deep trees keep the stack flat.
// Loading recurses as usual for the first levels (so each command is
// checked by its queue with its sub-queue already loaded) and puts off what
// lies deeper. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"

#include <cstdint>
#include <string>

class AbstractCmdQueue;
class AbstractCommand;

namespace Attr {
class AbstractAttribute;
}

class CommandPersistence {
public:
    using Node = SharedPtr<Attr::AbstractAttribute>;

    // queue->save(node), or later when a save is under way.
    static void saveQueue(AbstractCmdQueue* queue, const Node& node);
    // command->save(node), or later when a save is under way.
    static void saveCommand(AbstractCommand* command, const Node& node);
    // queue->load(node), or later when the tree is already deep.
    static void loadQueue(AbstractCmdQueue* queue, const Node& node);

    // Drops work put off for the command or its sub-queue (it is being deleted).
    static void forget(AbstractCommand* command);

    // How the flags of a command node read.
    enum class FlagsForm {
        Packed, // a sound "AbstractCmd" value
        Fields, // no "AbstractCmd": four boolean children (older saves)
        Malformed, // an "AbstractCmd" that cannot be read; logged
    };
    // Checks the node's "AbstractCmd" value against its size, logging what is
    // wrong (and, with `reportExtra`, bytes beyond the flags). For Packed,
    // `payload` (when given) points at the flags inside the node's value.
    static FlagsForm checkPackedFlags(const Node& node, bool reportExtra, const uint8_t** payload);
    // Reads the four packed flags; `flags` is filled for Packed only.
    static FlagsForm readPackedFlags(const Node& node, uint8_t flags[4]);
    // Stores the four flags as the node's "AbstractCmd" value.
    static void writePackedFlags(const Node& node, const uint8_t flags[4]);

    // Helpers for the save routines of commands.
    // True for an object node (one that can hold children).
    static bool isObject(const Node& node);
    // The child of that name and type, made (replacing a child of another
    // type, with a warning) when needed.
    static Node ensureChild(const Node& parent, const std::string& name, int typeCode);
    // A fresh object child of that name, replacing any child of that name.
    static Node freshObjectChild(const Node& parent, const std::string& name);
    static void setString(const Node& parent, const std::string& name, const std::string& value);
    static void setInteger(const Node& parent, const std::string& name, int32_t value);
    static void setBoolean(const Node& parent, const std::string& name, bool value);
    // The value of an integer (boolean) child; false, and `value` untouched,
    // when the child is missing or (with a log line) of another type.
    static bool readInteger(const Node& parent, const std::string& name, int32_t& value);
    static bool readBoolean(const Node& parent, const std::string& name, bool& value);

private:
    friend class AbstractCmdQueue;
    friend class AbstractCommand;

    // Marks a save under way; the outermost one works off what was put off.
    class SaveScope {
    public:
        SaveScope();
        ~SaveScope();
        SaveScope(const SaveScope&) = delete;
        SaveScope& operator=(const SaveScope&) = delete;

    private:
        bool m_outermost;
    };
    // Counts nested loads; the outermost one works off what was put off.
    class LoadScope {
    public:
        LoadScope();
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

        // True when the tree is too deep to load any further directly.
        static bool tooDeep();
    };
    // The command's load, now or put off; false when it failed now.
    static bool loadCommand(AbstractCommand* command, const Node& node);
};
