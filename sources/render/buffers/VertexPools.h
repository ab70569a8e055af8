// Vertex and index buffer pools: meshes, models, particles and decals ask
// for blocks (ranges of vertices of a registered format, ranges of 16-bit
// indices) inside large shared buffers of 65536 vertices or indices, and
// tie them together with a GeometryBinding.
//
// Rules of the pools:
// - Records (256 vertex and 256 index buffers), blocks (8192 vertex, 4096
//   index), formats (64) and declarations (32 per stream-0 format) come
//   from fixed pools; a request past any of them is refused (null or -1)
//   with a log line, and so is a request for more than 65536 vertices or
//   indices, which no buffer can hold.
// - Static buffers are managed and survive a device reset; each format has
//   at most one dynamic vertex buffer, in the default pool, released on
//   device loss and made again after the reset. Index buffers are managed.
// - A block starts with one reference; a buffer goes with its last block.
// Main thread only.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>

namespace core {
class FileWriter;
}

enum VertexUsageKind : int32_t {
    VertexUsagePosition = 0, // "pos"
    VertexUsageNormal = 1, // "norm"
    VertexUsageColor = 2, // "vc"
    VertexUsageTexCoord = 3, // "tc"
    VertexUsageTangent = 4, // "tan"
    VertexUsageBinormal = 5, // "bin"
    VertexUsageBlendWeight = 6, // "bw"
    VertexUsageBlendIndices = 7, // "bi"
};

constexpr int32_t kMaxVertexFormats = 64;
constexpr int32_t kMaxFormatElements = 16;
constexpr int32_t kVertexBufferRecords = 256;
constexpr int32_t kVertexBlockPool = 8192;
constexpr int32_t kIndexBufferRecords = 256;
constexpr int32_t kIndexBlockPool = 4096;
constexpr int32_t kMaxDeclarationsPerFormat = 32;
constexpr int32_t kMaxBindingStreams = 4;
constexpr int32_t kBufferVertices = 65536;
constexpr int32_t kBufferIndices = 65536;

// "pos", "norm", ...; "?" for other kinds.
const char* vertexUsageName(int32_t kind);

struct VertexFormatElement {
    int32_t usage = 0; // VertexUsageKind
    int32_t type = 0; // D3DDECLTYPE
    int32_t usageIndex = 0;
};

struct VertexFormat {
    int32_t stream = 0;
    int32_t elementCount = 0;
    VertexFormatElement elements[kMaxFormatElements];
};

struct VertexBuffer;
struct IndexBuffer;

struct VertexBlock {
    VertexBuffer* buffer = nullptr;
    int32_t start = 0;
    int32_t count = 0;
    int32_t references = 0;
    VertexBlock* prev = nullptr;
    VertexBlock* next = nullptr;
};

struct IndexBlock {
    IndexBuffer* buffer = nullptr;
    int32_t start = 0;
    int32_t count = 0;
    int32_t references = 0;
    IndexBlock* prev = nullptr;
    IndexBlock* next = nullptr;
};

struct VertexBuffer {
    int32_t format = -1;
    IDirect3DVertexBuffer9* buffer = nullptr;
    D3DVERTEXBUFFER_DESC desc {};
    VertexBlock first; // sentinels {0, 0} and {65536, 0}
    VertexBlock last;
    bool dynamic = false;
    int32_t cursor = 0;
    bool inUse = false;
    int32_t id = 0; // position in the pool
};

struct IndexBuffer {
    IDirect3DIndexBuffer9* buffer = nullptr;
    D3DINDEXBUFFER_DESC desc {};
    IndexBlock first;
    IndexBlock last;
    bool dynamic = false;
    int32_t cursor = 0;
    bool inUse = false;
    int32_t id = 0;
};

// The index of an equal registered format (same stream and elements), else
// appends it; -1 when the registry is full or the format is malformed.
int32_t registerVertexFormat(const VertexFormat& format);
// Registers the four built-in formats (device-resource creation).
void registerBuiltinVertexFormats();
// The registry index of built-in format 0 to 3, or -1 before registration.
int32_t builtinVertexFormat(int32_t number);
const VertexFormat* vertexFormat(int32_t index);
int32_t vertexFormatStride(int32_t index);
int32_t vertexFormatCount();

