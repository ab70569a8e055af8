// Named pipes ("\\.\pipe\mypipe") as Unix-domain sockets of type
// SOCK_SEQPACKET, so every write arrives as one message.
//
// The sockets live in a folder of the player's own: $XDG_RUNTIME_DIR/kelmo
// or /tmp/kelmo-<uid>, made with owner-only permissions and refused when it
// is anything else (another owner, wider permissions, a symbolic link). Both
// ends check the peer's user id (SO_PEERCRED): a connection is used only when
// the other side runs under the game's own user, so no other account can
// read the log or send script text to the developer console.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The socket path for a pipe name: the text after the last '\' or '/' with
// every byte outside [A-Za-z0-9._-] replaced by '_', inside the runtime
// folder (made first when `createFolder` is set). Empty when the folder is
// missing, unsafe or cannot be made, or the path would be too long for a
// socket address; `reason` then says why.
std::string namedPipeSocketPath(
    const std::string& pipeName, bool createFolder, std::string* reason = nullptr);

// One connected end. Moves, does not copy; closes on destruction.
class NamedPipe {
public:
    NamedPipe() = default;
    explicit NamedPipe(int socket)
        : m_socket(socket)
    {
    }
    ~NamedPipe() { close(); }
    NamedPipe(NamedPipe&& other) noexcept;
    NamedPipe& operator=(NamedPipe&& other) noexcept;
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    // Connects to a server of the pipe, waiting at most `timeoutMs` for it
    // to take the connection. An invalid end when no server listens, it
    // takes none in time (one that never accepts cannot hold us up), or it
    // runs under another user (`reason` says which).
    static NamedPipe connect(const std::string& pipeName, std::string* reason = nullptr, int timeoutMs = 250);

    bool isValid() const { return m_socket >= 0; }

    // Sends one message; false when it could not be sent whole (never raises
    // SIGPIPE). With `wait` a reader that has fallen behind is given up to
    // 2 s to make room; without, the message is lost at once.
    bool write(const void* bytes, size_t count, bool wait = true);
    // Waits for one message and copies at most `capacity` bytes of it.
    // Bytes received; 0 when the other end closed; -1 on failure.
    int64_t read(void* buffer, size_t capacity);

    void close();
    // Ends both directions without closing: a read waiting in another
    // thread returns 0. The end is still closed by close or destruction.
    void shutdown();

private:
    int m_socket = -1;
};

// The listening end, for the developer console.
class NamedPipeServer {
public:
    NamedPipeServer() = default;
    ~NamedPipeServer() { close(); }
    NamedPipeServer(const NamedPipeServer&) = delete;
    NamedPipeServer& operator=(const NamedPipeServer&) = delete;

    // Listens under the pipe's socket path, replacing a stale socket there.
    bool create(const std::string& pipeName, std::string* reason = nullptr);
    bool isValid() const { return m_socket >= 0; }

    // Waits for the next client. Clients of another user are turned away
    // (closed) and the result is then an invalid end with `reason` set.
    NamedPipe accept(std::string* reason = nullptr);

    // Stops listening, wakes a waiting accept and removes the socket file,
    // unless a newer server has put its own socket at the path since.
    void close();

private:
    std::atomic<int> m_socket { -1 };
    std::string m_path;
    // The socket file this server made (device and inode).
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
};

} // namespace platform
