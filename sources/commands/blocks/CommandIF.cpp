// CommandIF: the start-time choice between two commands, and its save form.
#include "commands/blocks/CommandIF.h"

#include "commands/queue/AbstractCmdQueue.h"
#include "commands/queue/CommandPersistence.h"
#include "foundation/attr/AttributeTree.h"

#include <utility>

CommandIF::CommandIF() = default;

CommandIF::CommandIF(AbstractCommand* condition, AbstractCommand* onTrue, AbstractCommand* onFalse)
    : condition(condition)
    , commandOnTrue(onTrue)
    , commandOnFalse(onFalse)
{
    // Only this constructor demands a sub-queue. start asks getSubQueue(true) either way, so a
    // factory-made IF still gets one.
    NeedCreateQueue = true;
}

CommandIF::~CommandIF()
{
    // Each pointer is cleared before its command is deleted, so the member never holds a deleted
    // command while deleteOperand runs.
    deleteOperand(std::exchange(condition, nullptr));
    deleteOperand(std::exchange(commandOnTrue, nullptr));
    deleteOperand(std::exchange(commandOnFalse, nullptr));
}

int32_t CommandIF::execute(int32_t phase)
{
    return phase == CMD_PHASE_START ? start() : CMD_RESULT_RUNNING;
}

int32_t CommandIF::start()
{
    AbstractCmdQueue* branch = getSubQueue(true);
    if (!branch->isEmpty()) {
        // Loaded while its picked command ran: that command runs on, started afresh.
        for (AbstractCommand* command : branch->getCommands()) {
            AbstractCmdQueue::attach(command, branch);
        }
        return CMD_RESULT_RUNNING;
    }
    // With no condition, neither branch runs and the IF is done at its start.
    if (condition == nullptr) {
        return CMD_RESULT_DONE;
    }
    // In this mode the condition is attached only on the first start and stays held. The branch
    // not picked stays held as well, so a later start can choose again.
    if (keepOperands) {
        if (condition->getQueue() == nullptr) {
            AbstractCmdQueue::attach(condition, branch);
        }
        AbstractCommand*& picked
            = condition->update() == CMD_UPDATE_FINISHED ? commandOnTrue : commandOnFalse;
        if (picked != nullptr) {
            branch->insertCommand(std::exchange(picked, nullptr));
        }
        // This returns running even when the picked operand was null and the branch stayed empty.
        return CMD_RESULT_RUNNING;
    }
    AbstractCmdQueue::attach(condition, branch);
    // The condition gets a single update. Only exactly CMD_UPDATE_FINISHED counts as true.
    const bool holds = condition->update() == CMD_UPDATE_FINISHED;
    deleteOperand(std::exchange(condition, nullptr));
    AbstractCommand*& picked = holds ? commandOnTrue : commandOnFalse;
    // When the picked branch is null, the IF ends and the other operand stays held.
    if (picked == nullptr) {
        return CMD_RESULT_DONE;
    }
    AbstractCommand*& other = holds ? commandOnFalse : commandOnTrue;
    branch->insertCommand(std::exchange(picked, nullptr));
    // The other branch is deleted only after the picked one has left its field. Example: when the
    // condition holds, onTrue moves into the branch and onFalse is deleted.
    deleteOperand(std::exchange(other, nullptr));
    return CMD_RESULT_RUNNING;
}

const std::string& CommandIF::getTypeName() const
{
    static const std::string name("CommandIF");
    return name;
}

void CommandIF::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    AbstractCommand::save(node);
    if (!CommandPersistence::isObject(node)) {
        return;
    }
    // Operands that are null, or already moved into the branch, are not written. A load then
    // restores only what was still held.
    const std::pair<const char*, AbstractCommand*> operands[] = { { "Condition", condition },
        { "CommandOnTrue", commandOnTrue }, { "CommandOnFalse", commandOnFalse } };
    for (const auto& [name, operand] : operands) {
        if (operand != nullptr) {
            saveOperand(operand, CommandPersistence::freshObjectChild(node, name));
        }
    }
    CommandPersistence::setBoolean(node, "KeepOperands", keepOperands);
}

bool CommandIF::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!AbstractCommand::load(node)) {
        return false;
    }
    // Each old operand is swapped out and deleted, so loading twice leaves no stale command
    // behind.
    deleteOperand(
        std::exchange(condition, AbstractCommand::createFromAttribute(Attr::getChild(node, "Condition"))));
    deleteOperand(std::exchange(
        commandOnTrue, AbstractCommand::createFromAttribute(Attr::getChild(node, "CommandOnTrue"))));
    deleteOperand(std::exchange(
        commandOnFalse, AbstractCommand::createFromAttribute(Attr::getChild(node, "CommandOnFalse"))));
    // Saves without the mode keep the operands, as plans built in code do.
    keepOperands = true;
    CommandPersistence::readBoolean(node, "KeepOperands", keepOperands);
    return true;
}
