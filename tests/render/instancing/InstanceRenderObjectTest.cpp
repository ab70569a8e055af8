// Instanced drawing on the null back end: batches per mesh, the calls of 40
// (or 51 / matrices) copies, the instance buffers' layouts, shadow batches,
// textures, and what is refused.
#include "render/instancing/InstanceRenderObject.h"

#include "foundation/log/Log.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/fx/EffectManager.h"
#include "render/instancing/InstanceBuffer.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/SkinnedMesh.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include "support/MeshFileWriter.h"
#include "support/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace testing_support;

namespace {

const float kOrigin[3] = { 0, 0, 0 };
// The box mesh has 12 triangles, so each copy draws 12 primitives.
constexpr UINT kBoxFaces = 12;

class InstancingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(models.device->device(), nullptr);
        scene = std::make_unique<CSceneManager>(models.device->device());
        // The mesh is requested as crate.obj, and its buffer later reports crate.bin, so the
        // loader reads the .bin file written here.
        models.writeFile("crate.bin", meshFileBytes(boxMesh(1, kOrigin, 0xFFFFFFFFu)));
        models.writeFile("soldier.skin", skinnedMeshFileBytes(twoBoneMesh(0.5f, 1.0f)));
        crate = models.meshes->getMesh("crate.obj", 1.0f);
        soldier = models.meshes->getSkinnedMesh("soldier.skin", 1.0f);
        ASSERT_TRUE(crate);
        ASSERT_TRUE(soldier);
        // Empty names give the renderer its default effects, OFSIRenderObject and OFSI_ShadowMap.
        renderer = std::make_unique<InstanceRenderObject>("", scene.get(), "");
        // The control records each device call the null back end receives, so the tests can count
        // the draws.
        control = d3d9::control(models.device->device());
    }
    void TearDown() override
    {
        // The renderer holds the scene, so it is destroyed first.
        renderer.reset();
        scene.reset();
    }

    static D3DXMATRIX at(float x, float y, float z)
    {
        D3DXMATRIX m;
        D3DXMatrixTranslation(&m, x, y, z);
        return m;
    }

    // The primitive counts of the indexed draws one Render makes.
    std::vector<UINT> drawsOf(Effect* effect)
    {
        // Clearing first means only this Render's calls are counted; calls other than indexed
        // draws are skipped below.
        control->clearDraws();
        renderer->Render(effect);
        std::vector<UINT> counts;
        for (const d3d9::DrawRecord& draw : control->draws()) {
            if (draw.call == d3d9::Call::DrawIndexedPrimitive) {
                counts.push_back(draw.primitiveCount);
            }
        }
        return counts;
    }

    ModelScene models;
    std::unique_ptr<CSceneManager> scene;
    SharedPtr<Mesh> crate;
    SharedPtr<SkinnedMesh> soldier;
    std::unique_ptr<InstanceRenderObject> renderer;
    d3d9::DeviceControl* control = nullptr;
};

// The bytes of an instance buffer's vertices.
std::vector<uint8_t> vertexBytes(const InstanceBuffer& buffer)
{
    D3DVERTEXBUFFER_DESC desc {};
    buffer.vertexBuffer->GetDesc(&desc);
    std::vector<uint8_t> bytes(desc.Size);
    void* data = nullptr;
    // If the lock fails, the bytes stay zero.
    if (SUCCEEDED(buffer.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
        std::memcpy(bytes.data(), data, bytes.size());
        buffer.vertexBuffer->Unlock();
    }
    return bytes;
}

float floatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value = 0.0f;
    // Copying the bytes reads the float without an unaligned or type-punned access.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

} // namespace

TEST_F(InstancingTest, TakesItsEffectsAndCastsShadows)
{
    ASSERT_NE(renderer->getEffect(), nullptr);
    EXPECT_EQ(renderer->getEffect()->getName(), "OFSIRenderObject");
    ASSERT_NE(renderer->getShadowEffect(), nullptr);
    EXPECT_EQ(renderer->getShadowEffect()->getName(), "OFSI_ShadowMap");
    EXPECT_TRUE(renderer->castsShadow);
}

