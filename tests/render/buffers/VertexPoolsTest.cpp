// Vertex and index buffer pools and geometry bindings on the null back end.
#include "render/buffers/VertexPools.h"

#include "foundation/files/FileWriter.h"
#include "foundation/log/Log.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/drawqueue/DrawQueue.h"

#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture giving each test a null render device with render resources over it, plus a temp
// directory for dump files. It records how many vertex buffers are live at the start, so each test
// can check that everything it allocated was given back.
class VertexPoolsTest : public ::testing::Test {
protected:
    // SetUp zeroes renderStats so the bind counters checked later count only this test's calls.
    // buffersBefore includes buffers that exist before any test allocation, such as the draw
    // queue's instance-index stream in the dump test.
    void SetUp() override
    {
        // Builtin format 1 is the format for most static allocations here; its stride is 32, so
        // each of its buffers holds 32 * 65536 bytes.
        format1 = builtinVertexFormat(1);
        buffersBefore = vertexBuffersInUse();
        renderStats = RenderStats {};
    }
    // Runs a dump function into a temp file and returns the file's bytes. The inner braces end the
    // writer's lifetime before the file is read back, so the read sees what the dump wrote.
    std::string dumpText(void (*dump)(core::FileWriter&))
    {
        std::string path = dir.file("dump.txt");
        {
            core::FileWriter writer;
            EXPECT_TRUE(writer.open(path));
            dump(writer);
        }
        return testing_support::readFileBytes(path);
    }

    testing_support::TempDir dir;
    testing_support::NullRenderDevice null;
    // Members are initialised in declaration order, so the null device exists before this scope
    // takes its direct3D, device and window.
    testing_support::RenderResourcesScope resources { null.direct3D, null.device, null.window };
    // Stays -1 until SetUp looks up the builtin format.
    int32_t format1 = -1;
    int32_t buffersBefore = 0;
};

// Builds a format on the given stream by appending the elements in order and counting them in
// elementCount. The list must fit the elements array; callers here pass one to three elements.
VertexFormat formatOf(int32_t stream, std::initializer_list<VertexFormatElement> elements)
{
    VertexFormat format;
    format.stream = stream;
    for (const VertexFormatElement& e : elements) {
        format.elements[format.elementCount++] = e;
    }
    return format;
}

} // namespace

// Builtin formats 0 to 3 have ids equal to their index. A format equal to a registered one returns
// the existing id rather than a new entry.
TEST_F(VertexPoolsTest, FormatsRegisterOnceWithTheirStrides)
{
    const int32_t strides[4] = { 24, 32, 36, 40 };
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(builtinVertexFormat(i), i);
        EXPECT_EQ(vertexFormatStride(i), strides[i]);
    }
    int32_t count = vertexFormatCount();
    // Position float3 (12) + normal float3 (12) + texcoord float2 (8) = 32 bytes, the same layout
    // and stride as builtin 1, so registering it returns 1.
    VertexFormat same = formatOf(0,
        { { VertexUsagePosition, D3DDECLTYPE_FLOAT3, 0 }, { VertexUsageNormal, D3DDECLTYPE_FLOAT3, 0 },
            { VertexUsageTexCoord, D3DDECLTYPE_FLOAT2, 0 } });
    EXPECT_EQ(registerVertexFormat(same), 1);
    same.stream = 2;
    EXPECT_EQ(registerVertexFormat(same), count); // another stream is another format
    EXPECT_EQ(vertexFormatCount(), count + 1);

    // Each of the three rejected formats logs one message: an element of unused type, a usage of
    // 9, and an element count of kMaxFormatElements + 1.
    QCC::LogCapture log;
    EXPECT_EQ(registerVertexFormat(formatOf(0, { { VertexUsagePosition, D3DDECLTYPE_UNUSED, 0 } })), -1);
    EXPECT_EQ(registerVertexFormat(formatOf(0, { { 9, D3DDECLTYPE_FLOAT3, 0 } })), -1);
    VertexFormat tooMany = same;
    tooMany.elementCount = kMaxFormatElements + 1;
    EXPECT_EQ(registerVertexFormat(tooMany), -1);
    EXPECT_EQ(log.count(), 3u);
    // The registry holds 64 formats.
    for (int32_t i = 0; vertexFormatCount() < kMaxVertexFormats; ++i) {
        // The usage index i differs for each format, so no fill format matches an earlier one and
        // each call adds exactly one entry until kMaxVertexFormats is reached.
        ASSERT_GE(registerVertexFormat(formatOf(0, { { VertexUsageTexCoord, D3DDECLTYPE_FLOAT1, i } })), 0);
    }
    // Once the registry is full, a new format gets -1 and a log line rather than replacing an
    // entry.
    EXPECT_EQ(registerVertexFormat(formatOf(0, { { VertexUsageTexCoord, D3DDECLTYPE_FLOAT4, 7 } })), -1);
    EXPECT_TRUE(log.contains("registry of 64 vertex formats is full"));
}

