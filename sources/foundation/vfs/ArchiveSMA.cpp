/*
 * Reads and writes the two SMA archive formats. Both start with "SMA", a little-endian u16 version
 * and a u32 entry count. Version 1 follows with entries of (u16 name length, name, u32 size, u32
 * offset). Version 2 adds a u32 directory size, and its entries are (compact name length, name,
 * u32 size, u32 stored size, u32 offset), where a stored size of 0 marks raw data. Opening maps
 * the archive once, checks the header and reads the directory with bounds checks. Each kept entry
 * becomes a FileSMA1 or FileSMA2 that shares the ArchiveFile through a SharedPtr. Packing writes
 * to a temporary file that replaces the target only after every step succeeded.
 */
#include "foundation/vfs/ArchiveSMA.h"

#include "foundation/files/ByteOrder.h"
#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/vfs/CompactULong.h"
#include "platform/FileOS.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace VFS {
namespace {

// headerSize1 is 3 magic bytes, 2 version bytes and a 4-byte count; headerSize2 adds the 4-byte
// directory size.
constexpr uint32_t headerSize1 = 9;
constexpr uint32_t headerSize2 = 13;
// The smallest entries: a 2-byte length and two u32; a 1-byte length and three u32.
constexpr uint32_t minEntrySize1 = 10;
constexpr uint32_t minEntrySize2 = 13;

// Deflate packs at most about 1032 to 1; a stated size beyond that is corrupt.
bool plausibleInflation(uint32_t stored, uint32_t size)
{
    // The sum is done in 64 bits. For example, a stream of 100 stored bytes may claim at most 100
    // * 1032 + 64 = 103264 bytes; the 64 lets very small streams through.
    return static_cast<uint64_t>(size) <= static_cast<uint64_t>(stored) * 1032 + 64;
}

// A raw range of an entry: a pointer into the archive's view.
const uint8_t* rawRange(const ArchiveFile& archive, uint32_t dataOffset, uint32_t size, uint32_t offset,
    uint32_t length, const uint8_t*& view, uint32_t& viewOffset, uint32_t& viewLength)
{
    // Nothing is allocated: the view points into the archive's one mapping, so releasing it only
    // means forgetting the pointer.
    uint32_t resolved = length;
    if (!File::resolveRange(size, offset, resolved)) {
        return nullptr;
    }
    view = archive.bytes + dataOffset + offset;
    viewOffset = offset;
    // The requested length is recorded, not the resolved one.
    viewLength = length;
    return view;
}

// Opens the archive file and checks "SMA" and the version. Logs why it
// refuses anything that exists; a missing path fails quietly.
SharedPtr<ArchiveFile> openArchiveFile(const std::string& path, uint16_t version)
{
    platform::PathInfo info;
    // A missing path or a folder returns null without a log line.
    if (!platform::getPathInfo(path, info) || info.isDirectory) {
        return SharedPtr<ArchiveFile>();
    }
    SharedPtr<ArchiveFile> archive(new ArchiveFile());
    archive->path = path;
    if (!openSourceFile(archive->mappedFile, path)) {
        // The stat size only picks the message: an empty file gets its own warning.
        if (info.size == 0) {
            logWarning("VFS: archive '%s' is an empty file", path.c_str());
        } else {
            logWarning(
                "VFS: cannot open the archive '%s' (unreadable, or held by another reader)", path.c_str());
        }
        return SharedPtr<ArchiveFile>();
    }
    archive->size = archive->mappedFile.getSize();
    // Only the magic and the version are needed here; readDirectory checks the rest of the header
    // for each version.
    if (archive->size < 5) {
        logWarning("VFS: archive '%s' is shorter than its 5-byte header", path.c_str());
        return SharedPtr<ArchiveFile>();
    }
    // Every later read of this archive, directory and entry data alike, goes through this one
    // view.
    archive->bytes = archive->mappedFile.mapView(0, 0);
    if (archive->bytes == nullptr) {
        logWarning("VFS: cannot map the archive '%s' (%u bytes)", path.c_str(), archive->size);
        return SharedPtr<ArchiveFile>();
    }
    // The magic is checked before the version, so a foreign file is reported as not SMA rather
    // than as a wrong version.
    const bool magic = std::memcmp(archive->bytes, "SMA", 3) == 0;
    const uint16_t found = readU16LE(archive->bytes + 3);
    if (!magic) {
        logWarning("VFS: '%s' is not an SMA archive", path.c_str());
        return SharedPtr<ArchiveFile>();
    }
    if (found != version) {
        logWarning("VFS: archive '%s' is of version %u, not %u", path.c_str(), found, version);
        return SharedPtr<ArchiveFile>();
    }
    return archive;
}

// The whole archive mapped for packing, or grown entry by entry; cleans up
// the half-written file when packing fails.
class PackTarget {
public:
    explicit PackTarget(const std::string& path)
        : m_path(path)
        , m_temporary(path + ".tmp")
    {
    }

