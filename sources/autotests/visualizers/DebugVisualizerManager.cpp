/*
 * Runs the developer console's pipe: startPipeServer creates the server and an accept thread,
 * acceptClients starts one reader thread per client, and each readClient appends its messages to
 * m_pending, which the main thread drains with takePipeText. m_lock guards the client list, the
 * reader threads, the pending text and the stopping flag that all these threads share.
 * stopPipeServer raises the flag, closes the server, joins the accept thread and only then the
 * readers, since the accept thread can add readers until it returns.
 */
#include "autotests/visualizers/DebugVisualizerManager.h"

#include "foundation/log/Log.h"
#include "platform/NamedPipe.h"

DebugVisualizerManager::DebugVisualizerManager() = default;

DebugVisualizerManager::~DebugVisualizerManager()
{
    // Joins the threads before the members they use are destroyed; a std::thread still joinable
    // when destroyed ends the process.
    stopPipeServer();
}

bool DebugVisualizerManager::startPipeServer()
{
    if (isPipeServerRunning()) {
        return true;
    }
    // The server is stored only after create succeeds, so a failed start leaves
    // isPipeServerRunning false.
    auto server = std::make_unique<platform::NamedPipeServer>();
    std::string reason;
    if (!server->create(kPipeName, &reason)) {
        logWarning("developer pipe: cannot listen on %s (%s)", kPipeName, reason.c_str());
        return false;
    }
    m_server = std::move(server);
    // Cleared so that a server started again after a stop accepts clients.
    m_stopping = false;
    m_acceptThread = std::thread(&DebugVisualizerManager::acceptClients, this);
    logMessage("developer pipe: listening on %s for this user's programs", kPipeName);
    return true;
}

void DebugVisualizerManager::stopPipeServer()
{
    if (!m_server) {
        return;
    }
    std::vector<std::thread> readers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        for (const auto& client : m_clients) {
            client->shutdown();
        }
    }
    // Wakes the waiting accept.
    m_server->close();
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Taken out under the lock once the accept thread has ended, so no reader can be added
        // afterwards. They are joined outside the lock because each reader takes m_lock itself.
        readers.swap(m_readers);
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    m_clients.clear();
    m_server.reset();
}

bool DebugVisualizerManager::isPipeServerRunning() const
{
    return m_server != nullptr;
}

std::string DebugVisualizerManager::takePipeText()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string text;
    // Hands back everything pending and leaves m_pending empty; an empty string when nothing
    // arrived.
    text.swap(m_pending);
    return text;
}

void DebugVisualizerManager::acceptClients()
{
    for (;;) {
        std::string reason;
        platform::NamedPipe client = m_server->accept(&reason);
        std::lock_guard<std::mutex> guard(m_lock);
        // Checked under the lock after accept returns, so a client accepted while stopping gets no
        // reader.
        if (m_stopping) {
            return;
        }
        if (!client.isValid()) {
            // A refused client with an empty reason is skipped without a log line.
            if (!reason.empty()) {
                logWarning("developer pipe: a client was turned away (%s)", reason.c_str());
            }
            continue;
        }
        auto shared = std::make_shared<platform::NamedPipe>(std::move(client));
        m_clients.push_back(shared);
        // The reader shares ownership of the pipe with m_clients, through which stopPipeServer
        // shuts it down.
        m_readers.emplace_back(&DebugVisualizerManager::readClient, this, shared);
    }
}

void DebugVisualizerManager::readClient(std::shared_ptr<platform::NamedPipe> client)
{
    std::string buffer(kMessageCapacity, '\0');
    for (;;) {
        const int64_t received = client->read(buffer.data(), buffer.size());
        // A read of zero or fewer bytes ends this reader.
        if (received <= 0) {
            return;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_stopping) {
            return;
        }
        // A read that fills the buffer counts as cut, so a message of exactly 65536 bytes is
        // logged too.
        if (static_cast<size_t>(received) == buffer.size()) {
            logWarning("developer pipe: a message longer than %zu bytes was cut", buffer.size());
        }
        // Messages are joined by line ends with none before the first: "a" then "b" gives "a\nb".
        if (!m_pending.empty()) {
            m_pending += '\n';
        }
        m_pending.append(buffer.data(), static_cast<size_t>(received));
    }
}
