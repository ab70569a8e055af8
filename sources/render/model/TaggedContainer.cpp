/*
 * Reads and writes the tagged container format described in the header. Reading takes the whole
 * file from the virtual file system and checks the header and every table entry against the file
 * size. It then points each tag at its bytes in place and pulls out the type and version. Writing
 * collects appended bytes per tag in memory; close (or the destructor) adds the type and version
 * tags last and lays the whole image out in one buffer before handing it to the file writer.
 * refuse, close and abandon each drop the tag list; refuse and close also release the file's data.
 */
#include "render/model/TaggedContainer.h"

#include "foundation/files/ByteOrder.h"
#include "foundation/files/FileWriter.h"
#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kMagic[3] = { 'q', 't', 'f' };

} // namespace

TaggedContainer::TaggedContainer() = default;

TaggedContainer::~TaggedContainer()
{
    if (m_open) {
        close();
    }
}

// Leaves m_open as the caller set it; read clears m_open itself before refusing once it has set
// it, so a refused file is not left open.
int32_t TaggedContainer::refuse(const char* reason)
{
    logWarning("Container '%s': %s", m_fileName.c_str(), reason);
    m_tags.clear();
    if (m_file) {
        m_file->releaseData();
        m_file = SharedPtr<VFS::File>();
    }
    return BadFile;
}

const TaggedContainer::Tag* TaggedContainer::findTag(uint32_t id) const
{
    for (const Tag& tag : m_tags) {
        if (tag.id == id) {
            return &tag;
        }
    }
    return nullptr;
}

// The non-const overload reuses the const search and casts const away from a Tag that this
// non-const container holds.
TaggedContainer::Tag* TaggedContainer::findTag(uint32_t id)
{
    return const_cast<Tag*>(static_cast<const TaggedContainer*>(this)->findTag(id));
}

int32_t TaggedContainer::read(const std::string& fileName)
{
    if (m_open) {
        close();
    }
    // Checked before anything is stored, so a refused name keeps m_fileName and m_type of the
    // previous file, which has already been closed above.
    if (fileName.size() > kMaxFileNameLength) {
        logWarning(
            "Container '%s': the name is longer than %zu characters", fileName.c_str(), kMaxFileNameLength);
        return NoSuchFile;
    }
    m_fileName = fileName;
    m_type.clear();
    m_version = 0;
    VFS::VFSManager* vfs = VFS::VFSManager::getInstance();
    m_file = vfs != nullptr ? vfs->getFile(fileName) : SharedPtr<VFS::File>();
    if (!m_file) {
        return NoSuchFile;
    }
    const uint32_t size = m_file->getSize();
    const uint8_t* data = size > 0 ? m_file->getData(0, 0) : nullptr;
    if (size > 0 && data == nullptr) {
        m_file = SharedPtr<VFS::File>();
        return FileError;
    }
    // The size test short-circuits, so memcmp never runs on an empty file, whose data pointer is
    // null.
    if (size < kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        return refuse("not a tagged container (no \"qtf\" at the start)");
    }
    const uint32_t count = readU32LE(data + 4);
    if (count > kMaxTags) {
        return refuse("more than 32 tags");
    }
    // count is at most 32 here, so the sum cannot overflow: 32 tags need 8 + 512 = 520 bytes of
    // header and table.
    if (kHeaderSize + count * kEntrySize > size) {
        return refuse("the tag table runs past the end of the file");
    }
    m_tags.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + kHeaderSize + i * kEntrySize;
        Tag& tag = m_tags[i];
        tag.id = readU32LE(entry);
        tag.size = readU32LE(entry + 4);
        const uint32_t offset = readU32LE(entry + 8);
        tag.reserved = readU32LE(entry + 12);
        // Written as two tests so offset + size never overflows: in a 100-byte file, offset 90
        // with size 20 is refused because 20 > 100 - 90.
        if (offset > size || tag.size > size - offset) {
            return refuse("a tag lies outside the file");
        }
        tag.data = data + offset;
    }
    m_open = true;
    m_mode = Mode::Read;

    // Duplicate ids are accepted; findTag returns the first, so getTag never reaches a later
    // duplicate.
    const Tag* type = findTag(kTypeTag);
    const Tag* version = findTag(kVersionTag);
    if (type == nullptr || version == nullptr) {
        m_open = false;
        return refuse("the type or the version tag is missing");
    }
    if (version->size < 4) {
        m_open = false;
        return refuse("the version tag is shorter than 4 bytes");
    }
    const auto* text = reinterpret_cast<const char*>(type->data);
    // Takes at most the first 7 bytes, cut at the first zero: an 8-byte tag holding LM and zeros
    // gives "LM", and a tag of size 0 gives an empty type.
    m_type.assign(text, std::find(text, text + std::min<size_t>(type->size, kMaxTypeLength), '\0'));
    m_version = readU32LE(version->data);
    return Ok;
}

int32_t TaggedContainer::getTag(uint32_t id, const uint8_t*& data, uint32_t& size) const
{
    if (!m_open || m_mode != Mode::Read) {
        return NotOpen;
    }
    const Tag* tag = findTag(id);
    if (tag == nullptr) {
        return NoSuchTag;
    }
    data = tag->data;
    size = tag->size;
    return Ok;
}

