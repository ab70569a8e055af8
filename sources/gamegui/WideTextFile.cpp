/*
 * Loads a UTF-16 little-endian text file whole into a wide string and hands it out line by line
 * through a position cursor. open reads the file through the platform layer and passes its bytes
 * to openBytes, which rebuilds the characters and rewinds the cursor. readLine then moves the
 * cursor forward one line per call.
 */
#include "gamegui/WideTextFile.h"

#include "platform/FileOS.h"

#include <vector>

namespace {

// Text tables are a few megabytes at most; anything larger is not one.
constexpr uint64_t kMaxFileBytes = 64ull << 20;

} // namespace

bool WideLineReader::open(const std::string& gamePath)
{
    // Cleared before the file is opened, so a failed open leaves an empty reader that already
    // reports its end.
    m_text.clear();
    m_position = 0;
    const platform::FileHandle file = platform::openFile(gamePath, platform::FileOpenMode::read, false);
    if (file == platform::invalidFileHandle) {
        return false;
    }
    uint64_t size = 0;
    std::vector<uint8_t> bytes;
    // A file above the size cap fails without being read.
    bool ok = platform::getFileSize(file, size) && size <= kMaxFileBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        // A short read counts as failure, just like an unopened file.
        ok = platform::readFile(file, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
    }
    platform::closeFile(file);
    if (!ok) {
        return false;
    }
    openBytes(bytes.data(), bytes.size());
    return true;
}

void WideLineReader::openBytes(const void* bytes, size_t size)
{
    const auto* data = static_cast<const uint8_t*>(bytes);
    m_text.assign(size / 2, u'\0');
    for (size_t i = 0; i < m_text.size(); ++i) {
        // The low byte comes first, as little-endian order requires.
        m_text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    m_position = 0;
}

WString WideLineReader::readLine(size_t limit)
{
    WString line;
    while (m_position < m_text.size()) {
        const char16_t c = m_text[m_position++];
        if (c == u'\r') {
            ++m_position;
            break;
        }
        if (c == u'\n') {
            break;
        }
        // A limit of 0 or 1 keeps nothing, yet the whole line is still consumed and the cursor
        // moves past it.
        if (line.size() + 1 < limit) {
            line.push_back(c);
        }
    }
    return line;
}