TEST_F(InstancingTest, EightyFiveCopiesDrawInCallsOfForty)
{
    for (int i = 0; i < 85; ++i) {
        ASSERT_TRUE(renderer->addInstance(SharedPtr<CTexture>(), at(static_cast<float>(i), 0, 0), crate));
    }
    ASSERT_EQ(renderer->getBatches().size(), 1u);
    const InstanceBatch& batch = *renderer->getBatches()[0];
    // Each copy takes three rows, so 85 copies take 255.
    EXPECT_EQ(batch.rowCount, 255);
    EXPECT_EQ(batch.rowsPerInstance, 3);
    // Copy 2's rows: the matrix's first three columns, translation last.
    EXPECT_EQ(batch.rows[6].x, 1.0f);
    EXPECT_EQ(batch.rows[6].w, 2.0f);
    EXPECT_EQ(batch.rows[7].y, 1.0f);
    EXPECT_EQ(batch.rows[7].w, 0.0f);
    // Resetting the counter lets the check below see only this Render's triangles.
    scene->trianglesThisFrame = 0;
    EXPECT_EQ(drawsOf(renderer->getEffect()),
        (std::vector<UINT> { 40 * kBoxFaces, 40 * kBoxFaces, 5 * kBoxFaces }));
    EXPECT_EQ(scene->trianglesThisFrame, static_cast<int32_t>(85 * kBoxFaces));

    // beginFrame empties the batches, so only the 80 copies added next are drawn.
    renderer->beginFrame(nullptr);
    for (int i = 0; i < 80; ++i) {
        renderer->addInstance(SharedPtr<CTexture>(), at(0, 0, 0), crate);
    }
    // The third round sets no rows' worth of copies and draws nothing.
    EXPECT_EQ(drawsOf(renderer->getEffect()), (std::vector<UINT> { 40 * kBoxFaces, 40 * kBoxFaces }));
}

TEST_F(InstancingTest, FramesReuseTheirArrays)
{
    for (int i = 0; i < 30; ++i) {
        renderer->addInstance(SharedPtr<CTexture>(), at(0, 0, 0), crate);
    }
    const InstanceBatch& batch = *renderer->getBatches()[0];
    const D3DXVECTOR4* rows = batch.rows.data();
    const int32_t capacity = batch.rowCapacity;
    // Thirty copies at three rows each need at least 90 rows.
    EXPECT_GE(capacity, 90);
    for (int frame = 0; frame < 3; ++frame) {
        renderer->beginFrame(nullptr);
        EXPECT_EQ(batch.rowCount, 0);
        for (int i = 0; i < 30; ++i) {
            renderer->addInstance(SharedPtr<CTexture>(), at(0, 0, 0), crate);
        }
    }
    // Later frames refill the same storage: neither the pointer nor the capacity changes.
    EXPECT_EQ(batch.rows.data(), rows);
    EXPECT_EQ(batch.rowCapacity, capacity);
    EXPECT_EQ(renderer->getBatches().size(), 1u);
}

