/*
 * Maps named pipes onto Unix-domain SEQPACKET sockets in a private per-user folder.
 * namedPipeSocketPath turns a pipe name into a socket path; the server's create makes the folder,
 * while a client's connect only checks it. Both ends check the folder's owner and mode and the
 * peer's user id before a connection is used. The server remembers the device and inode of the
 * socket file it bound, so close removes only its own file.
 */
#include "platform/NamedPipe.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// Every reason pointer is optional; null means the caller does not want the text.
void setReason(std::string* reason, const std::string& text)
{
    if (reason != nullptr) {
        *reason = text;
    }
}

// Reads errno when called, so it must run before anything else can change errno.
std::string errnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The folder must be ours alone: a real folder (not a link), our owner, no
// access for group or others.
bool isPrivateFolder(const std::string& path, std::string* reason)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link to a folder fails the S_ISDIR test below.
    if (lstat(path.c_str(), &st) != 0) {
        setReason(reason, errnoText(("runtime folder " + path).c_str()));
        return false;
    }
    // 077 masks the group and other permission bits; any one of them set refuses the folder.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        setReason(reason, "runtime folder " + path + " is not a private folder of this user");
        return false;
    }
    return true;
}

// With `create` the folder is made when missing; a client only looks.
std::string runtimeFolder(bool create, std::string* reason)
{
    std::string base;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it is absolute and private itself; otherwise a folder
    // under /tmp named after the effective uid is used.
    if (xdg != nullptr && xdg[0] == '/' && isPrivateFolder(xdg, nullptr)) {
        base = std::string(xdg) + "/kelmo";
    } else {
        base = "/tmp/kelmo-" + std::to_string(geteuid());
    }
    // An existing folder is accepted here and then checked like any other, so one made at the path
    // by another user is refused below.
    if (create && mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
        setReason(reason, errnoText(("runtime folder " + base).c_str()));
        return std::string();
    }
    // Checked for clients too, which never create the folder.
    if (!isPrivateFolder(base, reason)) {
        return std::string();
    }
    return base;
}

bool peerIsOurUser(int socket, std::string* reason)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    // SO_PEERCRED gives the credentials of the process at the other end of the socket.
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        setReason(reason, errnoText("peer credentials"));
        return false;
    }
    if (credentials.uid != geteuid()) {
        setReason(reason, "peer runs under user " + std::to_string(credentials.uid));
        return false;
    }
    return true;
}

bool fillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating zero, hence >=. An empty path also fails,
    // which is how callers pass on an empty result from namedPipeSocketPath.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects the non-blocking socket, waiting at most `timeoutMs`. A local
// server whose queue of connections is full answers "try again" at once:
// that is tried again until the time is up. False with errno set.
bool connectWithin(int fd, const sockaddr_un& address, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // On a non-blocking socket the connect finishes in the background; POLLOUT reports its end
        // and SO_ERROR holds its outcome.
        if (errno == EINPROGRESS) {
            pollfd waiting { fd, POLLOUT, 0 };
            int error = 0;
            socklen_t length = sizeof error;
            // The remaining time is clamped at zero, so a deadline that has passed polls once
            // without waiting.
            if (poll(&waiting, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) != 1
                || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                // A poll timeout leaves error at 0, so ETIMEDOUT is reported instead.
                errno = error != 0 ? error : ETIMEDOUT;
                return false;
            }
            return true;
        }
        // EAGAIN is what a full listen queue returns on a local socket; an interrupted call is
        // retried the same way.
        if ((errno != EAGAIN && errno != EINTR) || left.count() <= 0) {
            return false;
        }
        // Sleeps at most 10 ms between tries, and less when the deadline is closer.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left.count(), 10)));
    }
}

} // namespace

std::string namedPipeSocketPath(const std::string& pipeName, bool createFolder, std::string* reason)
{
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept. For example "\\.\pipe\my pipe" becomes "my_pipe".
    std::string name = pipeName.substr(pipeName.find_last_of("\\/") + 1);
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '.' || c == '_' || c == '-';
        if (!plain) {
            c = '_';
        }
    }
    // "." and ".." would name the folder or its parent instead of a socket file.
    if (name.empty() || name == "." || name == "..") {
        setReason(reason, "pipe name '" + pipeName + "' names no pipe");
        return std::string();
    }
    const std::string folder = runtimeFolder(createFolder, reason);
    if (folder.empty()) {
        return std::string();
    }
    const std::string path = folder + "/" + name;
    sockaddr_un address;
    // Name and folder are both non-empty here, so only the length check can fail.
    if (!fillAddress(path, address)) {
        setReason(reason, "socket path " + path + " is too long");
        return std::string();
    }
    return path;
}

NamedPipe::NamedPipe(NamedPipe&& other) noexcept
    : m_socket(std::exchange(other.m_socket, -1))
{
}

