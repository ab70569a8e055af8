// A plain sequential file writer, as the state dumps use it.
//
// The writer keeps the system's error code of its last operation for the
// owner to inspect (0 after a successful write; 6, the original platform's
// invalid-handle code, for a write before a successful open).
#pragma once

#include "platform/FileOS.h"

#include <cstdint>
#include <string>

namespace core {

class FileWriter {
public:
    FileWriter() = default;
    virtual ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Creates the file, cutting an existing one; true when the writer is
    // open afterwards (an open writer stays as it is). A path under Data is
    // created in the writable layer (WritableLayer.h).
    bool open(const std::string& path);
    // Bytes written; 0 when not open or on failure (see getLastError).
    uint32_t write(const void* bytes, uint32_t count);
    // Writes the text without its terminator.
    uint32_t write(const std::string& text);
    void close();

    bool isOpen() const { return m_file != platform::invalidFileHandle; }
    // The file's size after the last operation.
    uint32_t getSize() const { return m_size; }
    int getLastError() const { return m_lastError; }

private:
    void refreshSize();

    platform::FileHandle m_file = platform::invalidFileHandle;
    uint32_t m_size = 0;
    int m_lastError = 0;
};

// Writes the bytes to "<path>.tmp" and renames that over the path in one
// step, so a failed write leaves the older file as it was. False on failure
// (the temporary file is removed); the caller logs. Like FileWriter::open,
// it writes a path under Data into the writable layer.
bool writeFileReplacing(const std::string& path, const void* bytes, size_t count);

} // namespace core
