// The tagged container file ("qtf") that models are stored in: an 8-byte
// header, a table of up to 32 tags, then the tag contents. A tag is a
// 32-bit number naming a block of bytes; tag 0xF001 holds the type text
// ("LM" for models, at most 7 characters) and tag 0xF002 a 32-bit version.
//
// File (little-endian): "qtf", one byte the reader ignores (0 when
// written), u32 tag count N, N entries of (u32 id, u32 size, u32 offset
// from the start of the file, u32 reserved), then the contents, which a
// writer places in table order without gaps.
//
// A read container points into the file data the virtual file system
// hands out (no copy) and keeps the file open until close. A container
// opened for writing collects blocks per tag and writes the file on close,
// through a temporary file renamed into place.
//
// Every operation answers 0 or one of the codes below. A file whose table
// points outside the file, or whose type or version tag is missing or
// short, is refused with code 3 and a log line naming the file. Main
// thread only.
#pragma once

#include "foundation/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VFS {
class File;
}

class TaggedContainer {
public:
    static constexpr uint32_t kMaxTags = 32;
    static constexpr uint32_t kTypeTag = 0xF001;
    static constexpr uint32_t kVersionTag = 0xF002;
    static constexpr size_t kMaxTypeLength = 7;
    static constexpr size_t kMaxFileNameLength = 127;
    static constexpr uint32_t kHeaderSize = 8;
    static constexpr uint32_t kEntrySize = 16;

    enum Result : int32_t {
        Ok = 0,
        NotOpen = 1, // not open, or not in the mode the operation needs
        NoSuchFile = 2,
        BadFile = 3, // bad magic, too many tags, a range outside the file, type or version missing
        NoTags = 4, // closing a written container that holds no tag
        NoSuchTag = 6,
        TagExists = 7, // also: reserved ids, and no room left in the table
        WriteFailed = 100,
        FileError = 200, // the file system cannot hand out the file's bytes
    };

    // Closed, no tags, empty name and type.
    TaggedContainer();
    // Closes when open (a container open for writing writes its file).
    ~TaggedContainer();
    TaggedContainer(const TaggedContainer&) = delete;
    TaggedContainer& operator=(const TaggedContainer&) = delete;

    // Opens the file of the virtual file system for reading; a name longer
    // than 127 characters is no file of ours (2).
    [[nodiscard]] int32_t read(const std::string& fileName);
    // The contents of the first tag with that id; they stay valid until close.
    [[nodiscard]] int32_t getTag(uint32_t id, const uint8_t*& data, uint32_t& size) const;
    [[nodiscard]] int32_t getVersion(uint32_t& version) const;

    // Starts a container to write to `fileName` (a disk path); 1 when open
    // already, 3 for a type longer than 7 characters or a name longer than 127.
    [[nodiscard]] int32_t openForWriting(
        const std::string& fileName, const std::string& type, uint32_t version);
    // A new empty tag; 7 for an id in use or reserved, or when the table
    // has no room left beside the two reserved tags.
    [[nodiscard]] int32_t addTag(uint32_t id);
    // Copies `size` bytes to the end of the tag's contents.
    [[nodiscard]] int32_t append(uint32_t size, uint32_t id, const void* data);
    // Writing: adds the type and version tags and writes the file (100 when
    // it cannot be written or would pass 4 GiB); reading: lets the file go.
    int32_t close();
    // Closes without writing anything (a writer that gave up).
    void abandon();

    bool isOpen() const { return m_open; }
    bool isWriting() const { return m_open && m_mode == Mode::Write; }
    const std::string& getFileName() const { return m_fileName; }
    const std::string& getType() const { return m_type; }
    uint32_t getVersionValue() const { return m_version; }
    uint32_t getTagCount() const { return static_cast<uint32_t>(m_tags.size()); }

private:
    enum class Mode { Read, Write };

    struct Tag {
        uint32_t id = 0;
        uint32_t size = 0;
        const uint8_t* data = nullptr; // read mode: into the file data
        uint32_t reserved = 0;
        std::vector<uint8_t> written; // write mode: the appended blocks
    };

    int32_t refuse(const char* reason);
    const Tag* findTag(uint32_t id) const;
    Tag* findTag(uint32_t id);
    int32_t writeFile();

    bool m_open = false;
    Mode m_mode = Mode::Read;
    std::string m_fileName;
    std::string m_type;
    uint32_t m_version = 0;
    std::vector<Tag> m_tags;
    SharedPtr<VFS::File> m_file;
};