    ~PackTarget()
    {
        // Unless finish succeeded, the temporary file is closed and removed, so each early return
        // in pack cleans up on its own. A file already at m_path is never touched.
        if (!m_done) {
            m_file.close();
            platform::removeFile(m_temporary);
        }
    }

    bool create(uint32_t size)
    {
        if (!m_file.open(size, m_temporary, MappedFile::modeCreate)) {
            logError("VFS: cannot create the archive '%s'", m_path.c_str());
            return false;
        }
        return true;
    }

    bool grow(uint32_t size)
    {
        if (!m_file.resize(size)) {
            logError("VFS: cannot grow the archive '%s' to %u bytes", m_path.c_str(), size);
            return false;
        }
        return true;
    }

    // Copies `count` bytes to `position`.
    bool write(uint32_t position, const void* bytes, uint32_t count)
    {
        if (count == 0) {
            return true;
        }
        // Only the target range is mapped, and it is unmapped right after the copy.
        uint8_t* target = m_file.mapView(position, count);
        if (target == nullptr) {
            logError("VFS: cannot map %u bytes at %u of the archive '%s'", count, position, m_path.c_str());
            return false;
        }
        std::memcpy(target, bytes, count);
        m_file.unmapView(target);
        return true;
    }

    bool finish()
    {
        // The file is closed before the rename; only a successful rename marks the work as done.
        m_file.close();
        if (!platform::renameFile(m_temporary, m_path)) {
            logError("VFS: cannot move the packed archive into place as '%s'", m_path.c_str());
            return false;
        }
        m_done = true;
        return true;
    }

private:
    std::string m_path;
    std::string m_temporary;
    MappedFile m_file;
    bool m_done = false;
};

// The whole content of a file to pack; null (logged) when it cannot be read
// as the size it reported.
const uint8_t* packSource(const std::string& archivePath, const std::string& name, File& file, uint32_t size)
{
    // A size of 0 gives null without a log line; callers treat null as a failure only for
    // non-empty entries.
    if (size == 0) {
        return nullptr;
    }
    const uint8_t* data = file.getData(0, 0);
    // The size check catches a source whose size changed after the directory was laid out with the
    // old size.
    if (data == nullptr || file.getSize() != size) {
        logError("VFS: archive '%s' not written: cannot read the %u bytes of '%s'", archivePath.c_str(), size,
            name.c_str());
        file.releaseData();
        return nullptr;
    }
    return data;
}

// True when `length` bytes at `offset` lie inside the archive; otherwise
// logs that the entry is left out.
bool insideArchive(const ArchiveFile& archive, const std::string& name, uint32_t offset, uint32_t length)
{
    // The sum is done in 64 bits so it cannot wrap: an offset of 0xFFFFFFF0 with a length of 0x20
    // would wrap to 0x10 in 32 bits.
    if (static_cast<uint64_t>(offset) + length > archive.size) {
        logWarning("VFS: archive '%s': entry '%s' (%u bytes at %u) lies outside the file; left out",
            archive.path.c_str(), name.c_str(), length, offset);
        return false;
    }
    return true;
}

bool readableEntry(const ArchiveFile& archive, const ArchiveSMA1::DirectoryEntry& entry)
{
    return insideArchive(archive, entry.name, entry.offset, entry.size);
}

bool readableEntry(const ArchiveFile& archive, const ArchiveSMA2::DirectoryEntry& entry)
{
    // A compressed entry occupies its stored size in the archive; a raw one occupies its full
    // size.
    const uint32_t stored = entry.storedSize != 0 ? entry.storedSize : entry.size;
    if (!insideArchive(archive, entry.name, entry.offset, stored)) {
        return false;
    }
    // Only compressed entries are checked for a plausible ratio; a raw entry's size is its stored
    // bytes.
    if (entry.storedSize != 0 && !plausibleInflation(entry.storedSize, entry.size)) {
        logWarning("VFS: archive '%s': entry '%s' claims %u bytes from a stream of %u; left out",
            archive.path.c_str(), entry.name.c_str(), entry.size, entry.storedSize);
        return false;
    }
    return true;
}

// Reads `count` entries from the directory bytes [cursor, end), keeping those
// whose data can be read. Returns how many entries it read before one ran
// past `end`: `count` when the whole directory fits.
template <class Entry>
uint32_t readEntries(const ArchiveFile& archive, const uint8_t* cursor, const uint8_t* end, uint32_t count,
    std::vector<Entry>& entries)
{
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Entry entry;
        // The bounded restore returns null when the entry would run past end.
        cursor = entry.restore(cursor, end);
        if (cursor == nullptr) {
            // Returning i lets the caller name the broken entry. Entries dropped by readableEntry
            // still count as read.
            return i;
        }
        if (readableEntry(archive, entry)) {
            entries.push_back(std::move(entry));
        }
    }
    return count;
}