TEST_F(InstancingTest, PlainBuffersCarryEachCopysSlot)
{
    renderer->addInstance(SharedPtr<CTexture>(), at(0, 0, 0), crate);
    const InstanceBuffer& buffer = *renderer->getBatches()[0]->buffer;
    EXPECT_EQ(buffer.getName(), "crate.bin");
    // The crate holds no bones, so its buffer uses the plain layout with room for 40 copies per
    // call.
    EXPECT_EQ(buffer.stride, InstanceBuffer::kPlainStride);
    EXPECT_EQ(buffer.instancesPerDraw, 40);
    ASSERT_EQ(buffer.subsets.size(), 1u);
    const InstanceSubset& subset = buffer.subsets[0];
    EXPECT_EQ(subset.instanceCount, 40);
    EXPECT_EQ(subset.primitiveCount, static_cast<int32_t>(40 * kBoxFaces));
    const auto vertices = static_cast<int32_t>(crate->getD3DMesh()->GetNumVertices());
    EXPECT_EQ(subset.vertexCount, 40 * vertices);
    const std::vector<uint8_t> bytes = vertexBytes(buffer);
    for (int32_t copy : { 0, 1, 39 }) {
        SCOPED_TRACE(copy);
        const size_t first = static_cast<size_t>(copy * vertices) * InstanceBuffer::kPlainStride;
        // Each copy's vertices carry the copy's slot as a float at byte 32, after 32 bytes of
        // vertex data that are the same for every copy.
        EXPECT_EQ(floatAt(bytes, first + 32), static_cast<float>(copy));
        EXPECT_EQ(std::memcmp(bytes.data() + first, bytes.data(), 32), 0); // same mesh, same vertices
    }
    // Copy k's indices name copy k's vertices.
    void* data = nullptr;
    ASSERT_TRUE(SUCCEEDED(buffer.indexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY)));
    const auto* indices = static_cast<const uint16_t*>(data);
    // The index at 12 × 3 × 2 is the first index of copy 2, so it is offset by two copies' worth
    // of vertices.
    EXPECT_EQ(indices[kBoxFaces * 3 * 2], indices[0] + 2 * vertices);
    buffer.indexBuffer->Unlock();
}

TEST_F(InstancingTest, SkinnedCopiesMoveTheirBonesPastTheMatricesBefore)
{
    std::vector<D3DXMATRIX> bones(16, at(0, 1, 0));
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(
            renderer->addSkinnedInstance(SharedPtr<CTexture>(), at(0, 0, 0), bones.data(), 16, soldier));
    }
    const InstanceBatch& batch = *renderer->getBatches()[0];
    // Each copy has 16 bones plus its world matrix, which makes 17 matrices, or 51 rows.
    EXPECT_EQ(batch.rowsPerInstance, 51);
    const InstanceBuffer& buffer = *batch.buffer;
    EXPECT_EQ(buffer.instancesPerDraw, 3);
    EXPECT_EQ(buffer.desc.matricesPerInstance, 17);
    EXPECT_EQ(buffer.stride, InstanceBuffer::kSkinnedStride);
    const UINT faces = soldier->getD3DMesh()->GetNumFaces();
    // Seven copies at three per call draw as 3, 3 and 1.
    EXPECT_EQ(drawsOf(renderer->getEffect()), (std::vector<UINT> { 3 * faces, 3 * faces, faces }));

    const std::vector<uint8_t> bytes = vertexBytes(buffer);
    const size_t vertices = soldier->getD3DMesh()->GetNumVertices();
    const uint8_t* firstCopy = bytes.data();
    const uint8_t* secondCopy = bytes.data() + vertices * InstanceBuffer::kSkinnedStride;
    EXPECT_EQ(floatAt(bytes, 52), 0.0f);
    // The float at byte 52 is where the copy's matrices start: 0 for copy 0 and 17 for copy 1.
    EXPECT_EQ(floatAt(bytes, vertices * InstanceBuffer::kSkinnedStride + 52), 17.0f);
    for (int b = 0; b < 4; ++b) {
        // The bone indices in bytes 48 to 51 move up by 17 matrices for each copy.
        EXPECT_EQ(firstCopy[48 + b] + 17, secondCopy[48 + b]);
    }
    // The bone slots of copy 0 follow its world matrix.
    SkinnedVertex source {};
    void* data = nullptr;
    ASSERT_TRUE(SUCCEEDED(soldier->getD3DMesh()->LockVertexBuffer(D3DLOCK_READONLY, &data)));
    std::memcpy(&source, data, sizeof source);
    soldier->getD3DMesh()->UnlockVertexBuffer();
    // The world matrix comes first in each block, so bone indices are shifted by one.
    EXPECT_EQ(firstCopy[48], source.indices[0] + 1);
}

