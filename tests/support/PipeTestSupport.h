// Named pipes in tests: a private runtime folder for them, and a pipe
// whose server takes nothing.
#pragma once

#include "support/TempDir.h"

#include <string>
#include <vector>

namespace testing_support {

// Points the runtime folder, where pipes live, at a private temporary
// folder for the object's lifetime.
class ScopedRuntimeFolder {
public:
    ScopedRuntimeFolder();
    ~ScopedRuntimeFolder();
    ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
    ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

    const std::filesystem::path& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
    bool m_hadOld = false;
    std::string m_old;
};

// A listener at a named pipe's socket path that never takes a connection,
// its queue already full: what another program of the player's holding the
// pipe's name, and reading nothing, looks like to a client.
class DeafPipe {
public:
    // Listens at the pipe's socket path (the runtime folder must exist) and
    // fills its queue; valid() is false when that could not be done.
    explicit DeafPipe(const std::string& pipeName);
    ~DeafPipe();
    DeafPipe(const DeafPipe&) = delete;
    DeafPipe& operator=(const DeafPipe&) = delete;

    bool valid() const { return m_listener >= 0 && !m_queued.empty(); }

private:
    int m_listener = -1;
    std::vector<int> m_queued;
};

} // namespace testing_support
