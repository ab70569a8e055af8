// libFuzzer target for command queues loaded from attribute trees: the input
// is a tree's XML; a queue of the framework's command kinds is loaded from
// it, saved again, and deleted.
#include "FuzzReach.h"
#include "FuzzSupport.h"
#include "commands/blocks/CommandBlock.h"
#include "commands/blocks/CommandIF.h"
#include "commands/blocks/CommandLoop.h"
#include "commands/blocks/LastCmdExitCode.h"
#include "commands/factory/CommandFactory.h"
#include "commands/queue/AbstractCmdQueue.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"

#include <cstdint>
#include <string>

// Runs once before any input is tested. It registers, under their names, the block, IF, loop,
// break-loop and exit-code command kinds, so that trees naming them can be built into commands
// when a queue loads.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Factory<AbstractCommand>& factory = getCommandFactory();
    registerCreator(factory, "CommandBlockOR", &createDefault<AbstractCommand, CommandBlockOR>);
    registerCreator(factory, "CommandBlockAND", &createDefault<AbstractCommand, CommandBlockAND>);
    registerCreator(factory, "CommandBlockSerial", &createDefault<AbstractCommand, CommandBlockSerial>);
    registerCreator(factory, "CommandBlockParallel", &createDefault<AbstractCommand, CommandBlockParallel>);
    registerCreator(factory, "CommandIF", &createDefault<AbstractCommand, CommandIF>);
    // This kind registers its own creator instead of the default constructor wrapper that the
    // other kinds use.
    registerCreator(factory, "LastCmdExitCode", &LastCmdExitCode::createForFactory);
    registerCreator(factory, "CommandLoop", &createDefault<AbstractCommand, CommandLoop>);
    registerCreator(factory, "CommandBreakLoop", &createDefault<AbstractCommand, CommandBreakLoop>);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Input that does not parse as attribute XML gives a null tree and ends the run here.
    const Attr::AttributeHandle tree = fuzz::parseInputTree(data, size);
    if (!tree) {
        return 0;
    }
    AbstractCmdQueue queue;
    // Only a successful load counts as reaching the code under test for the replay's seed check.
    if (queue.load(tree)) {
        fuzz::reached();
        // The save goes into a fresh node, so the loaded input tree is left unchanged.
        const Attr::AttributeHandle saved = Attr::createAttribute("Saved", 6);
        queue.save(saved);
    }
    // The queue and the commands it loaded are destroyed when the function returns, which also
    // exercises their destructors.
    return 0;
}