TEST_F(InstancingTest, BadSkinnedInstancesAreRefused)
{
    std::vector<D3DXMATRIX> bones(37, at(0, 0, 0));
    {
        QCC::LogCapture log;
        EXPECT_FALSE(
            renderer->addSkinnedInstance(SharedPtr<CTexture>(), at(0, 0, 0), bones.data(), 37, soldier));
        // 37 bones are refused; this message, and the one for zero bones, is logged.
        EXPECT_TRUE(log.contains("a skinned copy of 37 bones is refused"));
        EXPECT_FALSE(
            renderer->addShadowSkinnedInstance(SharedPtr<CTexture>(), at(0, 0, 0), bones.data(), 0, soldier));
        EXPECT_TRUE(log.contains("a skinned copy of 0 bones is refused"));
    }
    EXPECT_FALSE(renderer->addSkinnedInstance(SharedPtr<CTexture>(), at(0, 0, 0), bones.data(), 0, soldier));
    EXPECT_FALSE(renderer->addSkinnedInstance(SharedPtr<CTexture>(), at(0, 0, 0), nullptr, 4, soldier));
    EXPECT_FALSE(renderer->addShadowSkinnedInstance(
        SharedPtr<CTexture>(), at(0, 0, 0), bones.data(), 4, SharedPtr<Mesh>()));
    EXPECT_FALSE(renderer->addInstance(SharedPtr<CTexture>(), at(0, 0, 0), SharedPtr<Mesh>()));
    // None of the refused calls created a batch.
    EXPECT_TRUE(renderer->getBatches().empty());
    EXPECT_TRUE(renderer->getShadowBatches().empty());
    EXPECT_TRUE(renderer->addSkinnedInstance(SharedPtr<CTexture>(), at(0, 0, 0), bones.data(), 36, soldier));
    // 36 bones plus the world matrix fit one copy per call.
    EXPECT_EQ(renderer->getBatches()[0]->buffer->instancesPerDraw, 1);
}

TEST_F(InstancingTest, TheLastTextureOfAFrameDrawsTheBatch)
{
    SharedPtr<CTexture> first(new CTexture("first.tga", D3DFMT_UNKNOWN));
    SharedPtr<CTexture> second(new CTexture("second.tga", D3DFMT_UNKNOWN));
    renderer->addInstance(first, at(0, 0, 0), crate);
    renderer->addInstance(second, at(1, 0, 0), crate);
    // The buffer's texture is the one from the last addInstance.
    EXPECT_EQ(renderer->getBatches()[0]->buffer->desc.texture.get(), second.get());
    // The buffer is shared by mesh name: another renderer of the mesh sees it too.
    InstanceRenderObject other("", scene.get(), "");
    other.addInstance(first, at(0, 0, 0), crate);
    EXPECT_EQ(other.getBatches()[0]->buffer.get(), renderer->getBatches()[0]->buffer.get());
    // The second renderer shares the buffer, and its addInstance replaced the texture the first
    // one set.
    EXPECT_EQ(renderer->getBatches()[0]->buffer->desc.texture.get(), first.get());
}

TEST_F(InstancingTest, ShadowBatchesDrawInTheShadowPassOnly)
{
    renderer->addShadowInstance(SharedPtr<CTexture>(), at(0, 0, 0), crate);
    EXPECT_TRUE(renderer->getBatches().empty());
    // The shadow copy is drawn only with the shadow effect; the main effect draws nothing.
    EXPECT_EQ(drawsOf(renderer->getShadowEffect()), (std::vector<UINT> { kBoxFaces }));
    EXPECT_TRUE(drawsOf(renderer->getEffect()).empty());
    renderer->addInstance(SharedPtr<CTexture>(), at(0, 0, 0), crate);
    renderer->addInstance(SharedPtr<CTexture>(), at(0, 0, 0), crate);
    EXPECT_EQ(drawsOf(renderer->getEffect()), (std::vector<UINT> { 2 * kBoxFaces }));
    // An effect without the matrix array draws nothing, and neither does none.
    EXPECT_TRUE(drawsOf(scene->getEffectManager()->getDefaultEffect()).empty());
    EXPECT_TRUE(drawsOf(nullptr).empty());
}

