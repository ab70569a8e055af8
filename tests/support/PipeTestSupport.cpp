/*
 * Gives tests a private pipe runtime folder and a listener that never accepts. ScopedRuntimeFolder
 * points XDG_RUNTIME_DIR at its temporary folder and puts back the earlier state when it goes.
 * DeafPipe listens at a pipe's socket path and fills the listen queue with clients that are never
 * accepted.
 */
#include "support/PipeTestSupport.h"

#include "platform/NamedPipe.h"

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testing_support {

ScopedRuntimeFolder::ScopedRuntimeFolder()
{
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Whether the variable was set is kept apart from its text, so the destructor can unset it
    // rather than set it to an empty value.
    m_hadOld = old != nullptr;
    m_old = old != nullptr ? old : "";
    setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
}

ScopedRuntimeFolder::~ScopedRuntimeFolder()
{
    if (m_hadOld) {
        setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

DeafPipe::DeafPipe(const std::string& pipeName)
{
    const std::string path = platform::namedPipeSocketPath(pipeName, true);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must fit sun_path; otherwise m_listener stays -1 and
    // valid() is false.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const sockaddr* where = reinterpret_cast<const sockaddr*>(&address);
    // Removes any socket file still at the path, so bind does not fail because the address is in
    // use.
    unlink(path.c_str());
    m_listener = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    // A backlog of 0 keeps the queue as short as the kernel allows, so the loop below fills it
    // after few connections.
    if (m_listener < 0 || bind(m_listener, where, sizeof address) != 0 || listen(m_listener, 0) != 0) {
        return;
    }
    // Connections nobody accepts, until the queue refuses more.
    for (int i = 0; i < 64; ++i) {
        // Non-blocking, so connect fails at once when the queue is full instead of stalling the
        // constructor; 64 caps the attempts.
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0);
        if (fd < 0 || connect(fd, where, sizeof address) != 0) {
            if (fd >= 0) {
                close(fd);
            }
            break;
        }
        m_queued.push_back(fd);
    }
}

DeafPipe::~DeafPipe()
{
    for (int fd : m_queued) {
        close(fd);
    }
    if (m_listener >= 0) {
        close(m_listener);
    }
}

} // namespace testing_support