bool refuse(const ArchiveFile& archive, const std::string& reason)
{
    // Always returns false, so callers can return its result directly.
    logWarning("VFS: archive '%s' refused: %s", archive.path.c_str(), reason.c_str());
    return false;
}

// The directory of a version 1 archive; false (logged) when it does not fit.
bool readDirectory(const ArchiveFile& archive, std::vector<ArchiveSMA1::DirectoryEntry>& entries)
{
    // The directory is read from the first 50,000,000 bytes at most.
    const uint32_t directoryLimit = std::min(archive.size, sma1DirectoryLimit);
    if (directoryLimit < headerSize1) {
        return refuse(archive, crtFormat("cut off inside its header (%u bytes)", directoryLimit));
    }
    // The count sits right after the magic and the version.
    const uint32_t count = readU32LE(archive.bytes + 5);
    // Bounds the count before anything is reserved. For example, a limit of 109 bytes allows at
    // most (109 - 9) / 10 = 10 entries.
    if (count > (directoryLimit - headerSize1) / minEntrySize1) {
        return refuse(archive, crtFormat("it claims %u entries, more than its directory can hold", count));
    }
    const uint32_t read
        = readEntries(archive, archive.bytes + headerSize1, archive.bytes + directoryLimit, count, entries);
    if (read < count) {
        // The message depends on whether the 50,000,000-byte limit or the real end of the file
        // stopped the read.
        return refuse(archive,
            crtFormat(archive.size > sma1DirectoryLimit
                    ? "directory entry %u runs past the 50,000,000 bytes read for it"
                    : "directory entry %u runs past the end of the file",
                read));
    }
    return true;
}

// The directory of a version 2 archive; false (logged) when it does not fit.
bool readDirectory(const ArchiveFile& archive, std::vector<ArchiveSMA2::DirectoryEntry>& entries)
{
    if (archive.size < headerSize2) {
        return refuse(archive, crtFormat("cut off inside its header (%u bytes)", archive.size));
    }
    const uint32_t count = readU32LE(archive.bytes + 5);
    // The directory size follows the count, at offset 9.
    const uint32_t directorySize = readU32LE(archive.bytes + 9);
    // The subtraction cannot wrap, because the size was checked to be at least 13 just above.
    if (directorySize > archive.size - headerSize2) {
        return refuse(
            archive, crtFormat("it claims a directory of %u bytes, larger than the file", directorySize));
    }
    // A directory of 130 bytes can hold at most 10 entries of 13 bytes.
    if (count > directorySize / minEntrySize2) {
        return refuse(archive, crtFormat("it claims %u entries, more than its directory can hold", count));
    }
    const uint8_t* directory = archive.bytes + headerSize2;
    // The end is the stated end of the directory, so entries cannot spill into the data area.
    const uint32_t read = readEntries(archive, directory, directory + directorySize, count, entries);
    if (read < count) {
        return refuse(archive, crtFormat("directory entry %u runs past the end of the directory", read));
    }
    return true;
}