// Buffers hold 65536 vertices. 40000 + 40000 cannot share one buffer, so b opens a second. c needs
// 25000, and 40000 + 25000 = 65000 still fits after a, so first fit puts c in a's buffer at start
// 40000.
TEST_F(VertexPoolsTest, StaticBlocksTakeTheFirstGapThatFits)
{
    VertexBlock* a = allocVertexBlock(40000, format1);
    VertexBlock* b = allocVertexBlock(40000, format1);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_NE(a->buffer, b->buffer);
    VertexBlock* c = allocVertexBlock(25000, format1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->buffer, a->buffer);
    EXPECT_EQ(c->start, 40000);
    EXPECT_EQ(vertexBuffersInUse(), buffersBefore + 2);
    // Static buffers are sized for a full 65536 vertices of the 32-byte format and live in the
    // managed pool.
    EXPECT_EQ(a->buffer->desc.Size, 32u * 65536u);
    EXPECT_EQ(a->buffer->desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(a->buffer->desc.Usage, D3DUSAGE_WRITEONLY);

    // A buffer goes with its last block; the next request makes a new one.
    releaseVertexBlock(b);
    // b was the only block in its buffer, so releasing b frees that buffer. d needs 30000, but a's
    // buffer has only 536 vertices left, so d gets a new buffer.
    EXPECT_EQ(vertexBuffersInUse(), buffersBefore + 1);
    VertexBlock* d = allocVertexBlock(30000, format1);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->buffer, a->buffer);
    EXPECT_EQ(vertexBuffersInUse(), buffersBefore + 2);

    // A static lock covers the block; more than the block is refused.
    auto* data = static_cast<uint8_t*>(lockVertexBlock(0, c));
    ASSERT_NE(data, nullptr);
    unlockVertexBlock(c);
    QCC::LogCapture log;
    // A lock count past the block's own 25000 vertices returns null and logs, even though the
    // buffer has room after c.
    EXPECT_EQ(lockVertexBlock(25001, c), nullptr);
    EXPECT_TRUE(log.contains("25001 vertices of a block of 25000"));
    for (VertexBlock* block : { a, c, d }) {
        releaseVertexBlock(block);
    }
    EXPECT_EQ(vertexBuffersInUse(), buffersBefore);
}

