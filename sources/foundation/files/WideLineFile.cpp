/*
 * Converts between raw bytes and lists of wide lines, and reads or writes such files by game path.
 * Reads of Data paths go through the writable layer and others through the virtual file system.
 * Writes encode the whole list first and hand the bytes to the replacing writer in one call.
 */
#include "foundation/files/WideLineFile.h"

#include "foundation/files/FileWriter.h"
#include "foundation/files/WritableLayer.h"
#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/FileOS.h"

namespace core {

namespace {

constexpr WChar kNewline = 0x000A;

} // namespace

std::vector<WString> decodeWideLines(const uint8_t* bytes, size_t size)
{
    std::vector<WString> lines;
    if (bytes == nullptr) {
        return lines;
    }
    WString line;
    // An odd last byte is half a code unit: the file ends before it.
    const size_t units = size / 2;
    for (size_t i = 0; i < units; ++i) {
        // Low byte first: the bytes 41 00 give the code unit 0x0041.
        const auto unit = static_cast<WChar>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (unit == 0) {
            break;
        }
        if (unit != kNewline) {
            line.push_back(unit);
            continue;
        }
        // Consecutive newlines give no empty line: the units 'A', 0x0A, 0x0A, 'B' decode to the
        // two lines "A" and "B".
        if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string encodeWideLines(const std::vector<WString>& lines)
{
    size_t units = 0;
    for (const WString& line : lines) {
        units += line.size() + 1;
    }
    std::string bytes;
    // Each line needs its units plus one newline, at two bytes each, plus the four-byte end mark.
    // The single line "Hi" takes 3 units, so 10 bytes.
    bytes.reserve(units * 2 + 4);
    auto put = [&bytes](WChar unit) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    };
    for (const WString& line : lines) {
        for (WChar unit : line) {
            put(unit);
        }
        put(kNewline);
    }
    bytes.append(4, '\0');
    return bytes;
}

LineFileRead readWideLineFile(const std::string& path, std::vector<WString>& lines)
{
    lines.clear();
    // What the game wrote under Data is in the writable layer.
    const std::string source = WritableLayer::readSourceFor(path);
    SharedPtr<VFS::File> file
        = WritableLayer::isDataPath(path) ? WritableLayer::open(path) : VFS::openGameFile(path);
    // The source path is used only here, to tell a file that exists but cannot be opened from one
    // that is absent.
    if (!file) {
        // On disk but not to be opened (held, no right to read).
        platform::PathInfo info;
        const bool there = platform::getPathInfo(source, info) && !info.isDirectory;
        if (there) {
            logWarning("\"%s\" is there but cannot be opened", path.c_str());
        }
        return there ? LineFileRead::unreadable : LineFileRead::missing;
    }
    const uint32_t size = file->getSize();
    // An empty file counts as read, with no lines.
    if (size > 0) {
        const uint8_t* bytes = file->getData(0, 0);
        if (bytes == nullptr) {
            return LineFileRead::unreadable;
        }
        lines = decodeWideLines(bytes, size);
    }
    file->releaseData();
    return LineFileRead::read;
}

bool writeWideLineFile(const std::string& path, const std::vector<WString>& lines)
{
    // An empty line in the list is written as a lone newline, which decoding drops again.
    const std::string bytes = encodeWideLines(lines);
    return writeFileReplacing(path, bytes.data(), bytes.size());
}

} // namespace core
