// CmdDebugger: the process-wide command debugger of the debug views. It lists
// the commands of a queue tree as indented text and keeps the table of
// command-profiling records that the profiler script functions read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AbstractCmdQueue;
class AbstractCommand;

// What the profiling of commands collects about one kind of command.
struct CmdProfileRecord {
    std::string name; // the command's name
    std::string detail; // the second text shown beside it
    uint32_t callCount = 0;
    float totalTime = 0.0f; // over all calls
};

class CmdDebugger {
public:
    // Size of the table of profiling records.
    static constexpr size_t ProfileRecordCapacity = 1000;

    // The one debugger, made on first use.
    static CmdDebugger& instance();

    // Appends one line per command of the queue tree: five spaces per level
    // of nesting (0 for `queue`), the command's getName, a line break; a
    // command's sub-queue follows its line one level deeper. The listed
    // commands are replaced by the commands written, in that order. A null
    // queue appends nothing.
    void dumpQueue(const AbstractCmdQueue* queue, std::string& text);

    const std::vector<AbstractCommand*>& getListedCommands() const { return listedCommands; }

    // The table of profiling records (ProfileRecordCapacity entries); the
    // first getProfileRecordCount of them are in use.
    std::vector<CmdProfileRecord>& getProfileRecords() { return profileRecords; }
    const std::vector<CmdProfileRecord>& getProfileRecords() const { return profileRecords; }
    uint32_t getProfileRecordCount() const { return profileRecordCount; }
    void setProfileRecordCount(uint32_t count) { profileRecordCount = count; }
    // The profiling's running counter.
    uint32_t getProfileCounter() const { return profileCounter; }
    void setProfileCounter(uint32_t counter) { profileCounter = counter; }

    // The records in use, in table order. A count beyond the table is
    // taken as the whole table, with a log line.
    std::vector<const CmdProfileRecord*> listProfileRecordsInUse() const;

private:
    CmdDebugger();

    std::vector<AbstractCommand*> listedCommands;
    std::vector<CmdProfileRecord> profileRecords;
    uint32_t profileRecordCount = 0;
    uint32_t profileCounter = 0;
};
