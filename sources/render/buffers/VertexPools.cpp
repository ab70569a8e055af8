// Vertex and index buffer pools, vertex declarations and geometry bindings.
#include "render/buffers/VertexPools.h"

#include "foundation/dump/StateDump.h"
#include "foundation/files/FileWriter.h"
#include "foundation/log/Log.h"
#include "render/device/CD3DDevice.h"
#include "render/drawqueue/RenderStats.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Registry entry for one vertex format; stride is the sum of the element sizes, computed once by
// registerVertexFormat. It is not part of format identity, which is why sameFormat ignores it.
struct FormatRecord {
    VertexFormat format;
    int32_t stride = 0;
};

// Free lists are filled at program start (the first use).
template <class Block, int32_t N> struct BlockPool {
    // Fixed storage for N blocks. Blocks are handed out through an intrusive singly linked free
    // list threaded through each block's next pointer.
    std::array<Block, N> blocks {};
    Block* free = nullptr;
    int32_t freeCount = 0;

    // Links the blocks from the last index down to 0, so the list head is blocks[0] and take hands
    // out blocks in ascending order. freeCount starts at N, matching the list length.
    BlockPool()
    {
        for (int32_t i = N - 1; i >= 0; --i) {
            blocks[static_cast<size_t>(i)].next = free;
            free = &blocks[static_cast<size_t>(i)];
        }
        freeCount = N;
    }
    // Pops the list head and value-resets it, which also clears the stale next link, before
    // returning it. It yields null only when all N blocks are out; callers such as
    // allocVertexBlock check freeCount first so they can log the shortage.
    Block* take()
    {
        if (free == nullptr) {
            return nullptr;
        }
        Block* block = free;
        free = block->next;
        *block = Block {};
        --freeCount;
        return block;
    }
    // Resets the block before pushing it, so a returned block carries no buffer, range or
    // reference count. Giving the same block twice would link it into the list twice;
    // releaseVertexBlock avoids this by only giving at reference count zero.
    void give(Block* block)
    {
        *block = Block {};
        block->next = free;
        free = block;
        ++freeCount;
    }
};

// All pool state, shared by every function in this file. It holds the format registry, the fixed
// arrays of buffer records addressed by id, the per-kind lists of ids in use, the block pools, and
// the declaration cache.
struct Pools {
    std::vector<FormatRecord> formats;
    // Format indices of the four built-in formats; -1 means not registered.
    // registerBuiltinVertexFormats fills them and releaseAllVertexBuffers resets them.
    int32_t builtin[4] = { -1, -1, -1, -1 };
    std::array<VertexBuffer, kVertexBufferRecords> vertexBuffers {};
    // Allocation scans these ids in order, so an older buffer is always tried before a newer one
    // of the same kind.
    std::vector<int32_t> vertexOrder; // records in use, in the order they were made
    std::array<IndexBuffer, kIndexBufferRecords> indexBuffers {};
    std::vector<int32_t> indexOrder;
    BlockPool<VertexBlock, kVertexBlockPool> vertexBlocks;
    BlockPool<IndexBlock, kIndexBlockPool> indexBlocks;
    // Declarations by stream-0 format; records are never freed, so bindings may keep pointers.
    std::array<std::unique_ptr<std::array<VertexDeclarationRecord, kMaxDeclarationsPerFormat>>,
        kMaxVertexFormats>
        declarations;
    // Number of filled entries in each format's declaration array; entries at or beyond the count
    // are free slots.
    std::array<int32_t, kMaxVertexFormats> declarationCounts {};

    // Each record's id is its array index and survives every reset of the record.
    // destroyVertexBuffer, destroyIndexBuffer and the create functions restore it after
    // value-resetting the record.
    Pools()
    {
        for (int32_t i = 0; i < kVertexBufferRecords; ++i) {
            vertexBuffers[static_cast<size_t>(i)].id = i;
        }
        for (int32_t i = 0; i < kIndexBufferRecords; ++i) {
            indexBuffers[static_cast<size_t>(i)].id = i;
        }
    }
};

// Lazily built singleton. The heap instance is never deleted, so it stays valid while other static
// objects are destroyed.
Pools& pools()
{
    static auto* instance = new Pools();
    return *instance;
}

// The pools exist from program start, as the free lists are "filled at program start".
[[maybe_unused]] const bool g_poolsReady = (pools(), true);

// Maps the usage numbers 0 to 7 onto the device's declaration usages in that order. Any other
// number falls back to position, although registerVertexFormat refuses such usages anyway.
D3DDECLUSAGE declarationUsage(int32_t kind)
{
    static const D3DDECLUSAGE kUsages[8] = { D3DDECLUSAGE_POSITION, D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_COLOR,
        D3DDECLUSAGE_TEXCOORD, D3DDECLUSAGE_TANGENT, D3DDECLUSAGE_BINORMAL, D3DDECLUSAGE_BLENDWEIGHT,
        D3DDECLUSAGE_BLENDINDICES };
    return kind >= 0 && kind < 8 ? kUsages[kind] : D3DDECLUSAGE_POSITION;
}

// Two formats match when the stream, the element count, and each element's usage, type and usage
// index agree. Element order matters, so the same elements in another order are a different
// format.
bool sameFormat(const VertexFormat& a, const VertexFormat& b)
{
    if (a.stream != b.stream || a.elementCount != b.elementCount) {
        return false;
    }
    for (int32_t i = 0; i < a.elementCount; ++i) {
        const VertexFormatElement& x = a.elements[i];
        const VertexFormatElement& y = b.elements[i];
        if (x.usage != y.usage || x.type != y.type || x.usageIndex != y.usageIndex) {
            return false;
        }
    }
    return true;
}

// Resets both sentinels and points them at the buffer. first spans [0,0) and last starts at the
// capacity, so the gaps between consecutive blocks are the free space. With no blocks the single
// gap is the whole capacity.
template <class Buffer> void linkSentinels(Buffer& buffer, int32_t capacity)
{
    buffer.first = {};
    buffer.last = {};
    buffer.first.buffer = &buffer;
    buffer.last.buffer = &buffer;
    buffer.last.start = capacity;
    buffer.first.next = &buffer.last;
    buffer.last.prev = &buffer.first;
}

