/*
 * Wraps the system's file calls for game paths: each function resolves the path with resolvePath,
 * calls POSIX, and reports failure through the optional error pointer via setError. openFile does
 * the most work: it opens without blocking, admits only regular files, restores blocking mode,
 * optionally takes an exclusive flock recorded in a process-wide table, and only then cuts the
 * file for the create modes. closeFile removes the table entry before closing, so the table holds
 * exactly the handles this process has locked and not yet closed. readFile and writeFile loop
 * until the whole count has moved, and copyFile is built on openFile, readFile and writeFile.
 */
#include "platform/FileOS.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// The files this process holds locked, by handle, so that a second opener
// inside the process is told apart from one outside it (a lock on the same
// file refuses both alike).
struct HeldFiles {
    // Guards byHandle, since files may be opened and closed from several threads.
    std::mutex mutex;
    // Handle to the device and inode of the file it locked, so a new opener is matched by file
    // identity rather than by name.
    std::map<int, std::pair<dev_t, ino_t>> byHandle;
};

HeldFiles& heldFiles()
{
    // Function-local static, built on first use and shared by every caller.
    static HeldFiles held;
    return held;
}

// Locks the file for the handle: 0, EDEADLK when this process holds it
// already, EBUSY when another process does, or the system's error.
int lockFile(int fd, const struct stat& st)
{
    HeldFiles& held = heldFiles();
    std::lock_guard<std::mutex> lock(held.mutex);
    // A flock taken through a second descriptor in the same process is refused just like one taken
    // by another process, so the table is checked first to report EDEADLK instead of EBUSY.
    for (const auto& [handle, file] : held.byHandle) {
        if (file.first == st.st_dev && file.second == st.st_ino) {
            return EDEADLK;
        }
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK rather than wait; that case
        // becomes EBUSY and any other errno passes through unchanged.
        return errno == EWOULDBLOCK ? EBUSY : errno;
    }
    // Recorded only after the lock is really held; forgetLock removes the entry when the handle
    // closes.
    held.byHandle[fd] = { st.st_dev, st.st_ino };
    return 0;
}

void forgetLock(int fd)
{
    HeldFiles& held = heldFiles();
    std::lock_guard<std::mutex> lock(held.mutex);
    held.byHandle.erase(fd);
}

// Every failure path and the success path write through here, so a null error pointer is allowed
// everywhere.
void setError(int* error, int value)
{
    if (error != nullptr) {
        *error = value;
    }
}

int openFlags(FileOpenMode mode)
{
    switch (mode) {
    case FileOpenMode::read:
        return O_RDONLY;
    case FileOpenMode::readWrite:
        return O_RDWR;
    case FileOpenMode::create:
        return O_RDWR | O_CREAT;
    case FileOpenMode::createWrite:
        return O_WRONLY | O_CREAT;
    }
    // Reached only for a value outside the enum, which then opens read-only.
    return O_RDONLY;
}

// Only these two modes truncate; openFile cuts after locking, not through O_TRUNC at open.
bool cuts(FileOpenMode mode)
{
    return mode == FileOpenMode::create || mode == FileOpenMode::createWrite;
}

} // namespace

FileHandle openFile(std::string_view gamePath, FileOpenMode mode, bool exclusive, int* error)
{
    const std::string path = resolvePath(gamePath);
    // O_NONBLOCK keeps a stray fifo from hanging the open; only regular files pass below.
    const int fd = ::open(path.c_str(), openFlags(mode) | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        setError(error, errno);
        return invalidFileHandle;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        setError(error, errno);
        ::close(fd);
        return invalidFileHandle;
    }
    // A directory reports EISDIR and any other non-regular kind (fifo, device, socket) reports
    // EINVAL.
    if (!S_ISREG(st.st_mode)) {
        setError(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        ::close(fd);
        return invalidFileHandle;
    }
    // O_NONBLOCK was needed only for the open itself; clearing it gives later reads and writes
    // normal blocking behaviour.
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (exclusive) {
        if (const int locked = lockFile(fd, st); locked != 0) {
            setError(error, locked);
            ::close(fd);
            return invalidFileHandle;
        }
    }
    // The truncate comes after the lock, so a file locked by someone else fails at lockFile and is
    // never cut. On failure closeFile is used rather than ::close, so the lock entry just recorded
    // is dropped as well.
    if (cuts(mode) && ftruncate(fd, 0) != 0) {
        setError(error, errno);
        closeFile(fd);
        return invalidFileHandle;
    }
    // On success the error is cleared to 0, so callers can read it without checking the return
    // value first.
    setError(error, 0);
    return fd;
}

void closeFile(FileHandle file)
{
    if (file != invalidFileHandle) {
        // Forgotten before the close, so a reused handle number is never
        // taken for this file.
        forgetLock(file);
        ::close(file);
    }
}

bool getFileSize(FileHandle file, uint64_t& size, int* error)
{
    struct stat st;
    if (fstat(file, &st) != 0) {
        setError(error, errno);
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool setFileSize(FileHandle file, uint64_t size, int* error)
{
    if (ftruncate(file, static_cast<off_t>(size)) != 0) {
        setError(error, errno);
        return false;
    }
    return true;
}

// Keeps reading until count bytes arrive or end of file. For example, if 100 bytes are asked for,
// the first read brings 60 and the second fails, the result is 60 and error holds the errno; -1 is
// returned only when nothing was read.
int64_t readFile(FileHandle file, void* buffer, size_t count, int* error)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(file, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            setError(error, errno);
            return done == 0 ? -1 : static_cast<int64_t>(done);
        }
        // End of file ends the loop, so the short count means end of file and error is 0.
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    setError(error, 0);
    return static_cast<int64_t>(done);
}

// Same loop as readFile, retrying EINTR and continuing after partial writes until every byte is
// written.
int64_t writeFile(FileHandle file, const void* bytes, size_t count, int* error)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(file, static_cast<const char*>(bytes) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            setError(error, errno);
            return done == 0 ? -1 : static_cast<int64_t>(done);
        }
        done += static_cast<size_t>(n);
    }
    setError(error, 0);
    return static_cast<int64_t>(done);
}

