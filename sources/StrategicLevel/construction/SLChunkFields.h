// The text fields of the NetDataChunk blobs in saves (a 16-bit length, then
// the bytes or the UTF-16LE units), and the detached binding of a save
// node's fields. Writes follow NetDataChunk's rule: a field that would end
// past the 10000-byte payload is left out. Reads take only what the chunk's
// length holds: a cut field fails (the caller logs it) and reads nothing
// outside the payload.
#pragma once

#include "commands/storeable/NetDataChunk.h"
#include "foundation/attr/Attribute.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <string>

uint8_t* writeStringToChunk(const std::string& text, uint8_t* position, NetDataChunk& chunk);
uint8_t* writeWideStringToChunk(const WString& text, uint8_t* position, NetDataChunk& chunk);

// A cursor over a chunk's used payload. Every read after a failed one fails.
class SLChunkReader {
public:
    explicit SLChunkReader(const NetDataChunk& chunk)
        : m_chunk(chunk)
    {
    }
    bool read(void* destination, uint32_t count);
    bool readInt(int32_t& value) { return read(&value, 4); }
    bool readFloat(float& value) { return read(&value, 4); }
    bool readBool(bool& value);
    bool readString(std::string& text);
    bool readWideString(WString& text);
    bool ok() const { return m_ok; }
    uint32_t offset() const { return m_offset; }

private:
    const NetDataChunk& m_chunk;
    uint32_t m_offset = 0;
    bool m_ok = true;
};

// The cursor's writes of plain values (little-endian, as the machine is).
template <typename T> uint8_t* writeChunkValue(NetDataChunk& chunk, uint8_t* position, const T& value)
{
    return chunk.writeAt(position, &value, sizeof(T));
}

namespace SLConstructionSave {

// Binds a member and detaches its node: the tree keeps the value, not the
// member, so it may outlive the object.
void bind(const Attr::AttributeHandle& node, const std::string& name, int32_t& member, bool loading);
void bind(const Attr::AttributeHandle& node, const std::string& name, float& member, bool loading);
void bind(const Attr::AttributeHandle& node, const std::string& name, bool& member, bool loading);
void bind(const Attr::AttributeHandle& node, const std::string& name, std::string& member, bool loading);
void bind(const Attr::AttributeHandle& node, const std::string& name, WString& member, bool loading);

// The chunk as the binary child `name` (replacing one of another type).
void storeChunk(const Attr::AttributeHandle& node, const std::string& name, const NetDataChunk& chunk);
// The binary child `name` into the chunk: false when absent; false with a
// log line naming `owner` when it is no binary or not a whole chunk.
bool restoreChunk(const Attr::AttributeHandle& node, const std::string& name, NetDataChunk& chunk,
    const std::string& owner);
// Whether the node has a child of that name.
bool has(const Attr::AttributeHandle& node, const std::string& name);
// The string child's value; the default when absent.
std::string text(
    const Attr::AttributeHandle& node, const std::string& name, const std::string& fallback = {});
void setText(const Attr::AttributeHandle& node, const std::string& name, const std::string& value);
// A list child's name as its position: decimal digits only, below count.
bool parsePosition(const std::string& name, size_t count, size_t& position);

} // namespace SLConstructionSave
