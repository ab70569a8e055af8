/*
 * Wraps a platform file handle for sequential writes, keeping the last error code and the file's
 * size after each open and write. writeFileReplacing writes a whole file under a temporary name
 * and then moves it into place.
 */
#include "foundation/files/FileWriter.h"

#include "foundation/files/WritableLayer.h"

#include <cerrno>

namespace core {

FileWriter::~FileWriter()
{
    close();
}

bool FileWriter::open(const std::string& path)
{
    // An already open writer keeps its current file, even when the new path differs.
    if (isOpen()) {
        return true;
    }
    int error = 0;
    m_file = platform::openFile(
        WritableLayer::writeTargetFor(path), platform::FileOpenMode::createWrite, false, &error);
    if (m_file == platform::invalidFileHandle) {
        m_lastError = error;
        return false;
    }
    m_lastError = 0;
    refreshSize();
    return true;
}

uint32_t FileWriter::write(const void* bytes, uint32_t count)
{
    if (!isOpen()) {
        m_lastError = platform::errorInvalidHandle;
        return 0;
    }
    if (bytes == nullptr && count != 0) {
        m_lastError = EFAULT;
        return 0;
    }
    int error = 0;
    const int64_t written = platform::writeFile(m_file, bytes, count, &error);
    m_lastError = error;
    // The error is stored even on success, so getLastError reflects the latest write.
    refreshSize();
    return written < 0 ? 0 : static_cast<uint32_t>(written);
}

uint32_t FileWriter::write(const std::string& text)
{
    return write(text.data(), static_cast<uint32_t>(text.size()));
}

void FileWriter::close()
{
    // Closing twice does nothing extra, because the handle is reset after the first close.
    if (isOpen()) {
        platform::closeFile(m_file);
        m_file = platform::invalidFileHandle;
    }
}

void FileWriter::refreshSize()
{
    uint64_t size = 0;
    // When the query fails, the earlier size stays. Sizes above 4 GiB are cut to 32 bits.
    if (platform::getFileSize(m_file, size)) {
        m_size = static_cast<uint32_t>(size);
    }
}

bool writeFileReplacing(const std::string& gamePath, const void* bytes, size_t count)
{
    const std::string path = WritableLayer::writeTargetFor(gamePath);
    const std::string temporary = path + ".tmp";
    const platform::FileHandle file
        = platform::openFile(temporary, platform::FileOpenMode::createWrite, false);
    if (file == platform::invalidFileHandle) {
        return false;
    }
    // Zero bytes skip the write, leaving an empty file to rename.
    const bool written = count == 0 || platform::writeFile(file, bytes, count) == static_cast<int64_t>(count);
    platform::closeFile(file);
    if (!written || !platform::renameFile(temporary, path)) {
        platform::removeFile(temporary);
        return false;
    }
    return true;
}

} // namespace core