// Inserts block directly after `after` in the doubly linked list. `after` must already be linked,
// since its next is dereferenced; the sentinel `last` guarantees that.
template <class Block> void linkAfter(Block* block, Block* after)
{
    block->prev = after;
    block->next = after->next;
    after->next->prev = block;
    after->next = block;
}

// Unlinks without clearing the block's own links; callers give the block back to its pool, which
// resets it.
template <class Block> void unlink(Block* block)
{
    block->prev->next = block->next;
    block->next->prev = block->prev;
}

// First fit between the sentinels; null when no gap is large enough.
template <class Buffer, class Block, class Pool> Block* firstFit(Buffer& buffer, int32_t count, Pool& pool)
{
    // Walks each block from the first sentinel and measures the gap from its end to the next
    // block's start. Example: a block covers [0,10) and last starts at 100; a request for 20 finds
    // gap 0 after first and gap 90 after the block, so the new block gets [10,30). A request for 0
    // always fits the first gap.
    for (Block* block = &buffer.first; block != &buffer.last; block = block->next) {
        int32_t end = block->start + block->count;
        if (block->next->start - end >= count) {
            // The gap has been found, but a pool without free blocks still yields null here, so a
            // caller that just made a buffer may end up destroying it again.
            Block* fresh = pool.take();
            if (fresh == nullptr) {
                return nullptr;
            }
            fresh->buffer = &buffer;
            fresh->start = end;
            fresh->count = count;
            // A new block starts with one reference, owned by the caller.
            fresh->references = 1;
            linkAfter(fresh, block);
            return fresh;
        }
    }
    return nullptr;
}

// Counts the real blocks between the sentinels, for the state dump.
template <class Buffer> int32_t blocksIn(const Buffer& buffer)
{
    int32_t count = 0;
    for (auto* block = buffer.first.next; block != &buffer.last; block = block->next) {
        ++count;
    }
    return count;
}

// Sums the vertex or index counts of the real blocks; the dumps subtract this from the capacity to
// report free space.
template <class Buffer> int32_t allocatedIn(const Buffer& buffer)
{
    int32_t count = 0;
    for (auto* block = buffer.first.next; block != &buffer.last; block = block->next) {
        count += block->count;
    }
    return count;
}

// Makes the device object from the description already in the record. It is shared by first
// creation and by the rebuild after a device reset, and leaves buffer null on any failure,
// including when no device exists.
bool createVertexBufferObject(VertexBuffer& record)
{
    record.buffer = nullptr;
    if (renderDevice == nullptr
        || FAILED(renderDevice->CreateVertexBuffer(
            record.desc.Size, record.desc.Usage, 0, record.desc.Pool, &record.buffer, nullptr))) {
        record.buffer = nullptr;
        return false;
    }
    return true;
}

// Claims the first record not in use and describes a buffer for kBufferVertices vertices of the
// format. Dynamic buffers go to the default pool with dynamic write-only usage; static ones are
// managed and write-only. The format index is not checked here; both callers check it first.
VertexBuffer* createVertexBuffer(int32_t format, bool dynamic)
{
    Pools& p = pools();
    VertexBuffer* record = nullptr;
    for (VertexBuffer& candidate : p.vertexBuffers) {
        if (!candidate.inUse) {
            record = &candidate;
            break;
        }
    }
    if (record == nullptr) {
        logWarning("buffers: all %d vertex buffer records are in use", kVertexBufferRecords);
        return nullptr;
    }
    int32_t id = record->id;
    *record = VertexBuffer {};
    record->id = id;
    record->format = format;
    record->dynamic = dynamic;
    record->desc.Format = D3DFMT_VERTEXDATA;
    record->desc.Type = D3DRTYPE_VERTEXBUFFER;
    record->desc.Usage = dynamic ? (D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY) : D3DUSAGE_WRITEONLY;
    record->desc.Pool = dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    record->desc.Size = static_cast<UINT>(p.formats[static_cast<size_t>(format)].stride * kBufferVertices);
    record->desc.FVF = 0;
    // On failure the record is reset again and not marked in use, so it stays available for the
    // next attempt.
    if (!createVertexBufferObject(*record)) {
        logWarning("buffers: no vertex buffer of %u bytes could be made", record->desc.Size);
        *record = VertexBuffer {};
        record->id = id;
        return nullptr;
    }
    // Only a buffer that exists gets sentinels, the in-use mark and a place in vertexOrder.
    linkSentinels(*record, kBufferVertices);
    record->inUse = true;
    p.vertexOrder.push_back(id);
    return record;
}

// Returns every remaining block to the block pool, releases the device buffer, and drops the id
// from vertexOrder. The record is then reset with its id kept, so a later createVertexBuffer can
// claim it.
void destroyVertexBuffer(VertexBuffer& record)
{
    Pools& p = pools();
    while (record.first.next != &record.last) {
        VertexBlock* block = record.first.next;
        unlink(block);
        p.vertexBlocks.give(block);
    }
    if (record.buffer != nullptr) {
        record.buffer->Release();
    }
    std::erase(p.vertexOrder, record.id);
    int32_t id = record.id;
    record = VertexBuffer {};
    record.id = id;
}

// Same life cycle as createVertexBuffer, but every index buffer is managed, write-only and 16-bit.
// Its size is kBufferIndices at 2 bytes each, and no format is involved.
IndexBuffer* createIndexBuffer()
{
    Pools& p = pools();
    IndexBuffer* record = nullptr;
    for (IndexBuffer& candidate : p.indexBuffers) {
        if (!candidate.inUse) {
            record = &candidate;
            break;
        }
    }
    if (record == nullptr) {
        logWarning("buffers: all %d index buffer records are in use", kIndexBufferRecords);
        return nullptr;
    }
    int32_t id = record->id;
    *record = IndexBuffer {};
    record->id = id;
    record->desc.Format = D3DFMT_INDEX16;
    record->desc.Type = D3DRTYPE_INDEXBUFFER;
    record->desc.Usage = D3DUSAGE_WRITEONLY;
    record->desc.Pool = D3DPOOL_MANAGED;
    record->desc.Size = kBufferIndices * 2;
    if (renderDevice == nullptr
        || FAILED(renderDevice->CreateIndexBuffer(record->desc.Size, record->desc.Usage, record->desc.Format,
            record->desc.Pool, &record->buffer, nullptr))) {
        logWarning("buffers: no index buffer could be made");
        *record = IndexBuffer {};
        record->id = id;
        return nullptr;
    }
    linkSentinels(*record, kBufferIndices);
    record->inUse = true;
    p.indexOrder.push_back(id);
    return record;
}