// First fit in the static buffers of the format, else a new static buffer.
VertexBlock* allocVertexBlock(int32_t count, int32_t format);
// An empty block at the end of the format's dynamic buffer (made when missing).
VertexBlock* allocDynamicVertexBlock(int32_t format);
// Locks `count` vertices of the block; null on failure. A dynamic block
// moves to the buffer's write cursor (start 0 with D3DLOCK_DISCARD when the
// rest does not fit, else D3DLOCK_NOOVERWRITE); a static block locks its own
// range (count 0: all of it). `flagsUsed` receives the lock flags. The
// caller unlocks with unlockVertexBlock.
void* lockVertexBlock(int32_t count, VertexBlock* block, DWORD* flagsUsed = nullptr);
// A static block of `count` vertices of the format filled with the bytes;
// null when the pools refuse.
VertexBlock* makeVertexBlock(int32_t format, uint32_t count, const void* bytes, uint32_t byteCount);
void unlockVertexBlock(VertexBlock* block);
void releaseVertexBlock(VertexBlock* block);

IndexBlock* allocIndexBlock(int32_t count);
void* lockIndexBlock(IndexBlock* block);
void unlockIndexBlock(IndexBlock* block);
void releaseIndexBlock(IndexBlock* block);

void onLostDeviceVertexPools();
void onLostDeviceIndexPools();
void onResetDeviceVertexPools();
void onResetDeviceIndexPools();
// Shut-down: every buffer goes, and the vertex formats are forgotten.
void releaseAllVertexBuffers();
void releaseAllIndexBuffers();
void releaseAllVertexDeclarations();

int32_t vertexBuffersInUse();
int32_t indexBuffersInUse();
int32_t freeVertexBlocks();
int32_t freeIndexBlocks();
// The buffer record at a pool position, null when unused.
VertexBuffer* vertexBufferRecord(int32_t id);

// The state dumps "ip" and "vp".
void dumpIndexPools(core::FileWriter& writer);
void dumpVertexPools(core::FileWriter& writer);
void registerIndexPoolDump();
void registerVertexPoolDump();

// A cached vertex declaration: the streams' formats it was built for.
struct VertexDeclarationRecord {
    IDirect3DVertexDeclaration9* declaration = nullptr;
    int32_t elementCount = 0;
    D3DVERTEXELEMENT9 elements[kMaxFormatElements + 1] {};
    int32_t streamCount = 0;
    int32_t formats[kMaxBindingStreams] = {};
};

// Up to four vertex blocks and an optional index block, the primitive kind
// and the ranges to draw. Owns one reference of every block it holds.
class GeometryBinding {
public:
    GeometryBinding() = default;
    ~GeometryBinding();
    GeometryBinding(const GeometryBinding&) = delete;
    GeometryBinding& operator=(const GeometryBinding&) = delete;

    // Appends a stream (a reference is added); false when four are bound.
    bool addStream(VertexBlock* block);
    // Takes over the caller's reference of the block (null for none).
    void setIndexBlock(IndexBlock* block);
    void releaseStreams();
    void clear();
    // Clears this binding, copies the other one and adds a reference to each block.
    void assign(const GeometryBinding& other);
    // Declaration, streams and indices to the device.
    void bind();
    // The second key of the draw-queue order: index id low, vertex id next.
    uint32_t idWord() const
    {
        return static_cast<uint32_t>(indexBufferId) | (static_cast<uint32_t>(vertexBufferId) << 8);
    }
    D3DPRIMITIVETYPE primitiveType() const { return static_cast<D3DPRIMITIVETYPE>(primitiveKind + 1); }

    int32_t primitiveKind = 3; // 0 point list .. 5 triangle fan
    IndexBlock* indexBlock = nullptr;
    int32_t streamCount = 0;
    VertexBlock* streams[kMaxBindingStreams] = {};
    VertexDeclarationRecord* declaration = nullptr;
    int32_t startIndex = 0;
    int32_t primitiveCount = 0;
    int32_t baseVertexIndex = 0;
    int32_t minVertexIndex = 0;
    int32_t vertexCount = 0;
    uint8_t indexBufferId = 0;
    uint8_t vertexBufferId = 0;
    uint8_t padding[2] = {};

private:
    void updateIds();
};

// Primitives of n vertices drawn without indices.
int32_t primitivesForVertices(int32_t primitiveKind, int32_t vertices);