// Opens the archive file of the version and reads its directory; on
// failure neither is kept.
template <class Entry>
bool openArchive(const std::string& path, uint16_t version, SharedPtr<ArchiveFile>& archiveFile,
    std::vector<Entry>& entries)
{
    // Cleared first so that reopening never mixes old entries with new ones.
    entries.clear();
    archiveFile = openArchiveFile(path, version);
    // A failed header check leaves archiveFile null already; a bad directory resets it here, so an
    // archive is kept only together with its entries.
    if (archiveFile && !readDirectory(*archiveFile, entries)) {
        archiveFile.reset();
        entries.clear();
    }
    return static_cast<bool>(archiveFile);
}

class SMA1Interface : public ArchiveInterface {
public:
    const std::string& getTypeName() const override
    {
        static const std::string name = "sma1";
        return name;
    }

    Archive* create() const override { return new ArchiveSMA1(); }

    bool pack(const std::string& path, const PackFileMap& files, PackProgressListener*) const override
    {
        std::vector<ArchiveSMA1::DirectoryEntry> entries;
        entries.reserve(files.size());
        uint64_t directorySize = 0;
        uint64_t dataSize = 0;
        // The first pass only lays out the archive and validates it. Offsets are relative to the
        // start of the data area until the header length is known.
        for (const auto& [name, file] : files) {
            if (!file) {
                logError("VFS: archive '%s' not written: no file for '%s'", path.c_str(), name.c_str());
                return false;
            }
            // The name length is stored as a u16, so longer names are refused before anything is
            // written.
            if (name.size() > std::numeric_limits<uint16_t>::max()) {
                logError("VFS: archive '%s' not written: the name of %zu bytes is too long for version 1",
                    path.c_str(), name.size());
                return false;
            }
            ArchiveSMA1::DirectoryEntry entry;
            entry.name = name;
            entry.size = file->getSize();
            entry.offset = static_cast<uint32_t>(dataSize);
            dataSize += entry.size;
            directorySize += entry.getSize();
            // The reader looks for the directory in the first 50,000,000 bytes only.
            if (headerSize1 + directorySize > sma1DirectoryLimit) {
                logError("VFS: archive '%s' not written: its directory passes the %u bytes version 1 "
                         "readers read",
                    path.c_str(), sma1DirectoryLimit);
                return false;
            }
            entries.push_back(std::move(entry));
        }
        const uint64_t headerLength = headerSize1 + directorySize;
        // Header, directory and data must all fit the u32 offsets.
        if (headerLength + dataSize > std::numeric_limits<uint32_t>::max()) {
            logError("VFS: archive '%s' not written: more than 4 GiB", path.c_str());
            return false;
        }

        PackTarget target(path);
        if (!target.create(static_cast<uint32_t>(headerLength + dataSize))) {
            return false;
        }
        // The header and the whole directory are built in memory and written with one call.
        std::vector<uint8_t> header(static_cast<size_t>(headerLength));
        std::memcpy(header.data(), "SMA", 3);
        // The write helpers return the position after what they wrote, so the version and the
        // count are chained.
        writeU32LE(writeU16LE(header.data() + 3, 1), static_cast<uint32_t>(entries.size()));
        uint8_t* cursor = header.data() + headerSize1;
        for (ArchiveSMA1::DirectoryEntry& entry : entries) {
            // Turns each offset into an absolute file position; for example, a 45-byte header
            // moves data offset 0 to 45.
            entry.offset += static_cast<uint32_t>(headerLength);
            cursor = entry.store(cursor);
        }
        if (!target.write(0, header.data(), static_cast<uint32_t>(headerLength))) {
            return false;
        }
        // PackFileMap is walked in the same order that built entries, so this iterator stays
        // paired with each entry.
        auto file = files.begin();
        for (const ArchiveSMA1::DirectoryEntry& entry : entries) {
            const uint8_t* data = packSource(path, entry.name, *file->second, entry.size);
            // An empty entry has null data, and write accepts a count of 0, so empty entries pass.
            if (entry.size != 0 && data == nullptr) {
                return false;
            }
            const bool written = target.write(entry.offset, data, entry.size);
            // Each source is released right after its copy, so only one is held at a time.
            file->second->releaseData();
            if (!written) {
                return false;
            }
            ++file;
        }
        return target.finish();
    }
};

