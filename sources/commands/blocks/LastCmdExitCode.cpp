// LastCmdExitCode: finding the IF's queue and testing its last exit code.
#include "commands/blocks/LastCmdExitCode.h"

#include "commands/blocks/CommandBlock.h"
#include "commands/blocks/CommandIF.h"
#include "commands/queue/AbstractCmdQueue.h"
#include "commands/queue/CommandPersistence.h"

LastCmdExitCode::LastCmdExitCode(int32_t expectedCode, bool testEqual)
    : expectedCode(expectedCode)
    , testEqual(testEqual)
{
}

AbstractCommand* LastCmdExitCode::createForFactory()
{
    // The factory's test differs from the default constructor's. It expects 0 and tests for
    // equality, while the default expects 1 and tests for inequality.
    return new LastCmdExitCode(0, true);
}

int32_t LastCmdExitCode::update()
{
    // The search runs only until a queue is found. The result is cached, so later moves of the
    // condition do not change the target. The path is: this command's queue, its serial block, the
    // block's queue, the CommandIF owning that queue, and the IF's own queue.
    if (targetQueue == nullptr && queue != nullptr) {
        auto* block = dynamic_cast<CommandBlockSerial*>(queue->getParentCommand());
        AbstractCmdQueue* blockQueue = block != nullptr ? block->getQueue() : nullptr;
        auto* test
            = blockQueue != nullptr ? dynamic_cast<CommandIF*>(blockQueue->getParentCommand()) : nullptr;
        if (test != nullptr) {
            targetQueue = test->getQueue();
        }
    }
    if (targetQueue == nullptr) {
        // Nothing is cached on failure, so the search is tried again on the next update.
        return CMD_UPDATE_NO_TARGET;
    }
    const bool equal = targetQueue->getLastExitCode() == expectedCode;
    // Example: with expected 0 and testEqual true, a last code of 0 finishes and a last code of 3
    // stays running. With the defaults (1 and false), a last code of 1 stays running.
    return equal == testEqual ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
}

const std::string& LastCmdExitCode::getTypeName() const
{
    static const std::string name("LastCmdExitCode");
    return name;
}

void LastCmdExitCode::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    AbstractCommand::save(node);
    if (!CommandPersistence::isObject(node)) {
        return;
    }
    CommandPersistence::setInteger(node, "ExpectedCode", expectedCode);
    CommandPersistence::setBoolean(node, "TestEqual", testEqual);
}

bool LastCmdExitCode::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!AbstractCommand::load(node)) {
        return false;
    }
    // Saves without them keep the factory's test.
    CommandPersistence::readInteger(node, "ExpectedCode", expectedCode);
    CommandPersistence::readBoolean(node, "TestEqual", testEqual);
    return true;
}
