/*
 * Loads a whole file into memory as UTF-16 little-endian text and hands it out line by line from a
 * position index. open reads the bytes through the platform file layer and passes them to
 * openBytes, which decodes each byte pair into m_text; readLine then moves m_position through it.
 * warnOnce keeps each reason in m_warned, so repeated damage in one file logs once; open and
 * openBytes both reset that set.
 */
#include "gamegui/texts/WideTextFile.h"

#include "foundation/log/Log.h"
#include "platform/FileOS.h"

#include <algorithm>
#include <vector>

namespace {

// Text tables are a few megabytes at most; anything larger is not one.
constexpr uint64_t kMaxFileBytes = 64ull << 20;

} // namespace

bool WideLineReader::open(const std::string& path)
{
    // Reset first, so a failed open leaves the reader empty and at its end.
    m_text.clear();
    m_position = 0;
    m_name = path;
    m_warned.clear();
    const platform::FileHandle file = platform::openFile(path, platform::FileOpenMode::read, false);
    if (file == platform::invalidFileHandle) {
        return false;
    }
    uint64_t size = 0;
    std::vector<uint8_t> bytes;
    bool ok = platform::getFileSize(file, size);
    // 64 << 20 is 67,108,864 bytes, checked before anything is allocated.
    if (ok && size > kMaxFileBytes) {
        logError("Texts: \"%s\" has %llu bytes, more than a text table can; it is not read", path.c_str(),
            static_cast<unsigned long long>(size));
        ok = false;
    }
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        // A short read counts as a failure; the file is closed on every path after it opened.
        ok = platform::readFile(file, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
    }
    platform::closeFile(file);
    if (!ok) {
        return false;
    }
    openBytes(bytes.data(), bytes.size(), path);
    return true;
}

void WideLineReader::openBytes(const void* bytes, size_t size, const std::string& name)
{
    const auto* data = static_cast<const uint8_t*>(bytes);
    m_name = name;
    m_warned.clear();
    // size / 2 rounds down: 7 bytes give 3 characters.
    m_text.assign(size / 2, u'\0');
    for (size_t i = 0; i < m_text.size(); ++i) {
        // Low byte first: the bytes 0x41, 0x00 give u'A'. A byte-order mark becomes a character of
        // the first line, which callers skip.
        m_text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    m_position = 0;
    if (size % 2 != 0) {
        warnOnce("its byte count is odd; the last byte is dropped");
    }
}

WString WideLineReader::readLine(size_t limit)
{
    // limit 1000 keeps min(999, 10000) = 999; limit 65536 keeps 10000; limit 0 keeps nothing.
    const size_t keep = limit == 0 ? 0 : std::min(limit - 1, kMaxLineHold);
    WString line;
    size_t length = 0;
    while (m_position < m_text.size()) {
        const char16_t c = m_text[m_position++];
        if (c == u'\r') {
            // A CR alone still ends the line, but what follows it is text.
            if (m_position < m_text.size() && m_text[m_position] == u'\n') {
                ++m_position;
            }
            break;
        }
        if (c == u'\n') {
            break;
        }
        // Characters past the limit are still consumed, so the next call starts on the next line.
        if (line.size() < keep) {
            line.push_back(c);
        }
        ++length;
    }
    // Cutting to the caller's limit is the format's rule; a line beyond what
    // any table holds is damage worth a word.
    if (length > kMaxLineHold) {
        warnOnce("a line is longer than " + std::to_string(kMaxLineHold) + " characters; it is cut");
    }
    return line;
}

void WideLineReader::warnOnce(const std::string& reason)
{
    // insert fails for a reason already logged by this reader.
    if (!m_warned.insert(reason).second) {
        return;
    }
    logWarning("Texts: \"%s\": %s", m_name.c_str(), reason.c_str());
}

std::string wideToNarrow(const WString& text)
{
    std::string narrow = platform::wideToAnsi(text);
    // Whatever follows the first zero byte is dropped.
    const size_t zero = narrow.find('\0');
    if (zero != std::string::npos) {
        narrow.resize(zero);
    }
    return narrow;
}