TEST_F(InstancingTest, ListedMeshesAreCopiedOnceEach)
{
    InstanceBufferDesc desc;
    desc.name = "three crates";
    desc.meshes = { crate, crate, crate };
    desc.instancesPerDraw = 2;
    SharedPtr<InstanceBuffer> buffer = ResourceRef::get(desc, models.instanceBuffers.get());
    ASSERT_TRUE(buffer);
    // Three meshes at two per call form subsets of 2 and 1.
    ASSERT_EQ(buffer->subsets.size(), 2u);
    EXPECT_EQ(buffer->subsets[0].instanceCount, 2);
    EXPECT_EQ(buffer->subsets[1].instanceCount, 1);
    const int32_t vertices = static_cast<int32_t>(crate->getD3DMesh()->GetNumVertices());
    EXPECT_EQ(buffer->subsets[1].firstVertex, 2 * vertices);
    // The second subset starts after two copies: 2 × 12 × 3 indices.
    EXPECT_EQ(buffer->subsets[1].startIndex, static_cast<int32_t>(2 * kBoxFaces * 3));
    const std::vector<uint8_t> bytes = vertexBytes(*buffer);
    EXPECT_EQ(floatAt(bytes, static_cast<size_t>(vertices) * 36 + 32), 1.0f);
    // The slot numbers restart in each subset: the third crate is the first of the second subset,
    // so its slot is 0.
    EXPECT_EQ(floatAt(bytes, static_cast<size_t>(2 * vertices) * 36 + 32), 0.0f);
    // Buffers are cached by description name; with an empty name, no buffer is made.
    EXPECT_EQ(ResourceRef::get(desc, models.instanceBuffers.get()).get(), buffer.get());
    desc.name.clear();
    EXPECT_FALSE(ResourceRef::get(desc, models.instanceBuffers.get()));
}

TEST_F(InstancingTest, BuffersThatCannotBeBuiltAreDropped)
{
    InstanceBufferDesc desc;
    desc.name = "two streams";
    desc.meshes = { crate };
    desc.instancesPerDraw = 4;
    desc.elements[0] = { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 };
    desc.elements[1] = { 1, 0, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 };
    desc.elements[2] = D3DDECL_END;
    desc.elementCount = 3;
    QCC::LogCapture log;
    EXPECT_FALSE(ResourceRef::get(desc, models.instanceBuffers.get()));
    // An element in stream 1 is refused, and the buffer is not registered.
    EXPECT_TRUE(log.contains("another stream"));
    EXPECT_FALSE(models.instanceBuffers->findByName("two streams"));
}

TEST_F(InstancingTest, LargeMeshesDrawFewerCopiesPerCall)
{
    // A strip of 2000 vertices: 40 copies would pass what 16-bit indices reach.
    MeshFile strip;
    strip.materials.resize(1);
    for (int i = 0; i < 2000; ++i) {
        strip.vertices.push_back({ { float(i / 2), float(i % 2), 0 }, { 0, 0, -1 }, 0xFFFFFFFFu, 0, 0 });
    }
    for (uint16_t i = 0; i + 2 < 2000; ++i) {
        strip.indices.insert(
            strip.indices.end(), { i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2) });
        strip.attributes.push_back(0);
    }
    models.writeFile("fence.bin", meshFileBytes(strip));
    SharedPtr<Mesh> fence = models.meshes->getMesh("fence.obj", 1.0f);
    ASSERT_TRUE(fence);
    QCC::LogCapture log;
    for (int i = 0; i < 40; ++i) {
        renderer->addInstance(SharedPtr<CTexture>(), at(0, 0, 0), fence);
    }
    const InstanceBuffer& buffer = *renderer->getBatches()[0]->buffer;
    const auto vertices = static_cast<int32_t>(fence->getD3DMesh()->GetNumVertices());
    // The copies per call are capped at 65536 divided by the vertex count; 2000 vertices give 32,
    // so 40 copies need two calls, 32 and 8.
    EXPECT_EQ(buffer.instancesPerDraw, 65536 / vertices);
    EXPECT_TRUE(log.contains("16-bit indices"));
    const std::vector<UINT> draws = drawsOf(renderer->getEffect());
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0] + draws[1], 40 * fence->getD3DMesh()->GetNumFaces());
}