TEST_F(VertexPoolsTest, RequestsPastThePoolsAreRefused)
{
    QCC::LogCapture log;
    // 65537 is one more than a buffer holds, so no buffer can take it. The check on the next line
    // shows no buffer was created for the failed request.
    EXPECT_EQ(allocVertexBlock(65537, format1), nullptr);
    EXPECT_TRUE(log.contains("65537 vertices fits no buffer"));
    EXPECT_EQ(vertexBuffersInUse(), buffersBefore); // no empty buffer left behind
    EXPECT_EQ(allocIndexBlock(65537), nullptr);
    EXPECT_EQ(indexBuffersInUse(), 0);
    // Format 99 is not registered, so the request fails.
    EXPECT_EQ(allocVertexBlock(10, 99), nullptr);
    // Exactly 65536 vertices fills one whole buffer and is accepted.
    VertexBlock* full = allocVertexBlock(65536, format1);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->count, 65536);
    releaseVertexBlock(full);

    std::vector<VertexBlock*> blocks;
    // Uses up the block table one vertex at a time. The log line below gives its size as 8192.
    // Once it is empty, both static and dynamic requests fail.
    while (freeVertexBlocks() > 0) {
        blocks.push_back(allocVertexBlock(1, format1));
        ASSERT_NE(blocks.back(), nullptr);
    }
    EXPECT_EQ(allocVertexBlock(1, format1), nullptr);
    EXPECT_EQ(allocDynamicVertexBlock(format1), nullptr);
    EXPECT_TRUE(log.contains("all 8192 vertex blocks are in use"));
    for (VertexBlock* block : blocks) {
        releaseVertexBlock(block);
    }
    std::vector<IndexBlock*> indices;
    // Index blocks have their own table, 4096 entries per the log, and it is drained the same way.
    while (freeIndexBlocks() > 0) {
        indices.push_back(allocIndexBlock(2));
        ASSERT_NE(indices.back(), nullptr);
    }
    EXPECT_EQ(allocIndexBlock(2), nullptr);
    EXPECT_TRUE(log.contains("all 4096 index blocks are in use"));
    for (IndexBlock* block : indices) {
        releaseIndexBlock(block);
    }
    EXPECT_EQ(vertexBuffersInUse(), buffersBefore);
    EXPECT_EQ(indexBuffersInUse(), 0);
}