// Mirror of destroyVertexBuffer for index buffers.
void destroyIndexBuffer(IndexBuffer& record)
{
    Pools& p = pools();
    while (record.first.next != &record.last) {
        IndexBlock* block = record.first.next;
        unlink(block);
        p.indexBlocks.give(block);
    }
    if (record.buffer != nullptr) {
        record.buffer->Release();
    }
    std::erase(p.indexOrder, record.id);
    int32_t id = record.id;
    record = IndexBuffer {};
    record.id = id;
}

// Finds or builds the declaration for the exact list of stream formats of a binding. It yields
// null when a stream or its buffer is missing, or when the stream-0 format is out of range.
VertexDeclarationRecord* findDeclaration(const GeometryBinding& binding)
{
    Pools& p = pools();
    if (binding.streamCount <= 0 || binding.streams[0] == nullptr || binding.streams[0]->buffer == nullptr) {
        return nullptr;
    }
    // key lists each stream's format in stream order. For example, streams of formats 3 and 5 give
    // {3,5}, looked up in format 3's cache.
    int32_t key[kMaxBindingStreams] = {};
    for (int32_t s = 0; s < binding.streamCount; ++s) {
        if (binding.streams[s] == nullptr || binding.streams[s]->buffer == nullptr) {
            return nullptr;
        }
        key[s] = binding.streams[s]->buffer->format;
    }
    int32_t format0 = key[0];
    if (format0 < 0 || format0 >= kMaxVertexFormats) {
        return nullptr;
    }
    auto& cache = p.declarations[static_cast<size_t>(format0)];
    if (!cache) {
        cache = std::make_unique<std::array<VertexDeclarationRecord, kMaxDeclarationsPerFormat>>();
    }
    int32_t& count = p.declarationCounts[static_cast<size_t>(format0)];
    // A cached record matches only on the same stream count and the same formats in the same
    // order.
    for (int32_t i = 0; i < count; ++i) {
        VertexDeclarationRecord& record = (*cache)[static_cast<size_t>(i)];
        if (record.streamCount == binding.streamCount
            && std::equal(key, key + binding.streamCount, record.formats)) {
            return &record;
        }
    }
    // The cache for one stream-0 format is full and records are never evicted, so further
    // combinations get no declaration.
    if (count >= kMaxDeclarationsPerFormat) {
        logWarning(
            "buffers: more than %d vertex declarations for format %d", kMaxDeclarationsPerFormat, format0);
        return nullptr;
    }
    // Built from the streams' formats; the stream numbers are the formats' own.
    std::vector<D3DVERTEXELEMENT9> elements;
    // Offsets restart at 0 for each stream, because each stream is its own vertex layout. Elements
    // take the stream number stored in their format, not the binding slot s. Example: FLOAT3 then
    // D3DCOLOR gives offsets 0 and 12.
    for (int32_t s = 0; s < binding.streamCount; ++s) {
        const VertexFormat& format = p.formats[static_cast<size_t>(key[s])].format;
        WORD offset = 0;
        for (int32_t e = 0; e < format.elementCount; ++e) {
            const VertexFormatElement& element = format.elements[e];
            elements.push_back({ static_cast<WORD>(format.stream), offset, static_cast<BYTE>(element.type),
                D3DDECLMETHOD_DEFAULT, declarationUsage(element.usage),
                static_cast<BYTE>(element.usageIndex) });
            offset = static_cast<WORD>(offset + declTypeSize(static_cast<BYTE>(element.type)));
        }
    }
    if (elements.size() > static_cast<size_t>(kMaxFormatElements)) {
        logWarning("buffers: a binding's streams have %zu elements (at most %d)", elements.size(),
            kMaxFormatElements);
        return nullptr;
    }
    // The new record goes into the next free slot of this format's array.
    VertexDeclarationRecord& record = (*cache)[static_cast<size_t>(count)];
    record = VertexDeclarationRecord {};
    record.elementCount = static_cast<int32_t>(elements.size());
    std::copy(elements.begin(), elements.end(), record.elements);
    // The device's element list must end with the D3DDECL_END marker, written directly after the
    // last element.
    record.elements[elements.size()] = D3DDECL_END;
    record.streamCount = binding.streamCount;
    std::copy(key, key + binding.streamCount, record.formats);
    // A record the device refuses keeps a null declaration. It is still counted, so later lookups
    // return the same record and bind passes null to the device.
    if (renderDevice == nullptr
        || FAILED(renderDevice->CreateVertexDeclaration(record.elements, &record.declaration))) {
        logWarning("buffers: the device refuses a vertex declaration of format %d", format0);
        record.declaration = nullptr;
    }
    ++count;
    return &record;
}

} // namespace

// Short usage names in usage-number order, used by the vertex pool dump; "?" for any other number.
const char* vertexUsageName(int32_t kind)
{
    static const char* const kNames[8] = { "pos", "norm", "vc", "tc", "tan", "bin", "bw", "bi" };
    return kind >= 0 && kind < 8 ? kNames[kind] : "?";
}

