// Scripted commands for the command framework's tests: each one writes what
// happens to it ("a:check", "a:start", "a:update", "a:finish", "a:deleted")
// into a journal, so a test can compare a whole run with the order it expects.
#pragma once

#include "commands/queue/AbstractCmdQueue.h"
#include "commands/queue/AbstractCommand.h"
#include "foundation/log/Log.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace command_test {

struct Journal {
    std::vector<std::string> events;

    void add(const std::string& event) { events.push_back(event); }
    // The events since the last take, and forgets them.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }
};

// A command that answers as scripted. `updatesToFinish` is the number of its
// own updates after which it reports finished (0: on the first one; -1 never).
class Probe : public AbstractCommand {
public:
    Probe(std::string label, Journal* journal, int32_t updatesToFinish = 0, int32_t finalExitCode = 0)
        : label(std::move(label))
        , journal(journal)
        , updatesToFinish(updatesToFinish)
        , finalExitCode(finalExitCode)
    {
    }
    ~Probe() override { note("deleted"); }

    int32_t execute(int32_t phase) override
    {
        switch (phase) {
        case CMD_PHASE_CHECK:
            note("check");
            return checkResult;
        case CMD_PHASE_START:
            note("start");
            ++starts;
            // A new start is a new run.
            updates = 0;
            if (!startResults.empty()) {
                int32_t result = startResults.front();
                startResults.erase(startResults.begin());
                return result;
            }
            return startResult;
        case CMD_PHASE_FINISH:
            note("finish");
            return CMD_RESULT_RUNNING;
        default:
            note("phase?");
            return CMD_RESULT_RUNNING;
        }
    }

    int32_t update() override
    {
        note("update");
        if (updateAnswer >= 0) {
            return updateAnswer;
        }
        if (updatesToFinish >= 0 && updates++ >= updatesToFinish) {
            exitCode = finalExitCode;
            return CMD_UPDATE_FINISHED;
        }
        return CMD_UPDATE_RUNNING;
    }

    const std::string& getTypeName() const override { return typeName; }

    std::string label;
    Journal* journal;
    int32_t updatesToFinish;
    int32_t finalExitCode;
    int32_t updates = 0;
    int32_t starts = 0;
    int32_t checkResult = CMD_RESULT_RUNNING;
    int32_t startResult = CMD_RESULT_RUNNING;
    // Answers of the next start phases, before startResult applies.
    std::vector<int32_t> startResults;
    // A fixed answer of every update when not negative.
    int32_t updateAnswer = -1;
    std::string typeName = "Probe";

private:
    void note(const char* what)
    {
        if (journal != nullptr) {
            journal->add(label + ":" + what);
        }
    }
};

inline Probe* probe(
    const std::string& label, Journal& journal, int32_t updatesToFinish = 0, int32_t finalExitCode = 0)
{
    return new Probe(label, &journal, updatesToFinish, finalExitCode);
}

// What was logged while the object lives, one entry per line, so a test can
// check what was reported.
class LogCapture {
public:
    std::string text() const
    {
        std::string joined;
        for (const QCC::LogRecord& record : m_capture.records()) {
            joined += record.level + ": " + record.text + "\n";
        }
        return joined;
    }
    bool contains(const std::string& part) const { return m_capture.contains(part); }

private:
    QCC::LogCapture m_capture;
};

} // namespace command_test