void* mapFileRange(FileHandle file, uint64_t offset, size_t length, bool writable)
{
    // mmap rejects a zero length, so that case returns null without calling it.
    if (length == 0) {
        return nullptr;
    }
    const int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
    // MAP_SHARED makes writes through a writable view reach the file. The offset must be page
    // aligned for mmap, which any multiple of allocationGranularity is.
    void* address = mmap(nullptr, length, protection, MAP_SHARED, file, static_cast<off_t>(offset));
    return address == MAP_FAILED ? nullptr : address;
}

void unmapFileRange(void* address, size_t length)
{
    if (address != nullptr && length != 0) {
        munmap(address, length);
    }
}

uint32_t allocationGranularity()
{
    // Computed once. It starts at 65536 and doubles until the page size divides it: a 4096 or
    // 16384 byte page keeps 65536, and a 131072 byte page gives 131072. A failed sysconf (page <=
    // 0) leaves 65536.
    static const uint32_t granularity = [] {
        const long page = sysconf(_SC_PAGESIZE);
        uint32_t value = 65536;
        while (page > 0 && value % static_cast<uint32_t>(page) != 0) {
            value *= 2;
        }
        return value;
    }();
    return granularity;
}

bool getPathInfo(std::string_view gamePath, PathInfo& info)
{
    struct stat st;
    // stat rather than lstat, so a symbolic link reports what it points to.
    if (::stat(resolvePath(gamePath).c_str(), &st) != 0) {
        return false;
    }
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isRegular = S_ISREG(st.st_mode);
    info.size = static_cast<uint64_t>(st.st_size);
    info.device = static_cast<uint64_t>(st.st_dev);
    info.inode = static_cast<uint64_t>(st.st_ino);
    info.lastWriteTime = static_cast<int64_t>(st.st_mtime);
    return true;
}

bool pathExists(std::string_view gamePath)
{
    PathInfo info;
    return getPathInfo(gamePath, info);
}

bool isAccessibleDirectory(std::string_view gamePath)
{
    const std::string path = resolvePath(gamePath);
    struct stat st;
    // R_OK and X_OK check that the folder can be both listed and entered.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), R_OK | X_OK) == 0;
}

bool listDirectory(std::string_view gamePath, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    const std::string path = resolvePath(gamePath);
    // An empty resolved path stands for the current folder.
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (dir == nullptr) {
        return false;
    }
    const int dirFd = dirfd(dir);
    // The vector was cleared first, so a folder that cannot be opened returns false with no
    // entries.
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st;
        // fstatat with no flags follows links, so a dangling link fails here and is left out.
        if (fstatat(dirFd, e->d_name, &st, 0) != 0) {
            continue;
        }
        DirectoryEntry entry;
        entry.name = utf8ToAnsi(name);
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.isRegular = S_ISREG(st.st_mode);
        entry.size = static_cast<uint64_t>(st.st_size);
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return true;
}

bool createDirectory(std::string_view gamePath)
{
    const std::string path = resolvePath(gamePath);
    if (mkdir(path.c_str(), 0777) == 0) {
        return true;
    }
    struct stat st;
    // An EEXIST failure counts as success only when the existing path is a folder; an existing
    // file of that name gives false.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool removeFile(std::string_view gamePath)
{
    return ::unlink(resolvePath(gamePath).c_str()) == 0;
}

bool copyFile(std::string_view fromGamePath, std::string_view toGamePath)
{
    // The source is opened without a lock, so it can be copied while another opener holds it.
    const FileHandle from = openFile(fromGamePath, FileOpenMode::read, false);
    if (from == invalidFileHandle) {
        return false;
    }
    // Another spelling of the same file (or a hard link to it) would be cut
    // to nothing before a byte was read: refuse, keeping the file.
    struct stat source;
    PathInfo target;
    // When the target does not exist yet, getPathInfo fails and the copy goes ahead.
    if (fstat(from, &source) == 0 && getPathInfo(toGamePath, target)
        && target.device == static_cast<uint64_t>(source.st_dev)
        && target.inode == static_cast<uint64_t>(source.st_ino)) {
        closeFile(from);
        return false;
    }
    const FileHandle to = openFile(toGamePath, FileOpenMode::createWrite, false);
    if (to == invalidFileHandle) {
        closeFile(from);
        return false;
    }
    bool ok = true;
    // Copies in chunks of 64 KiB; a read error or a short write stops the loop and makes the
    // result false.
    char buffer[65536];
    for (;;) {
        const int64_t n = readFile(from, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        if (writeFile(to, buffer, static_cast<size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    closeFile(from);
    closeFile(to);
    return ok;
}

bool renameFile(std::string_view fromGamePath, std::string_view toGamePath)
{
    // POSIX rename replaces an existing destination atomically within one filesystem.
    return ::rename(resolvePath(fromGamePath).c_str(), resolvePath(toGamePath).c_str()) == 0;
}

} // namespace platform