class SMA2Interface : public ArchiveInterface {
public:
    const std::string& getTypeName() const override
    {
        static const std::string name = "sma2";
        return name;
    }

    Archive* create() const override { return new ArchiveSMA2(); }

    bool pack(
        const std::string& path, const PackFileMap& files, PackProgressListener* listener) const override
    {
        // Without a listener, every report call does nothing.
        auto report = [listener](const char* event, const void* data) {
            if (listener != nullptr) {
                listener->onPackEvent(event, data);
            }
        };

        report("DIR_STARTED", nullptr);
        std::vector<ArchiveSMA2::DirectoryEntry> entries;
        entries.reserve(files.size());
        uint64_t directorySize = 0;
        for (const auto& [name, file] : files) {
            if (!file) {
                logError("VFS: archive '%s' not written: no file for '%s'", path.c_str(), name.c_str());
                return false;
            }
            ArchiveSMA2::DirectoryEntry entry;
            entry.name = name;
            entry.size = file->getSize();
            // The directory size depends only on the name lengths, so it is fixed before any
            // compression. Stored sizes and offsets are filled in later, in place.
            directorySize += entry.getSize();
            entries.push_back(std::move(entry));
            report("DIR", &name);
        }
        if (headerSize2 + directorySize > std::numeric_limits<uint32_t>::max()) {
            logError("VFS: archive '%s' not written: its directory exceeds 4 GiB", path.c_str());
            return false;
        }
        const uint32_t directoryBytes = static_cast<uint32_t>(directorySize);
        report("DIR_FINISHED", &directoryBytes);

        PackTarget target(path);
        // The file starts with room for the header and directory only, and grows as each entry's
        // data is appended.
        if (!target.create(headerSize2 + directoryBytes)) {
            return false;
        }
        uint8_t header[headerSize2];
        std::memcpy(header, "SMA", 3);
        // Writes version 2, then the count, then the directory size, in the order readDirectory
        // reads them.
        writeU32LE(
            writeU32LE(writeU16LE(header + 3, 2), static_cast<uint32_t>(entries.size())), directoryBytes);
        if (!target.write(0, header, headerSize2)) {
            return false;
        }

        report("DATA_STARTED", nullptr);
        // Data starts right after the directory, and the position is kept in 64 bits so the 4 GiB
        // check below cannot wrap.
        uint64_t dataPosition = headerSize2 + static_cast<uint64_t>(directoryBytes);
        uint32_t directoryPosition = headerSize2;
        std::vector<uint8_t> slot;
        auto file = files.begin();
        // Each directory slot is written only after its entry's data, once its offset and stored
        // size are known.
        for (ArchiveSMA2::DirectoryEntry& entry : entries) {
            File& source = *file->second;
            // The source iterator moves in step with entries, which were built in the map's order.
            ++file;
            entry.offset = static_cast<uint32_t>(dataPosition);
            report("DATA_NAME", &entry.name);
            const uint32_t size = entry.size;
            if (size != 0) {
                const uint8_t* data = packSource(path, entry.name, source, size);
                if (data == nullptr) {
                    return false;
                }
                // zlib 1.2.3's compressBound, which the format was made with.
                const uLong capacity = static_cast<uLong>(size) + size / 4096 + size / 16384 + 11;
                std::vector<uint8_t> compressed(capacity);
                uLongf compressedLength = capacity;
                const bool packed
                    = compress2(compressed.data(), &compressedLength, data, size, Z_DEFAULT_COMPRESSION)
                    == Z_OK;
                report("DATA_SIZE", &size);
                // Kept compressed only when that saves more than half; a stream
                // that does not fit the bound is no saving either.
                entry.storedSize
                    = packed && compressedLength < size / 2 ? static_cast<uint32_t>(compressedLength) : 0;
                report("DATA_CSIZE", &entry.storedSize);
                const uint32_t written = entry.storedSize != 0 ? entry.storedSize : size;
                // The check runs before growing, and the source is released on this path too.
                if (dataPosition + written > std::numeric_limits<uint32_t>::max()) {
                    source.releaseData();
                    logError("VFS: archive '%s' not written: more than 4 GiB", path.c_str());
                    return false;
                }
                // The file must grow before the write, because it was created only as large as the
                // header and directory.
                const bool ok = target.grow(static_cast<uint32_t>(dataPosition + written))
                    && target.write(static_cast<uint32_t>(dataPosition),
                        entry.storedSize != 0 ? compressed.data() : data, written);
                // The source is released whether or not the write succeeded.
                source.releaseData();
                if (!ok) {
                    return false;
                }
                dataPosition += written;
            } else {
                // An empty entry stores no bytes; its offset is the current data position and its
                // stored size marks it raw.
                entry.storedSize = 0;
                report("DATA_SIZE", &size);
                report("DATA_CSIZE", &size);
            }
            report("DATA_FINISHED", &entry.name);
            // One slot buffer is reused for every entry, resized to that entry's encoded length.
            slot.resize(entry.getSize());
            entry.store(slot.data());
            if (!target.write(directoryPosition, slot.data(), static_cast<uint32_t>(slot.size()))) {
                return false;
            }
            directoryPosition += static_cast<uint32_t>(slot.size());
        }
        // A final DATA_FINISHED with null data marks the end of all entries.
        report("DATA_FINISHED", nullptr);
        return target.finish();
    }
};

} // namespace

