/*
 * Feeds a clip file on disk to the decoder in order. Once a read comes back short, it stops
 * reading: later reads return 0 and eof reports true, as they also do for a file that did not
 * open.
 */
#include "app/video/FileDataStream.h"

#include "foundation/log/Log.h"

#include <cstring>

FileDataStream::FileDataStream(const std::string& path)
{
    int error = 0;
    m_file = platform::openFile(path, platform::FileOpenMode::read, false, &error);
    if (m_file == platform::invalidFileHandle) {
        logWarning("Video: cannot open \"%s\": %s", path.c_str(), std::strerror(error));
    }
}

FileDataStream::~FileDataStream()
{
    if (m_file != platform::invalidFileHandle) {
        platform::closeFile(m_file);
    }
}

size_t FileDataStream::read(void* buffer, size_t size)
{
    if (m_file == platform::invalidFileHandle || m_atEnd) {
        return 0;
    }
    int64_t count = platform::readFile(m_file, buffer, size);
    // Any short read, including zero bytes or an error, marks the end, and no further read is
    // tried.
    if (count < static_cast<int64_t>(size)) {
        m_atEnd = true;
    }
    // A negative count from readFile is reported as zero bytes read.
    return count > 0 ? static_cast<size_t>(count) : 0;
}

bool FileDataStream::eof()
{
    return m_file == platform::invalidFileHandle || m_atEnd;
}