TEST_F(VertexPoolsTest, DynamicBlocksWrapWithDiscard)
{
    // A dynamic block starts empty and takes its size from each lock. It lives in a default-pool
    // buffer created with dynamic and write-only usage.
    VertexBlock* block = allocDynamicVertexBlock(builtinVertexFormat(0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->count, 0);
    EXPECT_TRUE(block->buffer->dynamic);
    EXPECT_EQ(block->buffer->desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(block->buffer->desc.Usage, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    struct Step {
        int32_t count;
        int32_t start;
        int32_t cursor;
        DWORD flags;
    };
    // Trace: 40000 discards and starts at 0. 30000 does not fit after 40000 (70000 > 65536), so it
    // discards and restarts at 0. 1000 follows at 30000 with no-overwrite. 34535 follows at 31000,
    // and the cursor ends at 65535. One more vertex would reach 65536, so that lock discards and
    // starts at 0 again.
    const Step steps[] = { { 40000, 0, 40000, D3DLOCK_DISCARD }, { 30000, 0, 30000, D3DLOCK_DISCARD },
        { 1000, 30000, 31000, D3DLOCK_NOOVERWRITE }, { 34535, 31000, 65535, D3DLOCK_NOOVERWRITE },
        { 1, 0, 1, D3DLOCK_DISCARD } };
    for (const Step& s : steps) {
        DWORD flags = 0;
        ASSERT_NE(lockVertexBlock(s.count, block, &flags), nullptr) << s.count;
        unlockVertexBlock(block);
        EXPECT_EQ(block->start, s.start) << s.count;
        EXPECT_EQ(block->count, s.count);
        EXPECT_EQ(block->buffer->cursor, s.cursor) << s.count;
        // Every dynamic lock also carries D3DLOCK_NOSYSLOCK.
        EXPECT_EQ(flags, s.flags | D3DLOCK_NOSYSLOCK) << s.count;
    }
    // A second dynamic block shares the format's one dynamic buffer.
    VertexBlock* other = allocDynamicVertexBlock(builtinVertexFormat(0));
    // A second dynamic block of the same format goes into the same buffer, so both blocks write
    // into one cursor.
    EXPECT_EQ(other->buffer, block->buffer);
    releaseVertexBlock(other);
    releaseVertexBlock(block);
    EXPECT_EQ(vertexBuffersInUse(), buffersBefore);
}

TEST_F(VertexPoolsTest, DeviceLossDropsOnlyDefaultPoolBuffers)
{
    d3d9::DeviceControl* control = d3d9::control(null.device);
    VertexBlock* dynamic = allocDynamicVertexBlock(builtinVertexFormat(0));
    VertexBlock* fixed = allocVertexBlock(100, format1);
    ASSERT_TRUE(dynamic != nullptr && fixed != nullptr);
    // Locking 500 vertices moves the cursor off 0, so the reset of the cursor after the loss can
    // be seen.
    lockVertexBlock(500, dynamic);
    unlockVertexBlock(dynamic);
    // Counted after the dynamic buffer exists, so losing the device should lower this count by
    // exactly one.
    size_t defaultPool = control->liveResourceCount(D3DPOOL_DEFAULT);

    onLostDeviceVertexPools();
    onLostDeviceIndexPools();
    // Only the default-pool dynamic buffer is dropped, and its cursor goes back to 0. The managed
    // static buffer keeps its device buffer, and locks on the dropped buffer fail until reset.
    EXPECT_EQ(dynamic->buffer->buffer, nullptr);
    EXPECT_EQ(dynamic->buffer->cursor, 0);
    EXPECT_NE(fixed->buffer->buffer, nullptr);
    EXPECT_EQ(control->liveResourceCount(D3DPOOL_DEFAULT), defaultPool - 1);
    EXPECT_EQ(lockVertexBlock(10, dynamic), nullptr);

    onResetDeviceVertexPools();
    onResetDeviceIndexPools();
    ASSERT_NE(dynamic->buffer->buffer, nullptr);
    D3DVERTEXBUFFER_DESC desc {};
    dynamic->buffer->buffer->GetDesc(&desc);
    // Reset recreates the dynamic buffer at 24 * 65536 bytes, format 0's stride times the buffer
    // size. The first lock after that discards.
    EXPECT_EQ(desc.Size, 24u * 65536u);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    DWORD flags = 0;
    EXPECT_NE(lockVertexBlock(10, dynamic, &flags), nullptr);
    EXPECT_EQ(flags & D3DLOCK_DISCARD, D3DLOCK_DISCARD);
    unlockVertexBlock(dynamic);
    releaseVertexBlock(dynamic);
    releaseVertexBlock(fixed);
}

TEST_F(VertexPoolsTest, BindingsCountPrimitivesAndHoldReferences)
{
    struct Case {
        int32_t kind;
        int32_t vertices;
        int32_t primitives;
    };
    // Kind k maps to D3DPRIMITIVETYPE k + 1. For 300 vertices: a point list gives 300, a line list
    // 150, a line strip 299, a triangle list 100, and a triangle strip or fan 298.
    const Case cases[] = { { 0, 300, 300 }, { 1, 300, 150 }, { 2, 300, 299 }, { 3, 300, 100 },
        { 4, 300, 298 }, { 5, 300, 298 } };
    for (const Case& c : cases) {
        GeometryBinding binding;
        binding.primitiveKind = c.kind;
        VertexBlock* block = allocVertexBlock(c.vertices, format1);
        ASSERT_TRUE(binding.addStream(block));
        // The binding's own reference keeps the block alive, so block is still read below with
        // references at 1. The binding's destruction at the end of each pass frees the buffer.
        releaseVertexBlock(block); // the binding keeps its own reference
        EXPECT_EQ(binding.primitiveCount, c.primitives) << c.kind;
        EXPECT_EQ(binding.vertexCount, c.vertices);
        EXPECT_EQ(binding.primitiveType(), static_cast<D3DPRIMITIVETYPE>(c.kind + 1));
        EXPECT_EQ(block->references, 1);
    }
    EXPECT_EQ(vertexBuffersInUse(), buffersBefore);

    GeometryBinding indexed;
    VertexBlock* vertices = allocVertexBlock(24, format1);
    indexed.setIndexBlock(allocIndexBlock(36));
    // With an index block set, addStream leaves this caller-set count alone instead of deriving
    // one from the vertex count.
    indexed.primitiveCount = 12;
    ASSERT_TRUE(indexed.addStream(vertices));
    releaseVertexBlock(vertices);
    EXPECT_EQ(indexed.primitiveCount, 12); // an index block keeps the caller's count
    EXPECT_EQ(indexed.vertexBufferId, static_cast<uint8_t>(vertices->buffer->id));
    // The id word packs the index buffer id into the low byte and the vertex buffer id into the
    // next byte.
    EXPECT_EQ(indexed.idWord(),
        static_cast<uint32_t>(indexed.indexBlock->buffer->id) | (indexed.vertexBufferId << 8u));
    {
        // assign takes an extra reference on each stream block and on the index block. Both counts
        // drop back to 1 when the copy goes out of scope.
        GeometryBinding copy;
        copy.assign(indexed);
        EXPECT_EQ(vertices->references, 2);
        EXPECT_EQ(indexed.indexBlock->references, 2);
        EXPECT_EQ(copy.primitiveCount, 12);
    }
    EXPECT_EQ(vertices->references, 1);
    // The binding already has one stream, so kMaxBindingStreams - 1 more fill it, and the next one
    // is refused with a log line.
    for (int32_t i = 0; i < kMaxBindingStreams - 1; ++i) {
        EXPECT_TRUE(indexed.addStream(vertices));
    }
    QCC::LogCapture log;
    EXPECT_FALSE(indexed.addStream(vertices));
    EXPECT_TRUE(log.contains("at most 4 streams"));
    // releaseStreams drops only the streams and keeps primitiveCount. clear also zeroes the count
    // and releases the index block, so no index buffer stays in use.
    indexed.releaseStreams();
    EXPECT_EQ(indexed.streamCount, 0);
    EXPECT_EQ(indexed.primitiveCount, 12);
    indexed.clear();
    EXPECT_EQ(indexed.primitiveCount, 0);
    EXPECT_EQ(vertexBuffersInUse(), buffersBefore);
    EXPECT_EQ(indexBuffersInUse(), 0);
}

TEST_F(VertexPoolsTest, BindSetsDeclarationStreamsAndIndices)
{
    d3d9::DeviceControl* control = d3d9::control(null.device);
    // A second format on stream 1 with a single float4 texcoord of usage index 1.
    int32_t second = registerVertexFormat(formatOf(1, { { VertexUsageTexCoord, D3DDECLTYPE_FLOAT4, 1 } }));
    GeometryBinding binding;
    VertexBlock* a = allocVertexBlock(10, format1);
    VertexBlock* b = allocVertexBlock(10, second);
    VertexBlock* c = allocVertexBlock(10, builtinVertexFormat(0));
    binding.setIndexBlock(allocIndexBlock(30));
    binding.addStream(a);
    binding.addStream(b);
    binding.addStream(c); // stream 0 again: the declaration says so
    control->resetCallCounts();
    // One bind merges the three formats into one declaration, sets it, sets three stream sources
    // and sets the indices once. renderStats counts the same calls.
    binding.bind();
    EXPECT_EQ(control->callCount(d3d9::Call::CreateVertexDeclaration), 1u);
    EXPECT_EQ(control->callCount(d3d9::Call::SetVertexDeclaration), 1u);
    EXPECT_EQ(control->callCount(d3d9::Call::SetStreamSource), 3u);
    EXPECT_EQ(control->callCount(d3d9::Call::SetIndices), 1u);
    EXPECT_EQ(renderStats.streamSources, 3);
    EXPECT_EQ(renderStats.indexBuffers, 1);
    ASSERT_NE(binding.declaration, nullptr);
    std::vector<D3DVERTEXELEMENT9> elements(17);
    UINT count = 17;
    binding.declaration->declaration->GetDeclaration(elements.data(), &count);
    // Format 1's three elements sit at offsets 0, 12 and 24. The stream-1 texcoord is element 3.
    // Format 0's elements restart at offset 0 on stream 0, and element 5 is its vertex colour.
    ASSERT_EQ(count, 8u); // 3 + 1 + 3 and the end
    EXPECT_EQ(elements[2].Offset, 24);
    EXPECT_EQ(elements[3].Stream, 1);
    EXPECT_EQ(elements[3].Usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(elements[3].UsageIndex, 1);
    EXPECT_EQ(elements[4].Stream, 0);
    EXPECT_EQ(elements[4].Offset, 0);
    EXPECT_EQ(elements[5].Usage, D3DDECLUSAGE_COLOR);

    // The same streams reuse the cached declaration.
    GeometryBinding again;
    again.assign(binding);
    // With the declaration cleared, bind must look it up again. It finds the cached one for the
    // same streams, and the create count stays at 1.
    again.declaration = nullptr;
    again.bind();
    EXPECT_EQ(again.declaration, binding.declaration);
    EXPECT_EQ(control->callCount(d3d9::Call::CreateVertexDeclaration), 1u);
    for (VertexBlock* block : { a, b, c }) {
        releaseVertexBlock(block);
    }
}

TEST_F(VertexPoolsTest, DumpsDescribeBuffersAndBlocks)
{
    // The instance-index stream of the draw queue is there from the start.
    VertexBlock* fixed = allocVertexBlock(100, format1);
    VertexBlock* dynamic = allocDynamicVertexBlock(builtinVertexFormat(0));
    IndexBlock* indices = allocIndexBlock(600);
    // Buffer memory 3840k is 256k + 2048k + 1536k, each stride times 65536 for strides 4, 32 and
    // 24. Unused memory 2299k is 255k + 2044k, the two static buffers' free space; the dynamic
    // buffer adds none. 100 vertices of 32 bytes take about 3k of the 2048k.
    EXPECT_EQ(dumpText(dumpVertexPools),
        "**Vertex Pools state dump**\n"
        "\n\tbuffer format: bin,\n\tbuffer stream = 1\n\tbuffer format size = 4\n\tbuffer dynamic = false\n"
        "\tpools in buffer = 1\n\tfree space in buffer = 255k\n"
        "\n\tbuffer format: pos,norm,tc,\n\tbuffer stream = 0\n\tbuffer format size = 32\n"
        "\tbuffer dynamic = false\n\tpools in buffer = 1\n\tfree space in buffer = 2044k\n"
        "\n\tbuffer format: pos,vc,tc,\n\tbuffer stream = 0\n\tbuffer format size = 24\n\tbuffer dynamic = "
        "true\n"
        "\n**Vertex buffers summar**\n"
        "Vertex buffers: 3\nVertex pools: 3\nVertex declarations: 5\nVertex buffers memory: 3840k\n"
        "Vertex buffers unused memory: 2299k\nDynamic buffers: 1\n");
    // Index memory is 128k for one buffer, and 600 indices leave 126k of it unused.
    EXPECT_EQ(dumpText(dumpIndexPools),
        "**Index Pools state dump**\n\tIndex buffers: 1\n\tIndex pools: 1\n\tIndex buffers memory: 128k\n"
        "\tIndex buffers unused memory: 126k\n\tDynamic Buffers = 0\n");
    releaseVertexBlock(fixed);
    releaseVertexBlock(dynamic);
    releaseIndexBlock(indices);
}