// ---- version 1 ----

FileSMA1::FileSMA1(
    const std::string& name, uint32_t size, uint32_t dataOffset, const SharedPtr<ArchiveFile>& archive)
    : File(name)
    , dataOffset(dataOffset)
    , size(size)
    , archive(archive)
{
}

FileSMA1::~FileSMA1()
{
    releaseData();
}

const uint8_t* FileSMA1::getData(uint32_t offset, uint32_t length)
{
    // Version 1 data is always raw, so every range is a pointer into the shared mapping.
    return rawRange(*archive, dataOffset, size, offset, length, view, viewOffset, viewLength);
}

void FileSMA1::releaseData()
{
    // Nothing was allocated for the view, so forgetting it is enough.
    view = nullptr;
}

uint8_t* ArchiveSMA1::DirectoryEntry::store(uint8_t* destination) const
{
    // pack has already refused names longer than 65535 bytes, so this cast keeps the full length.
    destination = writeU16LE(destination, static_cast<uint16_t>(name.size()));
    std::memcpy(destination, name.data(), name.size());
    destination += name.size();
    return writeU32LE(writeU32LE(destination, size), offset);
}

const uint8_t* ArchiveSMA1::DirectoryEntry::restore(const uint8_t* source)
{
    // This overload does no bounds checks; readEntries uses the overload that takes end.
    const uint16_t length = readU16LE(source);
    name.assign(reinterpret_cast<const char*>(source + 2), length);
    source += 2 + length;
    size = readU32LE(source);
    offset = readU32LE(source + 4);
    return source + 8;
}

const uint8_t* ArchiveSMA1::DirectoryEntry::restore(const uint8_t* source, const uint8_t* end)
{
    // It needs 2 bytes to read the length, then 2 + name + 8 bytes in total; a 5-byte name needs
    // 15 bytes.
    if (end - source < 2 || static_cast<size_t>(end - source) < 10u + readU16LE(source)) {
        return nullptr;
    }
    return restore(source);
}

bool ArchiveSMA1::open(const std::string& path)
{
    // Version 1 archives go through the shared open path with version 1.
    return openArchive(path, 1, archiveFile, entries);
}

void ArchiveSMA1::enumerate(FileEnumerator& enumerator)
{
    // After a failed open there is no archive and nothing is reported.
    if (!archiveFile) {
        return;
    }
    for (const DirectoryEntry& entry : entries) {
        // Each file holds its own SharedPtr to the archive, so the mapping stays alive while any
        // file is in use.
        enumerator.addFile(SharedPtr<File>(new FileSMA1(entry.name, entry.size, entry.offset, archiveFile)));
    }
}

const ArchiveInterface& ArchiveSMA1::getInterface()
{
    static const SMA1Interface instance;
    return instance;
}

// ---- version 2 ----

FileSMA2::FileSMA2(const std::string& name, uint32_t size, uint32_t storedSize, uint32_t dataOffset,
    const SharedPtr<ArchiveFile>& archive)
    : File(name)
    , dataOffset(dataOffset)
    , storedSize(storedSize)
    , size(size)
    , archive(archive)
{
}

FileSMA2::~FileSMA2()
{
    releaseData();
}

