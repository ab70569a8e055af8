// CommandIF: picks one of two commands by a condition when it starts and runs
// the picked one in its sub-queue.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <string>

class CommandIF : public AbstractCommand {
public:
    // As the command factory makes it: no operands, no sub-queue demanded;
    // load restores the rest.
    CommandIF();
    // Takes ownership of the three commands (each may be null). The condition
    // is updated once at the start: exactly finished picks onTrue, anything
    // else onFalse.
    CommandIF(AbstractCommand* condition, AbstractCommand* onTrue, AbstractCommand* onFalse);
    // Deletes the operands still held (without their finish phase), then the sub-queue.
    ~CommandIF() override;

    int32_t execute(int32_t phase) override;
    const std::string& getTypeName() const override;
    // Adds "Condition", "CommandOnTrue", "CommandOnFalse" (the operands still
    // held) and "KeepOperands".
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    AbstractCommand* getCondition() const { return condition; }
    AbstractCommand* getCommandOnTrue() const { return commandOnTrue; }
    AbstractCommand* getCommandOnFalse() const { return commandOnFalse; }
    // Keep (true) or delete at the start (false) the operands not picked.
    bool getKeepOperands() const { return keepOperands; }
    void setKeepOperands(bool keep) { keepOperands = keep; }

private:
    int32_t start();

    AbstractCommand* condition = nullptr;
    AbstractCommand* commandOnTrue = nullptr;
    AbstractCommand* commandOnFalse = nullptr;
    bool keepOperands = true;
};
