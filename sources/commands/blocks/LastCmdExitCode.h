// LastCmdExitCode: a condition that tests the exit code of the command that
// ran before a CommandIF. Its place is inside a CommandBlockSerial that is
// the condition of that IF; from there it finds the IF's queue on its first
// update and compares that queue's last exit code.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <cstdint>
#include <string>

class LastCmdExitCode : public AbstractCommand {
public:
    // As plans build it: finished when the last code is not 1.
    LastCmdExitCode() = default;
    LastCmdExitCode(int32_t expectedCode, bool testEqual);

    // 1 when the test holds, 0 when not, 2 while no IF queue was found.
    int32_t update() override;
    const std::string& getTypeName() const override;
    // Adds "ExpectedCode" and "TestEqual", so a loaded test means what the saved one did.
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    int32_t getExpectedCode() const { return expectedCode; }
    bool getTestEqual() const { return testEqual; }
    AbstractCmdQueue* getTargetQueue() const { return targetQueue; }

    // The command factory's creator: expected code 0, test for equality.
    static AbstractCommand* createForFactory();

private:
    AbstractCmdQueue* targetQueue = nullptr; // not owned
    int32_t expectedCode = 1;
    bool testEqual = false;
};