int32_t TaggedContainer::getVersion(uint32_t& version) const
{
    if (!m_open || m_mode != Mode::Read) {
        return NotOpen;
    }
    if (findTag(kVersionTag) == nullptr) {
        return NoSuchTag;
    }
    version = m_version;
    return Ok;
}

int32_t TaggedContainer::openForWriting(
    const std::string& fileName, const std::string& type, uint32_t version)
{
    if (m_open) {
        return NotOpen;
    }
    if (type.size() > kMaxTypeLength || fileName.size() > kMaxFileNameLength) {
        logWarning("Container '%s': a type of %zu characters or a name of %zu cannot be written",
            fileName.c_str(), type.size(), fileName.size());
        return BadFile;
    }
    m_fileName = fileName;
    m_type = type;
    m_version = version;
    m_tags.clear();
    m_open = true;
    m_mode = Mode::Write;
    return Ok;
}

int32_t TaggedContainer::addTag(uint32_t id)
{
    if (!isWriting()) {
        return NotOpen;
    }
    // Close adds the two reserved tags, and the table holds 32 in all.
    if (id == kTypeTag || id == kVersionTag || findTag(id) != nullptr || m_tags.size() >= kMaxTags - 2) {
        return TagExists;
    }
    Tag tag;
    tag.id = id;
    m_tags.push_back(std::move(tag));
    return Ok;
}

int32_t TaggedContainer::append(uint32_t size, uint32_t id, const void* data)
{
    if (!isWriting()) {
        return NotOpen;
    }
    Tag* tag = findTag(id);
    if (tag == nullptr) {
        return NoSuchTag;
    }
    if (size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        tag->written.insert(tag->written.end(), bytes, bytes + size);
    }
    return Ok;
}

int32_t TaggedContainer::writeFile()
{
    // The type is stored with its terminating zero, so "LM" takes 3 bytes.
    std::vector<uint8_t> typeText(m_type.begin(), m_type.end());
    typeText.push_back(0);
    uint8_t versionBytes[4];
    writeU32LE(versionBytes, m_version);
    Tag typeTag;
    typeTag.id = kTypeTag;
    typeTag.written = std::move(typeText);
    Tag versionTag;
    versionTag.id = kVersionTag;
    versionTag.written.assign(versionBytes, versionBytes + 4);
    m_tags.push_back(std::move(typeTag));
    m_tags.push_back(std::move(versionTag));

    // Summed in 64 bits so the check below sees totals past 4 GiB. Example: one 10-byte user tag
    // and type "LM" make 3 entries, tableEnd 8 + 48 = 56, contents at 56 (10 bytes), 66 (3) and 69
    // (4), total 73.
    const uint64_t tableEnd = kHeaderSize + static_cast<uint64_t>(m_tags.size()) * kEntrySize;
    uint64_t total = tableEnd;
    for (const Tag& tag : m_tags) {
        total += tag.written.size();
    }
    if (total > UINT32_MAX) {
        logWarning("Container '%s': %llu bytes do not fit a container", m_fileName.c_str(),
            static_cast<unsigned long long>(total));
        return WriteFailed;
    }
    std::vector<uint8_t> image(static_cast<size_t>(total));
    std::memcpy(image.data(), kMagic, sizeof kMagic);
    image[3] = 0;
    writeU32LE(image.data() + 4, static_cast<uint32_t>(m_tags.size()));
    uint32_t offset = static_cast<uint32_t>(tableEnd);
    for (size_t i = 0; i < m_tags.size(); ++i) {
        const Tag& tag = m_tags[i];
        uint8_t* entry = image.data() + kHeaderSize + i * kEntrySize;
        const auto tagSize = static_cast<uint32_t>(tag.written.size());
        // Each writeU32LE returns the position after its four bytes, so the nesting writes id,
        // size, offset and a zero reserved word in that order.
        writeU32LE(writeU32LE(writeU32LE(writeU32LE(entry, tag.id), tagSize), offset), 0);
        if (tagSize > 0) {
            std::memcpy(image.data() + offset, tag.written.data(), tagSize);
        }
        offset += tagSize;
    }
    if (!core::writeFileReplacing(m_fileName, image.data(), image.size())) {
        logWarning("Container '%s': the file cannot be written", m_fileName.c_str());
        return WriteFailed;
    }
    return Ok;
}

int32_t TaggedContainer::close()
{
    if (!m_open) {
        return NotOpen;
    }
    int32_t result = Ok;
    if (m_mode == Mode::Write) {
        // A writer with no added tag gets NoTags and no file, since the reserved tags are only
        // added inside writeFile. Whatever writeFile answers, the tags are cleared and the
        // container is closed.
        result = m_tags.empty() ? NoTags : writeFile();
    }
    m_tags.clear();
    if (m_file) {
        m_file->releaseData();
        m_file = SharedPtr<VFS::File>();
    }
    m_open = false;
    return result;
}

void TaggedContainer::abandon()
{
    // A writer is closed without calling writeFile; a reader goes through close, which releases
    // the file data.
    if (m_open && m_mode == Mode::Write) {
        m_tags.clear();
        m_open = false;
        return;
    }
    if (m_open) {
        close();
    }
}
