// A file on disk with views of it mapped into memory.
//
// Every archive and folder file of the virtual file system is read through
// one, and the archive packer writes through one. A MappedFile holds its file
// without sharing: while it is open no other MappedFile (in this process or
// another) can open the same file. Views start at a multiple of the
// allocation granularity (65536) and are handed out as pointers to the byte
// asked for. Failures show in the results and the error flag; nothing is
// logged here, the callers say what failed.
#pragma once

#include "platform/FileOS.h"

#include <cstdint>
#include <map>
#include <string>

class MappedFile {
public:
    enum Mode {
        modeRead = 0, // existing file, read only
        modeReadWrite = 1, // existing file, read and write
        modeCreate = 2, // new or cut file of a given size, read and write
    };

    MappedFile();
    // As the empty construction followed by open.
    MappedFile(const std::string& path, uint32_t size, int mode);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Closes what was open, then opens the file. A size of 0 means the file's
    // size in modes 0 and 1; mode 2 needs a size and grows the file to it.
    // False (with the error flag set and the object closed) on failure,
    // including a file of 0 bytes, which no mapping can cover.
    bool open(uint32_t size, const std::string& path, int mode);

    // The bytes at `offset`, valid for `length` bytes (0: to the end of the
    // mapping). Null without a mapping, for a range outside the mapping, or
    // when the system refuses. Each call makes a new view.
    uint8_t* mapView(uint32_t offset, uint32_t length);
    // Unmaps a pointer mapView returned; any other pointer is ignored.
    void unmapView(const void* view);

    // Unmaps every view and maps the file anew with the size (0: the file's
    // current size), growing the file when it is larger. On failure the file
    // is closed and the error flag set.
    bool resize(uint32_t size);

    // Unmaps every view and closes the file; the size becomes 0.
    void close();

    bool isOpen() const { return m_file != platform::invalidFileHandle; }
    // The size the mapping covers.
    uint32_t getSize() const { return m_size; }
    // Set when the last open or resize failed.
    bool hasError() const { return m_error; }
    // Set when the last open failed only because another opener holds the file.
    bool wasHeldElsewhere() const { return m_heldElsewhere; }
    size_t getViewCount() const { return m_views.size(); }

    // The process-wide alignment of views.
    static uint32_t getGranularity() { return s_granularity; }

private:
    struct View {
        void* base;
        size_t length;
    };

    bool createMapping();
    void unmapAll();

    platform::FileHandle m_file = platform::invalidFileHandle;
    uint32_t m_size = 0;
    // Stands for the mapping object: set while views can be made.
    bool m_mapping = false;
    std::map<const void*, View> m_views;
    bool m_error = false;
    bool m_heldElsewhere = false;
    bool m_writable = false;

    static uint32_t s_granularity;
};