// Primitive count for a vertex count by primitive kind. Example: 9 vertices give 9 for kind 0, 4
// for kind 1, 8 for kind 2, 3 for kind 3, and 7 for kinds 4 and 5. Unknown kinds give 0.
int32_t primitivesForVertices(int32_t primitiveKind, int32_t vertices)
{
    switch (primitiveKind) {
    case 0:
        return vertices;
    case 1:
        return vertices / 2;
    case 2:
        return vertices - 1;
    case 3:
        return vertices / 3;
    case 4:
    case 5:
        return vertices - 2;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Formats

int32_t registerVertexFormat(const VertexFormat& format)
{
    // Refuses element counts outside 0 to kMaxFormatElements and stream numbers outside 0 to 15.
    Pools& p = pools();
    if (format.elementCount < 0 || format.elementCount > kMaxFormatElements || format.stream < 0
        || format.stream > 15) {
        logWarning("buffers: a vertex format of %d elements on stream %d is refused", format.elementCount,
            format.stream);
        return -1;
    }
    // A format equal to one already registered returns the existing index, so registering the same
    // format twice never uses another registry slot.
    for (size_t i = 0; i < p.formats.size(); ++i) {
        if (sameFormat(p.formats[i].format, format)) {
            return static_cast<int32_t>(i);
        }
    }
    // The registry only grows until releaseAllVertexBuffers clears it, so kMaxVertexFormats bounds
    // all distinct formats registered in between.
    if (p.formats.size() >= static_cast<size_t>(kMaxVertexFormats)) {
        logWarning("buffers: the registry of %d vertex formats is full", kMaxVertexFormats);
        return -1;
    }
    FormatRecord record;
    record.format = VertexFormat {};
    record.format.stream = format.stream;
    record.format.elementCount = format.elementCount;
    // Each element must have a usage from 0 to 7 and a type the size table knows (size not 0). One
    // bad element refuses the whole format, and nothing is stored.
    for (int32_t e = 0; e < format.elementCount; ++e) {
        const VertexFormatElement& element = format.elements[e];
        UINT size = declTypeSize(static_cast<BYTE>(element.type));
        if (element.usage < 0 || element.usage > 7 || element.type < 0 || size == 0) {
            logWarning("buffers: a vertex format element (usage %d, type %d) is refused", element.usage,
                element.type);
            return -1;
        }
        record.format.elements[e] = element;
        // Stride sums the element sizes. Example: FLOAT3 (12) + D3DCOLOR (4) + FLOAT2 (8) = 24
        // bytes per vertex.
        record.stride += static_cast<int32_t>(size);
    }
    p.formats.push_back(record);
    return static_cast<int32_t>(p.formats.size() - 1);
}

// Registers the four built-in layouts and stores their indices. After releaseAllVertexBuffers has
// cleared the registry it must run again, or builtinVertexFormat reports -1.
void registerBuiltinVertexFormats()
{
    // Copies the listed elements into a format in order and registers it; the result is -1 if the
    // registry refuses it.
    auto make = [](std::initializer_list<VertexFormatElement> elements) {
        VertexFormat format;
        for (const VertexFormatElement& e : elements) {
            format.elements[format.elementCount++] = e;
        }
        return registerVertexFormat(format);
    };
    Pools& p = pools();
    p.builtin[0] = make({ { VertexUsagePosition, D3DDECLTYPE_FLOAT3, 0 },
        { VertexUsageColor, D3DDECLTYPE_D3DCOLOR, 0 }, { VertexUsageTexCoord, D3DDECLTYPE_FLOAT2, 0 } });
    p.builtin[1] = make({ { VertexUsagePosition, D3DDECLTYPE_FLOAT3, 0 },
        { VertexUsageNormal, D3DDECLTYPE_FLOAT3, 0 }, { VertexUsageTexCoord, D3DDECLTYPE_FLOAT2, 0 } });
    p.builtin[2]
        = make({ { VertexUsagePosition, D3DDECLTYPE_FLOAT3, 0 }, { VertexUsageNormal, D3DDECLTYPE_FLOAT3, 0 },
            { VertexUsageColor, D3DDECLTYPE_D3DCOLOR, 0 }, { VertexUsageTexCoord, D3DDECLTYPE_FLOAT2, 0 } });
    p.builtin[3]
        = make({ { VertexUsagePosition, D3DDECLTYPE_FLOAT3, 0 }, { VertexUsageNormal, D3DDECLTYPE_FLOAT3, 0 },
            { VertexUsageTexCoord, D3DDECLTYPE_FLOAT2, 0 }, { VertexUsageTexCoord, D3DDECLTYPE_FLOAT2, 1 } });
}

// The built-in format index for numbers 0 to 3, or -1 for any other number or a built-in that is
// not registered.
int32_t builtinVertexFormat(int32_t number)
{
    return number >= 0 && number < 4 ? pools().builtin[number] : -1;
}

// The registered format, or null for an index outside the registry; used throughout this file as
// the format validity check.
const VertexFormat* vertexFormat(int32_t index)
{
    Pools& p = pools();
    return index >= 0 && index < static_cast<int32_t>(p.formats.size())
        ? &p.formats[static_cast<size_t>(index)].format
        : nullptr;
}

// The stride, or 0 for an unknown index.
int32_t vertexFormatStride(int32_t index)
{
    Pools& p = pools();
    return index >= 0 && index < static_cast<int32_t>(p.formats.size())
        ? p.formats[static_cast<size_t>(index)].stride
        : 0;
}

int32_t vertexFormatCount()
{
    return static_cast<int32_t>(pools().formats.size());
}

// ---------------------------------------------------------------------------
// Vertex blocks

VertexBlock* allocVertexBlock(int32_t count, int32_t format)
{
    Pools& p = pools();
    // The format must be registered and have a nonzero stride. A format with no elements has
    // stride 0 and is refused here.
    if (vertexFormat(format) == nullptr || vertexFormatStride(format) == 0) {
        logWarning("buffers: a vertex block of unknown format %d is refused", format);
        return nullptr;
    }
    if (count < 0 || count > kBufferVertices) {
        logWarning("buffers: a vertex block of %d vertices fits no buffer", count);
        return nullptr;
    }
    // Checked before any new buffer is made; with no free block, firstFit would fail anyway.
    if (p.vertexBlocks.freeCount == 0) {
        logWarning("buffers: all %d vertex blocks are in use", kVertexBlockPool);
        return nullptr;
    }
    // Only static buffers of the same format are searched, oldest first, and the first gap that
    // fits wins.
    for (int32_t id : p.vertexOrder) {
        VertexBuffer& buffer = p.vertexBuffers[static_cast<size_t>(id)];
        if (buffer.dynamic || buffer.format != format) {
            continue;
        }
        if (VertexBlock* block = firstFit<VertexBuffer, VertexBlock>(buffer, count, p.vertexBlocks)) {
            return block;
        }
    }
    // No existing buffer had room, so a new static buffer is made for this block alone.
    VertexBuffer* buffer = createVertexBuffer(format, false);
    if (buffer == nullptr) {
        return nullptr;
    }
    VertexBlock* block = firstFit<VertexBuffer, VertexBlock>(*buffer, count, p.vertexBlocks);
    if (block == nullptr) {
        destroyVertexBuffer(*buffer); // never leave an empty buffer behind
    }
    return block;
}

// Adds a block to the format's single dynamic buffer, creating that buffer on first use. The block
// gets no space here: its start and count are set by each lockVertexBlock call.
VertexBlock* allocDynamicVertexBlock(int32_t format)
{
    Pools& p = pools();
    if (vertexFormat(format) == nullptr || vertexFormatStride(format) == 0) {
        logWarning("buffers: a dynamic vertex block of unknown format %d is refused", format);
        return nullptr;
    }
    VertexBuffer* buffer = nullptr;
    for (int32_t id : p.vertexOrder) {
        VertexBuffer& candidate = p.vertexBuffers[static_cast<size_t>(id)];
        if (candidate.dynamic && candidate.format == format) {
            buffer = &candidate;
            break;
        }
    }
    bool made = false;
    if (buffer == nullptr) {
        buffer = createVertexBuffer(format, true);
        made = true;
        if (buffer == nullptr) {
            return nullptr;
        }
    }
    // If the block pool is empty, a buffer made just now is destroyed again, so no blockless
    // dynamic buffer is left.
    VertexBlock* block = p.vertexBlocks.take();
    if (block == nullptr) {
        logWarning("buffers: all %d vertex blocks are in use", kVertexBlockPool);
        if (made) {
            destroyVertexBuffer(*buffer);
        }
        return nullptr;
    }
    // The block is linked after the current last block, with a zero count starting at that block's
    // end, to keep list order and positions consistent until the first lock.
    VertexBlock* before = buffer->last.prev;
    block->buffer = buffer;
    block->start = before->start + before->count;
    block->count = 0;
    block->references = 1;
    linkAfter(block, before);
    return block;
}

// Locks the block's vertices and returns the mapped memory, or null on refusal or a failed lock.
// Each non-null result must be followed by unlockVertexBlock. The flags used are reported through
// flagsUsed when it is not null.
void* lockVertexBlock(int32_t count, VertexBlock* block, DWORD* flagsUsed)
{
    if (block == nullptr || block->buffer == nullptr || block->references <= 0) {
        return nullptr;
    }
    VertexBuffer& buffer = *block->buffer;
    if (buffer.buffer == nullptr) {
        return nullptr; // lost, or not made again after a reset: nothing moves
    }
    int32_t stride = vertexFormatStride(buffer.format);
    DWORD flags = 0;
    int32_t start = 0;
    if (buffer.dynamic) {
        if (count < 0 || count > kBufferVertices) {
            logWarning("buffers: a dynamic lock of %d vertices is refused", count);
            return nullptr;
        }
        // Dynamic buffers are filled as a ring. Each lock takes the next count vertices after the
        // previous lock of any block in the buffer and moves this block to that range.
        start = buffer.cursor;
        buffer.cursor += count;
        // A range that would reach the buffer's last vertex wraps to the start. Example: with the
        // cursor 10 below the end and count 20, the lock gets [0,20) and the cursor becomes 20.
        if (start + count > kBufferVertices - 1) {
            start = 0;
            buffer.cursor = count;
        }
        block->start = start;
        block->count = count;
        // Starting at 0 discards the old contents. Any later range is appended with no-overwrite,
        // so vertices still in use by earlier draws are not waited on.
        flags = start == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
    } else {
        // For static blocks a count of 0 means the whole block. A larger count than the block
        // holds is refused, but a smaller one locks only the first count vertices.
        if (count == 0) {
            count = block->count;
        }
        if (count < 0 || count > block->count) {
            logWarning("buffers: a lock of %d vertices of a block of %d is refused", count, block->count);
            return nullptr;
        }
        start = block->start;
    }
    flags |= D3DLOCK_NOSYSLOCK;
    if (flagsUsed != nullptr) {
        *flagsUsed = flags;
    }
    void* data = nullptr;
    // Offset and size are in bytes: vertices times the format's stride.
    if (FAILED(buffer.buffer->Lock(
            static_cast<UINT>(start * stride), static_cast<UINT>(count * stride), &data, flags))) {
        return nullptr;
    }
    return data;
}

void unlockVertexBlock(VertexBlock* block)
{
    if (block != nullptr && block->buffer != nullptr && block->buffer->buffer != nullptr) {
        block->buffer->buffer->Unlock();
    }
}

// Drops one reference. At zero the block leaves its buffer and returns to the pool. A buffer whose
// last block goes, static or dynamic, is destroyed at once, so buffers never stay empty.
void releaseVertexBlock(VertexBlock* block)
{
    if (block == nullptr || block->buffer == nullptr || block->references <= 0) {
        return;
    }
    if (--block->references > 0) {
        return;
    }
    VertexBuffer& buffer = *block->buffer;
    unlink(block);
    pools().vertexBlocks.give(block);
    if (buffer.first.next == &buffer.last) {
        destroyVertexBuffer(buffer);
    }
}

// ---------------------------------------------------------------------------
// Index blocks

IndexBlock* allocIndexBlock(int32_t count)
{
    // Same plan as allocVertexBlock. Index buffers have no format, so every index buffer in use is
    // a candidate, in creation order.
    Pools& p = pools();
    if (count < 0 || count > kBufferIndices) {
        logWarning("buffers: an index block of %d indices fits no buffer", count);
        return nullptr;
    }
    if (p.indexBlocks.freeCount == 0) {
        logWarning("buffers: all %d index blocks are in use", kIndexBlockPool);
        return nullptr;
    }
    for (int32_t id : p.indexOrder) {
        if (IndexBlock* block = firstFit<IndexBuffer, IndexBlock>(
                p.indexBuffers[static_cast<size_t>(id)], count, p.indexBlocks)) {
            return block;
        }
    }
    IndexBuffer* buffer = createIndexBuffer();
    if (buffer == nullptr) {
        return nullptr;
    }
    IndexBlock* block = firstFit<IndexBuffer, IndexBlock>(*buffer, count, p.indexBlocks);
    if (block == nullptr) {
        destroyIndexBuffer(*buffer);
    }
    return block;
}

// Locks the whole block at 2 bytes per index; there is no partial or dynamic lock for indices.
void* lockIndexBlock(IndexBlock* block)
{
    if (block == nullptr || block->buffer == nullptr || block->buffer->buffer == nullptr
        || block->references <= 0) {
        return nullptr;
    }
    void* data = nullptr;
    if (FAILED(block->buffer->buffer->Lock(static_cast<UINT>(block->start * 2),
            static_cast<UINT>(block->count * 2), &data, D3DLOCK_NOSYSLOCK))) {
        return nullptr;
    }
    return data;
}

void unlockIndexBlock(IndexBlock* block)
{
    if (block != nullptr && block->buffer != nullptr && block->buffer->buffer != nullptr) {
        block->buffer->buffer->Unlock();
    }
}

// Mirror of releaseVertexBlock, including destroying the buffer once it is empty.
void releaseIndexBlock(IndexBlock* block)
{
    if (block == nullptr || block->buffer == nullptr || block->references <= 0) {
        return;
    }
    if (--block->references > 0) {
        return;
    }
    IndexBuffer& buffer = *block->buffer;
    unlink(block);
    pools().indexBlocks.give(block);
    if (buffer.first.next == &buffer.last) {
        destroyIndexBuffer(buffer);
    }
}

// ---------------------------------------------------------------------------
// Device loss and shut-down

void onLostDeviceVertexPools()
{
    // Only default-pool buffers must be released before a device reset; managed ones survive it.
    // The cursor is set back to 0 so the first lock after the reset starts with a discard.
    for (int32_t id : pools().vertexOrder) {
        VertexBuffer& buffer = pools().vertexBuffers[static_cast<size_t>(id)];
        if (buffer.desc.Pool == D3DPOOL_DEFAULT) {
            if (buffer.buffer != nullptr) {
                buffer.buffer->Release();
                buffer.buffer = nullptr;
            }
            buffer.cursor = 0;
        }
    }
}

// Applies the same rule as the vertex loop to index records in the default pool.
void onLostDeviceIndexPools()
{
    for (int32_t id : pools().indexOrder) {
        IndexBuffer& buffer = pools().indexBuffers[static_cast<size_t>(id)];
        if (buffer.desc.Pool == D3DPOOL_DEFAULT) {
            if (buffer.buffer != nullptr) {
                buffer.buffer->Release();
                buffer.buffer = nullptr;
            }
            buffer.cursor = 0;
        }
    }
}

// Rebuilds each default-pool buffer released by onLostDeviceVertexPools from its stored
// description. If that fails, the buffer stays null and its blocks cannot be locked until the
// record is destroyed.
void onResetDeviceVertexPools()
{
    for (int32_t id : pools().vertexOrder) {
        VertexBuffer& buffer = pools().vertexBuffers[static_cast<size_t>(id)];
        if (buffer.desc.Pool == D3DPOOL_DEFAULT && buffer.buffer == nullptr
            && !createVertexBufferObject(buffer)) {
            logWarning("buffers: the dynamic vertex buffer %d could not be made again after the reset", id);
        }
    }
}

// Rebuilds released default-pool index buffers. Without a device, nothing is tried and nothing is
// logged.
void onResetDeviceIndexPools()
{
    for (int32_t id : pools().indexOrder) {
        IndexBuffer& buffer = pools().indexBuffers[static_cast<size_t>(id)];
        if (buffer.desc.Pool != D3DPOOL_DEFAULT || buffer.buffer != nullptr || renderDevice == nullptr) {
            continue;
        }
        if (FAILED(renderDevice->CreateIndexBuffer(buffer.desc.Size, buffer.desc.Usage, buffer.desc.Format,
                buffer.desc.Pool, &buffer.buffer, nullptr))) {
            buffer.buffer = nullptr;
            logWarning("buffers: the index buffer %d could not be made again after the reset", id);
        }
    }
}

// Destroys buffers from the back of vertexOrder until it is empty, since destroyVertexBuffer
// removes each id from it. It then clears the format registry and the built-in indices, which
// invalidates every format index held elsewhere.
void releaseAllVertexBuffers()
{
    Pools& p = pools();
    while (!p.vertexOrder.empty()) {
        destroyVertexBuffer(p.vertexBuffers[static_cast<size_t>(p.vertexOrder.back())]);
    }
    p.formats.clear();
    std::fill(std::begin(p.builtin), std::end(p.builtin), -1);
}

void releaseAllIndexBuffers()
{
    Pools& p = pools();
    while (!p.indexOrder.empty()) {
        destroyIndexBuffer(p.indexBuffers[static_cast<size_t>(p.indexOrder.back())]);
    }
}

// Releases every cached device declaration and resets all records in place without freeing the
// arrays, so pointers held by bindings stay valid. bind then sees a null declaration and looks it
// up again.
void releaseAllVertexDeclarations()
{
    Pools& p = pools();
    for (size_t f = 0; f < p.declarations.size(); ++f) {
        if (!p.declarations[f]) {
            continue;
        }
        for (VertexDeclarationRecord& record : *p.declarations[f]) {
            if (record.declaration != nullptr) {
                record.declaration->Release();
            }
            record = VertexDeclarationRecord {};
        }
        p.declarationCounts[f] = 0;
    }
}

// Counts buffers in use, static and dynamic, as tracked in vertexOrder.
int32_t vertexBuffersInUse()
{
    return static_cast<int32_t>(pools().vertexOrder.size());
}

int32_t indexBuffersInUse()
{
    return static_cast<int32_t>(pools().indexOrder.size());
}

// Free blocks left in the shared vertex block pool; kVertexBlockPool minus this is the number in
// use.
int32_t freeVertexBlocks()
{
    return pools().vertexBlocks.freeCount;
}

int32_t freeIndexBlocks()
{
    return pools().indexBlocks.freeCount;
}

// The record for an id, but only while it is in use; null for ids outside the array or unused
// records.
VertexBuffer* vertexBufferRecord(int32_t id)
{
    if (id < 0 || id >= kVertexBufferRecords) {
        return nullptr;
    }
    VertexBuffer& buffer = pools().vertexBuffers[static_cast<size_t>(id)];
    return buffer.inUse ? &buffer : nullptr;
}

// ---------------------------------------------------------------------------
// State dumps

void dumpIndexPools(core::FileWriter& writer)
{
    // Reports index buffer counts, blocks in use and memory in kilobytes. Only static buffers
    // count toward unused memory.
    Pools& p = pools();
    int64_t allocated = 0;
    int32_t dynamic = 0;
    int32_t staticBuffers = 0;
    for (int32_t id : p.indexOrder) {
        const IndexBuffer& buffer = p.indexBuffers[static_cast<size_t>(id)];
        if (buffer.dynamic) {
            ++dynamic;
        } else {
            ++staticBuffers;
            allocated += allocatedIn(buffer);
        }
    }
    // Each static buffer counts 131072 bytes, the 128k reported below, less 2 bytes per allocated
    // index. Example: 2 buffers holding 10000 indices give (262144 - 20000) / 1024 = 236k,
    // truncated.
    int64_t freeKilobytes = (int64_t { 131072 } * staticBuffers - 2 * allocated) / 1024;
    std::string text = "**Index Pools state dump**\n";
    text += "\tIndex buffers: " + std::to_string(p.indexOrder.size()) + "\n";
    text += "\tIndex pools: " + std::to_string(kIndexBlockPool - p.indexBlocks.freeCount) + "\n";
    text += "\tIndex buffers memory: " + std::to_string(128 * p.indexOrder.size()) + "k\n";
    text += "\tIndex buffers unused memory: " + std::to_string(freeKilobytes) + "k\n";
    text += "\tDynamic Buffers = " + std::to_string(dynamic) + "\n";
    writer.write(text);
}

void dumpVertexPools(core::FileWriter& writer)
{
    // Lists each vertex buffer's usages, stream, stride and dynamic state, followed by totals.
    // Memory counts every buffer as stride times kBufferVertices, while free space is counted only
    // for static buffers.
    Pools& p = pools();
    std::string text = "**Vertex Pools state dump**\n";
    int64_t memory = 0;
    int64_t unused = 0;
    int32_t dynamic = 0;
    for (int32_t id : p.vertexOrder) {
        const VertexBuffer& buffer = p.vertexBuffers[static_cast<size_t>(id)];
        const FormatRecord& format = p.formats[static_cast<size_t>(buffer.format)];
        text += "\n\tbuffer format: ";
        for (int32_t e = 0; e < format.format.elementCount; ++e) {
            text += std::string(vertexUsageName(format.format.elements[e].usage)) + ",";
        }
        text += "\n\tbuffer stream = " + std::to_string(format.format.stream) + "\n";
        text += "\tbuffer format size = " + std::to_string(format.stride) + "\n";
        text += std::string("\tbuffer dynamic = ") + (buffer.dynamic ? "true" : "false") + "\n";
        memory += int64_t { format.stride } * kBufferVertices;
        if (buffer.dynamic) {
            ++dynamic;
            continue;
        }
        // Free space of one static buffer in whole kilobytes. Example: stride 24 with 1024
        // vertices unallocated gives 24k.
        int64_t freeKilobytes = int64_t { format.stride } * (kBufferVertices - allocatedIn(buffer)) / 1024;
        unused += freeKilobytes;
        text += "\tpools in buffer = " + std::to_string(blocksIn(buffer)) + "\n";
        text += "\tfree space in buffer = " + std::to_string(freeKilobytes) + "k\n";
    }
    text += "\n**Vertex buffers summar**\n";
    text += "Vertex buffers: " + std::to_string(p.vertexOrder.size()) + "\n";
    text += "Vertex pools: " + std::to_string(kVertexBlockPool - p.vertexBlocks.freeCount) + "\n";
    // This line counts registered formats, not cached device declarations.
    text += "Vertex declarations: " + std::to_string(p.formats.size()) + "\n";
    text += "Vertex buffers memory: " + std::to_string(memory / 1024) + "k\n";
    text += "Vertex buffers unused memory: " + std::to_string(unused) + "k\n";
    text += "Dynamic buffers: " + std::to_string(dynamic) + "\n";
    writer.write(text);
}

// registered is set only from the registration result, so a failed registration is tried again on
// the next call.
void registerIndexPoolDump()
{
    static bool registered = false;
    if (!registered) {
        registered = registerStateDumper("ip", dumpIndexPools);
    }
}

// Same pattern as registerIndexPoolDump, for the vertex pool dump.
void registerVertexPoolDump()
{
    static bool registered = false;
    if (!registered) {
        registered = registerStateDumper("vp", dumpVertexPools);
    }
}

// ---------------------------------------------------------------------------
// GeometryBinding

GeometryBinding::~GeometryBinding()
{
    // Clearing drops the binding's reference on each block it holds, which can destroy buffers
    // that become empty.
    clear();
}

// Caches the index buffer's id and the stream-0 vertex buffer's id, narrowed to 8 bits, with 0
// when the block or buffer is missing. It is called after every change to the index block or
// streams.
void GeometryBinding::updateIds()
{
    indexBufferId = indexBlock != nullptr && indexBlock->buffer != nullptr
        ? static_cast<uint8_t>(indexBlock->buffer->id)
        : 0;
    vertexBufferId = streamCount > 0 && streams[0] != nullptr && streams[0]->buffer != nullptr
        ? static_cast<uint8_t>(streams[0]->buffer->id)
        : 0;
}

// Appends a stream and takes a reference on its block, so the caller keeps and must later release
// its own reference. Adding a stream drops the cached declaration, because the format list
// changed.
bool GeometryBinding::addStream(VertexBlock* block)
{
    if (block == nullptr) {
        return false;
    }
    if (streamCount >= kMaxBindingStreams) {
        logWarning("buffers: a geometry binding takes at most %d streams", kMaxBindingStreams);
        return false;
    }
    streams[streamCount++] = block;
    declaration = nullptr;
    // Only the first stream sets the vertex count and, without an index block, the primitive
    // count. Example: kind 3 with a 12-vertex block gives 4 primitives.
    if (streamCount == 1) {
        baseVertexIndex = 0;
        vertexCount = block->count;
        if (indexBlock == nullptr) {
            primitiveCount = primitivesForVertices(primitiveKind, vertexCount);
        }
    }
    updateIds();
    ++block->references;
    return true;
}

// Replaces the index block without adding a reference, so the binding takes over the caller's
// reference and clear releases it later. Setting the block already held does not release it.
void GeometryBinding::setIndexBlock(IndexBlock* block)
{
    if (indexBlock != nullptr && indexBlock != block) {
        releaseIndexBlock(indexBlock);
    }
    indexBlock = block;
    updateIds();
}

// Releases every stream reference and resets the counts that came from the streams. primitiveCount
// is kept while an index block is set, since it then comes from the indices.
void GeometryBinding::releaseStreams()
{
    for (int32_t s = 0; s < streamCount; ++s) {
        releaseVertexBlock(streams[s]);
        streams[s] = nullptr;
    }
    streamCount = 0;
    declaration = nullptr;
    baseVertexIndex = 0;
    vertexCount = 0;
    if (indexBlock == nullptr) {
        primitiveCount = 0;
    }
    updateIds();
}

// Releases the index block first, so releaseStreams sees no index block and also zeroes the
// primitive count. releaseIndexBlock ignores null, so clearing an empty binding is harmless.
void GeometryBinding::clear()
{
    releaseIndexBlock(indexBlock);
    indexBlock = nullptr;
    startIndex = 0;
    primitiveCount = 0;
    minVertexIndex = 0;
    releaseStreams();
}

// Copies another binding and then adds one reference to each shared block. Both bindings can then
// release independently.
void GeometryBinding::assign(const GeometryBinding& other)
{
    // Without this guard, clear would release the blocks before they were copied back from the
    // same binding.
    if (&other == this) {
        return;
    }
    clear();
    primitiveKind = other.primitiveKind;
    indexBlock = other.indexBlock;
    streamCount = other.streamCount;
    std::copy(std::begin(other.streams), std::end(other.streams), streams);
    declaration = other.declaration;
    startIndex = other.startIndex;
    primitiveCount = other.primitiveCount;
    baseVertexIndex = other.baseVertexIndex;
    minVertexIndex = other.minVertexIndex;
    vertexCount = other.vertexCount;
    indexBufferId = other.indexBufferId;
    vertexBufferId = other.vertexBufferId;
    if (indexBlock != nullptr) {
        ++indexBlock->references;
    }
    for (int32_t s = 0; s < streamCount; ++s) {
        if (streams[s] != nullptr) {
            ++streams[s]->references;
        }
    }
}

void GeometryBinding::bind()
{
    if (renderDevice == nullptr) {
        return;
    }
    // A record reused for other streams (after the cache was emptied) is looked up again.
    if (declaration != nullptr) {
        // A cached record is reused only if it has a device declaration and still lists exactly
        // the current stream formats in order; otherwise it is looked up again.
        bool same = declaration->declaration != nullptr && declaration->streamCount == streamCount;
        for (int32_t s = 0; same && s < streamCount; ++s) {
            same = streams[s] != nullptr && streams[s]->buffer != nullptr
                && declaration->formats[s] == streams[s]->buffer->format;
        }
        if (!same) {
            declaration = nullptr;
        }
    }
    if (declaration == nullptr) {
        declaration = findDeclaration(*this);
    }
    // Sets the declaration, or null when none could be found or made.
    renderDevice->SetVertexDeclaration(declaration != nullptr ? declaration->declaration : nullptr);
    for (int32_t s = 0; s < streamCount; ++s) {
        VertexBlock* block = streams[s];
        if (block == nullptr || block->buffer == nullptr) {
            continue;
        }
        const VertexFormat* format = vertexFormat(block->buffer->format);
        int32_t stride = vertexFormatStride(block->buffer->format);
        // Each stream is bound at its format's stream number, offset in bytes to the block's
        // start, with the format's stride. Example: start 100 and stride 24 give offset 2400.
        renderDevice->SetStreamSource(static_cast<UINT>(format != nullptr ? format->stream : 0),
            block->buffer->buffer, static_cast<UINT>(block->start * stride), static_cast<UINT>(stride));
        ++renderStats.streamSources;
    }
    // Indices are set only when an index block with a buffer is present; an earlier binding's
    // index buffer otherwise stays set on the device.
    if (indexBlock != nullptr && indexBlock->buffer != nullptr) {
        renderDevice->SetIndices(indexBlock->buffer->buffer);
        ++renderStats.indexBuffers;
    }
}

// Allocates a static block of count vertices and fills it in one whole-block lock. byteCount must
// not exceed count times the format's stride, since memcpy writes that many bytes into the locked
// range.
VertexBlock* makeVertexBlock(int32_t format, uint32_t count, const void* bytes, uint32_t byteCount)
{
    VertexBlock* block = allocVertexBlock(static_cast<int32_t>(count), format);
    if (block == nullptr) {
        return nullptr;
    }
    void* target = lockVertexBlock(0, block);
    if (target == nullptr) {
        // A failed lock releases the block, which also destroys a buffer made only for it.
        releaseVertexBlock(block);
        return nullptr;
    }
    std::memcpy(target, bytes, byteCount);
    unlockVertexBlock(block);
    return block;
}
