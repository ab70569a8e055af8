// Files, folders and memory mapping of the operating system.
//
// Paths are game paths (Windows-style, code page 1251) and go through
// resolvePath. Failures return an invalid handle, false or -1 and give the
// system's error code (errno here) through `error` when it is asked for; the
// layer writes no messages, its callers do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using FileHandle = int;
constexpr FileHandle invalidFileHandle = -1;

// The original platform's code for an invalid handle.
constexpr int errorInvalidHandle = 6;

enum class FileOpenMode {
    read, // existing file, read access
    readWrite, // existing file, read and write access
    create, // read and write; an existing file is cut to 0 bytes, a missing one made
    createWrite, // write only; cut or made as with create
};

// Opens a file. With `exclusive` the file is locked against every other
// exclusive opener (inside or outside the process) while the handle lives,
// and an existing lock makes the open fail; a file being cut is locked first,
// so a file held by someone else is never touched. Only regular files open.
// `error` gets the system's error number: EBUSY when another process holds
// the lock, EDEADLK when this one does.
FileHandle openFile(std::string_view gamePath, FileOpenMode mode, bool exclusive, int* error = nullptr);
void closeFile(FileHandle file);

bool getFileSize(FileHandle file, uint64_t& size, int* error = nullptr);
// Grows or cuts the file to `size` bytes.
bool setFileSize(FileHandle file, uint64_t size, int* error = nullptr);

// Bytes read or written (a short count only at the end of the file or on
// failure); -1 on failure before anything moved.
int64_t readFile(FileHandle file, void* buffer, size_t count, int* error = nullptr);
int64_t writeFile(FileHandle file, const void* bytes, size_t count, int* error = nullptr);

// Maps `length` bytes at `offset` (a multiple of allocationGranularity) of
// the file; null when refused. The caller keeps views inside the file:
// touching a page past its end faults.
void* mapFileRange(FileHandle file, uint64_t offset, size_t length, bool writable);
void unmapFileRange(void* address, size_t length);

// The alignment views start at: 65536 as on the original platform (a
// multiple of the page size here).
uint32_t allocationGranularity();

struct PathInfo {
    bool isDirectory = false;
    bool isRegular = false;
    uint64_t size = 0;
    // Identity of the file or folder on disk (device and inode).
    uint64_t device = 0;
    uint64_t inode = 0;
    // Last write, in seconds since 1970 (UTC).
    int64_t lastWriteTime = 0;
};

// Follows symbolic links; false when the path does not exist.
bool getPathInfo(std::string_view gamePath, PathInfo& info);
bool pathExists(std::string_view gamePath);
// An existing folder the process may enter and list.
bool isAccessibleDirectory(std::string_view gamePath);

struct DirectoryEntry {
    std::string name; // code page 1251
    bool isDirectory = false;
    bool isRegular = false;
    uint64_t size = 0;
};

// Every entry of the folder but "." and ".." in the order the system lists
// them; entries whose links lead nowhere are left out. False when the folder
// cannot be read.
bool listDirectory(std::string_view gamePath, std::vector<DirectoryEntry>& entries);

// Makes the folder (parents must exist); true when it exists afterwards.
bool createDirectory(std::string_view gamePath);
// False when the file did not exist or could not be removed.
bool removeFile(std::string_view gamePath);
// Copies a file, replacing the destination; false (nothing touched) when
// both name the same file.
bool copyFile(std::string_view fromGamePath, std::string_view toGamePath);
// Renames a file over an existing one in one step.
bool renameFile(std::string_view fromGamePath, std::string_view toGamePath);

} // namespace platform
