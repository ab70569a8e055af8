// The process entry: one game per machine, the application object made,
// started, run and shut down, and the exit code.
#pragma once

#include "platform/NamedMutex.h"

#include <string>

constexpr const char* kSingleInstanceName = "TorvaneMutex";
constexpr int kExitNormal = 0;
constexpr int kExitStartUpFailed = 11;
// Another game runs in this folder: it keeps the folder, this one stops.
constexpr int kExitAlreadyRunning = 12;
constexpr const char* kLogName = "KelmoLog.log";

// The instance handle the entry was given, for the engine window.
extern void* processInstance;

// The named mutex of the single-instance rule, released when this process
// holds it and the lock goes (also when the process body is left by an
// exception).
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const std::string& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    bool alreadyExists() const { return m_mutex.alreadyExists; }
    void release();

private:
    platform::NamedMutex m_mutex;
};

// The process body: 12 when another game runs in the folder (a box and a
// line at the end of that game's log say so; nothing else is done), 11
// when start-up fails, otherwise the main loop's code (0 on a normal quit,
// the quit message's code, or the automatic tests' result).
int runApplication(void* instance, const std::string& commandLine);
