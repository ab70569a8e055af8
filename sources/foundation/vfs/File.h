// Files and sources of the virtual file system.
//
// A VFS::File is a shared handle to one file of a mounted source: it knows
// its path and size and hands out its bytes by offset and length. Bytes of
// folder files and raw archive entries point straight into a mapped view of
// the disk file; compressed entries are inflated once per handle. A pointer
// from getData stays valid until the next getData with other arguments,
// releaseData, or the handle's end. None of this is thread safe.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/files/MappedFile.h"

#include <cstdint>
#include <map>
#include <string>

namespace VFS {

class File {
public:
    // `path` as the source reports it; the name is cut from it.
    explicit File(const std::string& path);
    virtual ~File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Size in bytes.
    virtual uint32_t getSize() = 0;
    // The bytes from `offset`, `length` of them (0: to the end); null when
    // the range lies outside the file, the file is empty, or the bytes cannot
    // be read (the reason is logged).
    virtual const uint8_t* getData(uint32_t offset, uint32_t length) = 0;
    // Drops the current view or buffer (and, for folder files, the disk file).
    virtual void releaseData() = 0;

    const std::string& getPath() const { return path; }
    // Name and extension without the folder ("x.txt" of "a\x.txt").
    const std::string& getName() const { return name; }
    File* getNextSameName() const { return nextSameName; }

    // The range rule of every kind: true, with a length of 0 turned into
    // the rest of the file, when [offset, offset + length) lies inside a
    // file of `size` bytes (the whole file included).
    static bool resolveRange(uint32_t size, uint32_t offset, uint32_t& length);

private:
    friend class VFSManager;

    std::string path;
    std::string name;
    File* nextSameName = nullptr;
};

extern const SharedPtr<File> nullFile;

// Opens a disk file of a mounted source for reading. Mapped files are never
// shared, so another reader (the game in another process, a tool) may hold
// one for the moment it takes to read it: wait up to kHeldFileWaitMs for it
// to be let go before failing.
constexpr int kHeldFileWaitMs = 2000;
bool openSourceFile(MappedFile& file, const std::string& path);

class FileEnumerator {
public:
    virtual ~FileEnumerator() = default;
    virtual void addFile(const SharedPtr<File>& file) = 0;
};

class Archive {
public:
    virtual ~Archive() = default;
    // True when this kind serves the path and it is open now.
    virtual bool open(const std::string& path) = 0;
    // Reports every file of the source.
    virtual void enumerate(FileEnumerator& enumerator) = 0;
    // A handle to one file outside the indexes; null in the base.
    virtual SharedPtr<File> openFile(const std::string& path);
};

extern const SharedPtr<Archive> nullArchive;

// Told about the progress of packing: an event name and a pointer whose
// meaning depends on it (see ArchiveSMA2's packer).
class PackProgressListener {
public:
    virtual ~PackProgressListener() = default;
    virtual void onPackEvent(const std::string& event, const void* data) = 0;
};

// Files to pack, by entry name in byte order.
using PackFileMap = std::map<std::string, SharedPtr<File>>;

// One process-wide object per archive kind.
class ArchiveInterface {
public:
    virtual ~ArchiveInterface() = default;
    virtual const std::string& getTypeName() const = 0;
    // A new, unopened archive of the kind.
    virtual Archive* create() const = 0;
    // Opens a temporary archive of the kind on the path and says whether that worked.
    bool canOpen(const std::string& path) const;
    // Writes an archive of the kind holding the files. False (logged) when
    // it could not be written whole; a failed pack leaves no archive file.
    virtual bool pack(
        const std::string& path, const PackFileMap& files, PackProgressListener* listener) const = 0;
};

} // namespace VFS
