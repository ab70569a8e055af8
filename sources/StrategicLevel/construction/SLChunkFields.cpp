/*
 * Writes strings into a construction's network chunk and reads fields back from it, and binds the
 * construction's save attributes. A string goes into a chunk as a 2-byte unit count followed by
 * the units, and SLChunkReader takes it back in the same form, checking each read against the
 * bytes the chunk holds. The SLConstructionSave helpers keep binary chunks, texts and scalar
 * members as children of an object node.
 */
#include "StrategicLevel/construction/SLChunkFields.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/data/DataChunk.h"
#include "foundation/log/Log.h"

#include <cstring>

namespace {

template <typename Text> uint8_t* writeUnits(const Text& text, uint8_t* position, NetDataChunk& chunk)
{
    // A text longer than 65535 units cannot be counted in 2 bytes, so nothing is written and the
    // position comes back unchanged.
    if (text.size() > 0xFFFF) {
        return position;
    }
    const uint16_t count = static_cast<uint16_t>(text.size());
    uint8_t* const afterLength = chunk.writeAt(position, &count, 2);
    // writeAt returning the same position means the count did not fit; the text is then skipped,
    // as it is for an empty text.
    if (afterLength == position || count == 0) {
        return afterLength;
    }
    // Units of a WString take 2 bytes each, so "ab" writes 2 + 4 bytes.
    return chunk.writeAt(afterLength, text.data(), count * static_cast<uint32_t>(sizeof(text[0])));
}

} // namespace

uint8_t* writeStringToChunk(const std::string& text, uint8_t* position, NetDataChunk& chunk)
{
    return writeUnits(text, position, chunk);
}

uint8_t* writeWideStringToChunk(const WString& text, uint8_t* position, NetDataChunk& chunk)
{
    return writeUnits(text, position, chunk);
}

bool SLChunkReader::read(void* destination, uint32_t count)
{
    // A length beyond the payload is taken as 0 bytes held, so every read of such a chunk fails.
    const uint32_t used = m_chunk.length <= NetDataChunk::kPayloadSize ? m_chunk.length : 0;
    // Comparing count with used - m_offset, rather than adding count to m_offset, keeps the sum
    // from wrapping. Once a read fails m_ok stays false and every later read fails too, so a
    // caller can check once at the end.
    if (!m_ok || m_offset > used || count > used - m_offset) {
        m_ok = false;
        return false;
    }
    std::memcpy(destination, m_chunk.payload + m_offset, count);
    m_offset += count;
    return true;
}

bool SLChunkReader::readBool(bool& value)
{
    uint8_t byte = 0;
    if (!read(&byte, 1)) {
        return false;
    }
    value = byte != 0;
    return true;
}

bool SLChunkReader::readString(std::string& text)
{
    uint16_t count = 0;
    if (!read(&count, 2)) {
        return false;
    }
    std::string value(count, '\0');
    // On a failed read the caller's text keeps its old value.
    if (count != 0 && !read(value.data(), count)) {
        return false;
    }
    text = std::move(value);
    return true;
}

bool SLChunkReader::readWideString(WString& text)
{
    uint16_t count = 0;
    if (!read(&count, 2)) {
        return false;
    }
    WString value(count, u'\0');
    // The count is in units, and each unit is 2 bytes.
    if (count != 0 && !read(value.data(), count * 2u)) {
        return false;
    }
    text = std::move(value);
    return true;
}

namespace SLConstructionSave {

namespace {

template <typename T>
void bindDetachedMember(const Attr::AttributeHandle& node, const std::string& name, T& member, bool loading)
{
    // Only object nodes are bound; any other node leaves the member untouched.
    if (!node || node->getType() != Attr::TYPE_OBJECT) {
        return;
    }
    Attr::bindMember(node, name, member, loading);
    if (const Attr::AttributeHandle& child = Attr::findChild(node, name)) {
        child->detach();
    }
}

} // namespace

void bind(const Attr::AttributeHandle& node, const std::string& name, int32_t& member, bool loading)
{
    bindDetachedMember(node, name, member, loading);
}

void bind(const Attr::AttributeHandle& node, const std::string& name, float& member, bool loading)
{
    bindDetachedMember(node, name, member, loading);
}

void bind(const Attr::AttributeHandle& node, const std::string& name, bool& member, bool loading)
{
    bindDetachedMember(node, name, member, loading);
}

void bind(const Attr::AttributeHandle& node, const std::string& name, std::string& member, bool loading)
{
    bindDetachedMember(node, name, member, loading);
}

void bind(const Attr::AttributeHandle& node, const std::string& name, WString& member, bool loading)
{
    bindDetachedMember(node, name, member, loading);
}

void storeChunk(const Attr::AttributeHandle& node, const std::string& name, const NetDataChunk& chunk)
{
    SharedPtr<QCC::DataChunk> bytes(new QCC::DataChunk());
    if (!chunk.storeToDataChunk(*bytes)) {
        logWarning("construction: no memory for \"%s\" of \"%s\"; it is not saved", name.c_str(),
            node ? node->name.c_str() : "");
        return;
    }
    Attr::AttributeHandle child = Attr::getOrCreateChild(node, name, Attr::TYPE_BINARY);
    // A child of the same name but another type is not overwritten; a new binary child is created
    // beside it.
    if (child && child->getType() != Attr::TYPE_BINARY) {
        child = Attr::createChild(node, Attr::TYPE_BINARY, name);
    }
    if (child && child->getType() == Attr::TYPE_BINARY) {
        static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(child.get())->value->set(bytes);
    }
}

bool restoreChunk(
    const Attr::AttributeHandle& node, const std::string& name, NetDataChunk& chunk, const std::string& owner)
{
    const Attr::AttributeHandle& child = Attr::findChild(node, name);
    // A missing child is the normal case and returns false without a warning; wrong types and
    // incomplete chunks are logged.
    if (!child) {
        return false;
    }
    if (child->getType() != Attr::TYPE_BINARY) {
        logWarning("construction: \"%s\" of \"%s\" is a %s, not binary", name.c_str(), owner.c_str(),
            child->getTypeName().c_str());
        return false;
    }
    const SharedPtr<QCC::DataChunk> bytes = child->getValue<Attr::TYPE_BINARY>();
    if (!bytes || !chunk.restoreFromDataChunk(*bytes)) {
        logWarning("construction: \"%s\" of \"%s\" is no whole chunk", name.c_str(), owner.c_str());
        return false;
    }
    return true;
}

bool has(const Attr::AttributeHandle& node, const std::string& name)
{
    return static_cast<bool>(Attr::findChild(node, name));
}

std::string text(const Attr::AttributeHandle& node, const std::string& name, const std::string& fallback)
{
    const Attr::AttributeHandle& child = Attr::findChild(node, name);
    // The fallback serves only for a missing child; a present child gives its text even when that
    // text is empty.
    if (!child) {
        return fallback;
    }
    std::string value;
    child->getValueString(value);
    return value;
}

void setText(const Attr::AttributeHandle& node, const std::string& name, const std::string& value)
{
    Attr::AttributeHandle child = Attr::getOrCreateChild(node, name, Attr::TYPE_STRING);
    if (child) {
        child->setValueString(value);
    }
}

bool parsePosition(const std::string& name, size_t count, size_t& position)
{
    // At most nine digits keep the value within any size_t; "3" with a count of 3 sets position to
    // 3 yet returns false.
    if (name.empty() || name.size() > 9) {
        return false;
    }
    size_t value = 0;
    for (const char c : name) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    position = value;
    return value < count;
}

} // namespace SLConstructionSave