NamedPipe& NamedPipe::operator=(NamedPipe&& other) noexcept
{
    // A move onto itself does nothing; otherwise our own socket is closed before we take the
    // other's.
    if (this != &other) {
        close();
        m_socket = std::exchange(other.m_socket, -1);
    }
    return *this;
}

NamedPipe NamedPipe::connect(const std::string& pipeName, std::string* reason, int timeoutMs)
{
    // The folder is never created from a client. On failure path is empty, reason is already set,
    // and fillAddress rejects the empty path.
    const std::string path = namedPipeSocketPath(pipeName, false, reason);
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        return NamedPipe();
    }
    // Non-blocking only so that connectWithin can bound the wait; blocking mode is restored once
    // connected.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        setReason(reason, errnoText("socket"));
        return NamedPipe();
    }
    if (!connectWithin(fd, address, timeoutMs)) {
        setReason(reason, errnoText(("connect " + path).c_str()));
        ::close(fd);
        return NamedPipe();
    }
    const int flags = fcntl(fd, F_GETFL);
    // The peer's user is checked only after the connection exists, and a mismatch closes it.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !peerIsOurUser(fd, reason)) {
        ::close(fd);
        return NamedPipe();
    }
    // A console that stops reading must not stall the game for long.
    timeval timeout { 2, 0 };
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return NamedPipe(fd);
}

bool NamedPipe::write(const void* bytes, size_t count, bool wait)
{
    if (m_socket < 0) {
        return false;
    }
    for (;;) {
        // MSG_NOSIGNAL turns a vanished reader into an EPIPE failure instead of a signal;
        // MSG_DONTWAIT makes a full queue fail at once.
        const ssize_t n = send(m_socket, bytes, count, MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Anything short of the full count is a failure.
        return n >= 0 && static_cast<size_t>(n) == count;
    }
}

int64_t NamedPipe::read(void* buffer, size_t capacity)
{
    if (m_socket < 0) {
        return -1;
    }
    for (;;) {
        // On a SEQPACKET socket one recv takes one message; any bytes beyond capacity are
        // discarded.
        const ssize_t n = recv(m_socket, buffer, capacity, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Interrupted reads are retried; 0 passes through as the peer's orderly close.
        return n;
    }
}

void NamedPipe::shutdown()
{
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_RDWR);
    }
}

void NamedPipe::close()
{
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

bool NamedPipeServer::create(const std::string& pipeName, std::string* reason)
{
    // A socket this server already had is closed first, and its file is removed.
    close();
    const std::string path = namedPipeSocketPath(pipeName, true, reason);
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setReason(reason, errnoText("socket"));
        return false;
    }
    // A socket left by a server that died would refuse the bind; the folder is ours alone.
    struct stat st;
    // Only a socket is unlinked; a regular file or a link at the path stays and makes bind fail.
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        unlink(path.c_str());
    }
    // The folder is ours alone already; the socket itself is made owner-only too.
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && chmod(path.c_str(), 0600) == 0 && lstat(path.c_str(), &st) == 0;
    // Up to 4 connections may wait; beyond that, clients get EAGAIN and retry inside
    // connectWithin.
    if (!bound || listen(fd, 4) != 0) {
        setReason(reason, errnoText(("listen " + path).c_str()));
        ::close(fd);
        return false;
    }
    m_socket = fd;
    m_path = path;
    // Device and inode come from the lstat after bind and identify this server's own file for
    // close.
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
}

NamedPipe NamedPipeServer::accept(std::string* reason)
{
    // m_socket is read once, because close on another thread may swap it to -1 meanwhile.
    const int listening = m_socket;
    if (listening < 0) {
        setReason(reason, "no pipe server");
        return NamedPipe();
    }
    int fd;
    do {
        // SOCK_CLOEXEC keeps the connection from being inherited by programs started later.
        fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        setReason(reason, errnoText("accept"));
        return NamedPipe();
    }
    if (!peerIsOurUser(fd, reason)) {
        ::close(fd);
        return NamedPipe();
    }
    return NamedPipe(fd);
}

void NamedPipeServer::close()
{
    // The exchange makes close idempotent, and only one of several racing callers does the
    // teardown.
    const int fd = m_socket.exchange(-1);
    if (fd >= 0) {
        // Wakes an accept waiting on another thread.
        shutdown(fd, SHUT_RDWR);
        ::close(fd);
        // A newer server may have replaced our socket at the path: that one stays.
        struct stat st;
        // A newer server's socket has the same path but a different device or inode, so it is left
        // alone.
        if (lstat(m_path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == m_device
            && st.st_ino == m_inode) {
            unlink(m_path.c_str());
        }
        m_path.clear();
    }
}

} // namespace platform
