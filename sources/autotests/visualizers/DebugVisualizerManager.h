// DebugVisualizerManager: the developer's script console over the pipe
// "\\.\pipe\mynamedpipe". Each message a client sends is Lua text; the main
// thread takes what arrived once per tick and runs it.
//
// The pipe is the platform's owner-only socket: only programs of the game's
// own user may connect. A server thread accepts clients and one thread per
// client reads its messages; stopPipeServer ends them all. Texts are kept
// under a lock until taken.
#pragma once

#include "foundation/Singleton.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class NamedPipe;
class NamedPipeServer;
} // namespace platform

class DebugVisualizerManager : public QCC::Singleton<DebugVisualizerManager> {
public:
    static constexpr const char* kPipeName = "\\\\.\\pipe\\mynamedpipe";
    // The longest message read at once; a longer one is cut (logged).
    static constexpr size_t kMessageCapacity = 64 * 1024;

    DebugVisualizerManager();
    // Stops the pipe server.
    ~DebugVisualizerManager() override;

    // Listens on the pipe; false (logged) when it cannot. Nothing when it runs already.
    bool startPipeServer();
    void stopPipeServer();
    bool isPipeServerRunning() const;
    // The Lua text received since the last call, messages joined by line ends.
    std::string takePipeText();
    // Updates the debug visualisers (none are shown yet).
    void update() { }

private:
    void acceptClients();
    void readClient(std::shared_ptr<platform::NamedPipe> client);

    std::unique_ptr<platform::NamedPipeServer> m_server;
    std::thread m_acceptThread;
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<platform::NamedPipe>> m_clients;
    std::vector<std::thread> m_readers;
    std::string m_pending;
    bool m_stopping = false;
};