const uint8_t* FileSMA2::getData(uint32_t offset, uint32_t length)
{
    // A stored size of 0 means raw data, served straight from the mapping like version 1.
    if (storedSize == 0) {
        return rawRange(*archive, dataOffset, size, offset, length, view, viewOffset, viewLength);
    }
    // A compressed entry is inflated as a whole once; every range is then served from that buffer
    // until releaseData.
    const uint8_t* buffer = inflated();
    uint32_t resolved = length;
    if (buffer == nullptr || !resolveRange(size, offset, resolved)) {
        return nullptr;
    }
    return buffer + offset;
}

const uint8_t* FileSMA2::inflated()
{
    // Returns the cached buffer; for an empty entry or one that already failed, it returns the
    // current view, which is null.
    if (view != nullptr || size == 0 || inflateFailed) {
        return view;
    }
    uint8_t* buffer = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(size)));
    uLongf produced = size;
    const bool ok = buffer != nullptr
        && uncompress(buffer, &produced, archive->bytes + dataOffset, storedSize) == Z_OK && produced == size;
    if (!ok) {
        Mem_Free(buffer);
        // Logged once per handle: a broken entry stays broken.
        inflateFailed = true;
        logWarning("VFS: entry '%s' of the archive '%s' does not inflate to its %u bytes", getPath().c_str(),
            archive->path.c_str(), size);
        return nullptr;
    }
    view = buffer;
    return view;
}

void FileSMA2::releaseData()
{
    // Only compressed entries own their view; a raw view points into the mapping and must not be
    // freed.
    if (view != nullptr && storedSize != 0) {
        Mem_Free(const_cast<uint8_t*>(view));
    }
    view = nullptr;
}

uint8_t* ArchiveSMA2::DirectoryEntry::store(uint8_t* destination) const
{
    // The name length uses the compact form; getSize counts the same bytes.
    destination = QCC::CompactULong(static_cast<uint32_t>(name.size())).store(destination);
    std::memcpy(destination, name.data(), name.size());
    destination += name.size();
    // The fields are written as size, stored size, offset, in the order restore reads them.
    return writeU32LE(writeU32LE(writeU32LE(destination, size), storedSize), offset);
}

const uint8_t* ArchiveSMA2::DirectoryEntry::restore(const uint8_t* source)
{
    QCC::CompactULong length;
    source = length.restore(source);
    // As in version 1, this overload trusts its input; only the bounded overload checks the
    // bounds.
    name.assign(reinterpret_cast<const char*>(source), length.getValue());
    source += length.getValue();
    size = readU32LE(source);
    storedSize = readU32LE(source + 4);
    offset = readU32LE(source + 8);
    return source + 12;
}

const uint8_t* ArchiveSMA2::DirectoryEntry::restore(const uint8_t* source, const uint8_t* end)
{
    QCC::CompactULong length;
    const uint8_t* afterLength = length.restore(source, end);
    // The room is compared in 64 bits: the name plus 12 bytes for the three u32 fields.
    if (afterLength == nullptr || static_cast<uint64_t>(end - afterLength) < 12ull + length.getValue()) {
        return nullptr;
    }
    // The compact length is parsed again from source by the unchecked restore, which now has
    // enough room.
    return restore(source);
}

uint32_t ArchiveSMA2::DirectoryEntry::getSize() const
{
    // The result matches the bytes store writes, so pack can size the directory and each slot from
    // it.
    return QCC::CompactULong(static_cast<uint32_t>(name.size())).getSize()
        + static_cast<uint32_t>(name.size()) + 12;
}

bool ArchiveSMA2::open(const std::string& path)
{
    // Version 2 archives go through the same shared open path with version 2.
    return openArchive(path, 2, archiveFile, entries);
}

void ArchiveSMA2::enumerate(FileEnumerator& enumerator)
{
    if (!archiveFile) {
        return;
    }
    for (const DirectoryEntry& entry : entries) {
        // Each file gets the stored size as well, so it knows whether to inflate its data.
        enumerator.addFile(SharedPtr<File>(
            new FileSMA2(entry.name, entry.size, entry.storedSize, entry.offset, archiveFile)));
    }
}

const ArchiveInterface& ArchiveSMA2::getInterface()
{
    static const SMA2Interface instance;
    return instance;
}

} // namespace VFS
