// SMA archives: packed content the file system mounts like folders.
//
// Version 1 ("sma1") stores every file raw:
//   "SMA", u16 version 1, u32 entry count, then per entry u16 name length n,
//   n name bytes, u32 size, u32 data offset; then the data.
// Version 2 ("sma2") stores each file raw or as a zlib stream:
//   "SMA", u16 version 2, u32 entry count, u32 directory size, then per entry
//   the name length as a CompactULong, the name, u32 size, u32 stored size
//   (0: raw, else the length of the zlib stream), u32 data offset.
// Integers are little-endian and unaligned; offsets count from the start of
// the archive file. Entry names are the files' paths ("Data\Shader\x.qfx").
//
// An archive is mapped whole, once, when it opens: raw entries are handed out
// as pointers into that view, so reading one costs no system call (mapping
// and unmapping a view per read costs far more than the copy it saves).
//
// The readers trust nothing in the file: a header, count or directory that
// does not fit the file refuses the archive, an entry whose data lies
// outside the file is left out, and a zlib entry that does not inflate to
// its stated size reads as null; each with a log line naming the archive.
#pragma once

#include "foundation/data/Storeable.h"
#include "foundation/files/MappedFile.h"
#include "foundation/vfs/File.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VFS {

// The mapped archive file, shared by the archive and its files so that a
// file handle outliving its archive still reads valid memory.
struct ArchiveFile {
    MappedFile mappedFile;
    std::string path;
    // The whole file, mapped read-only.
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

// Size of the version 1 directory the reader maps at most.
constexpr uint32_t sma1DirectoryLimit = 50000000;

class FileSMA1 : public File {
public:
    FileSMA1(
        const std::string& name, uint32_t size, uint32_t dataOffset, const SharedPtr<ArchiveFile>& archive);
    ~FileSMA1() override;

    uint32_t getSize() override { return size; }
    const uint8_t* getData(uint32_t offset, uint32_t length) override;
    void releaseData() override;

private:
    const uint8_t* view = nullptr;
    uint32_t viewOffset = 0;
    uint32_t viewLength = 0;
    uint32_t dataOffset = 0;
    uint32_t size = 0;
    SharedPtr<ArchiveFile> archive;
};

class FileSMA2 : public File {
public:
    FileSMA2(const std::string& name, uint32_t size, uint32_t storedSize, uint32_t dataOffset,
        const SharedPtr<ArchiveFile>& archive);
    ~FileSMA2() override;

    uint32_t getSize() override { return size; }
    // Raw entries map the range asked for; zlib entries inflate the whole
    // file on first use and keep it until releaseData.
    const uint8_t* getData(uint32_t offset, uint32_t length) override;
    void releaseData() override;

    bool isCompressed() const { return storedSize != 0; }

private:
    const uint8_t* inflated();

    const uint8_t* view = nullptr; // raw view, or the inflated buffer
    uint32_t viewOffset = 0;
    uint32_t viewLength = 0;
    uint32_t dataOffset = 0;
    uint32_t storedSize = 0;
    uint32_t size = 0;
    SharedPtr<ArchiveFile> archive;
    bool inflateFailed = false;
};

class ArchiveSMA1 : public Archive {
public:
    class DirectoryEntry : public QCC::Storeable {
    public:
        std::string name;
        uint32_t size = 0;
        uint32_t offset = 0;

        uint8_t* store(uint8_t* destination) const override;
        const uint8_t* restore(const uint8_t* source) override;
        uint32_t getSize() const override { return static_cast<uint32_t>(name.size()) + 10; }
        // Never reads at or past `end`; null when the entry does not fit.
        const uint8_t* restore(const uint8_t* source, const uint8_t* end);
    };

    // True for a version 1 archive whose directory fits the file.
    bool open(const std::string& path) override;
    void enumerate(FileEnumerator& enumerator) override;

    const std::vector<DirectoryEntry>& getEntries() const { return entries; }

    static const ArchiveInterface& getInterface();

private:
    SharedPtr<ArchiveFile> archiveFile;
    std::vector<DirectoryEntry> entries;
};

class ArchiveSMA2 : public Archive {
public:
    class DirectoryEntry : public QCC::Storeable {
    public:
        std::string name;
        uint32_t size = 0;
        uint32_t storedSize = 0;
        uint32_t offset = 0;

        uint8_t* store(uint8_t* destination) const override;
        const uint8_t* restore(const uint8_t* source) override;
        uint32_t getSize() const override;
        const uint8_t* restore(const uint8_t* source, const uint8_t* end);
    };

    // True for a version 2 archive whose directory fits the file.
    bool open(const std::string& path) override;
    void enumerate(FileEnumerator& enumerator) override;

    const std::vector<DirectoryEntry>& getEntries() const { return entries; }

    // The progress events of packing, in order, with what their pointer
    // points to: "DIR_STARTED" (null), "DIR" (const std::string name) per
    // entry, "DIR_FINISHED" (const uint32_t directory size), "DATA_STARTED"
    // (null), then per entry "DATA_NAME" (name), "DATA_SIZE" (const uint32_t
    // size), "DATA_CSIZE" (const uint32_t stored size), "DATA_FINISHED"
    // (name); last "DATA_FINISHED" (null).
    static const ArchiveInterface& getInterface();

private:
    SharedPtr<ArchiveFile> archiveFile;
    std::vector<DirectoryEntry> entries;
};

} // namespace VFS
