// The draw queue on the null back end: batching and instancing of the
// game's model collection, grouping limits, passes, skipped groups, the
// immediate draw and the frame statistics.
#include "render/drawqueue/DrawQueue.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing_support::writeFileBytes;

namespace {

// Under INSTANCING each vertex picks its world matrix by the index in instance.x, read from the
// BINORMAL slot, so one call can draw several objects. Without it, a single mWorld serves one
// object per call.
const char* const kVertexShader = R"(
vertexshader vs {
    layout(location = POSITION) in vec3 p;
    layout(location = BINORMAL) in vec2 instance;
    void main() {
#ifdef INSTANCING
        gl_Position = mViewProj * (mWorld(int(instance.x)) * vec4(p, 1.0));
#else
        gl_Position = mViewProj * (mWorld * vec4(p, 1.0));
#endif
    }
}
pixelshader ps { out vec4 o; void main() { o = vec4(1.0); } }
)";

// Builds a collection named pair when annotated, with its Opaque technique marked instanced, or
// single without the mark. instancedWorld is the INSTANCING declaration of mWorld, and its array
// length sets how many objects share a call: 2 by default.
std::string pairSource(bool annotated, const std::string& instancedWorld = "float4x4 mWorld[2];")
{
    return std::string("FxHeader { Params { mWorld mViewProj } Techs { compile ")
        + (annotated ? "pair" : "single") + " ( ); } }\n#ifdef INSTANCING\n" + instancedWorld
        + "\n#else\nfloat4x4 mWorld;\n#endif\n"
          "shared float4x4 mViewProj;\n"
        + kVertexShader + "technique Opaque " + (annotated ? "< bool instanced = true; > " : "")
        + "{ pass P0 { vertexshader = vs; pixelshader = ps; } }\n";
}

// A non-instanced collection whose Opaque technique has two passes, P0 sampling the albedo and P1
// the normal map, with a QUALITY option of low and high.
const char* const kPassesSource = R"(FxHeader { Params { mWorld mViewProj tAlbedo tNormalmap }
    Techs { QUALITY low, high { compile passes ( QUALITY ); } } }
float4x4 mWorld;
shared float4x4 mViewProj;
texture tAlbedo;
texture tNormalmap;
sampler2D sA { texture = tAlbedo; }
sampler2D sN { texture = tNormalmap; }
vertexshader vs { layout(location = POSITION) in vec3 p; void main() { gl_Position = mViewProj * (mWorld * vec4(p, 1.0)); } }
pixelshader psA { out vec4 o; void main() { o = texture(sA, vec2(0.5)); } }
pixelshader psN { out vec4 o; void main() { o = texture(sN, vec2(0.5)); } }
technique Opaque { pass P0 { vertexshader = vs; pixelshader = psA; } pass P1 { vertexshader = vs; pixelshader = psN; } }
)";

// One drawn object: its reference and its world matrix.
struct Object {
    EffectMaterialRef ref;
    // Kept beside its reference because setObjectValue is given a pointer into this array, which
    // must stay valid until the queue is flushed.
    std::array<float, 16> world {};
};

class DrawQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary directory becomes current, so the relative Fixture mount below finds the
        // files written into it. broken.qfx declares mWorld with a stray word and so cannot
        // compile.
        cwd = std::make_unique<testing_support::ScopedCurrentDirectory>(dir.path());
        writeFileBytes(dir.path() / "Fixture" / "pair.qfx", pairSource(true));
        writeFileBytes(dir.path() / "Fixture" / "single.qfx", pairSource(false));
        writeFileBytes(dir.path() / "Fixture" / "passes.qfx", kPassesSource);
        writeFileBytes(dir.path() / "Fixture" / "broken.qfx",
            "FxHeader { Params { mWorld } Techs { compile broken ( ); } }\nfloat4x4 mWorld oops;\n");
        ASSERT_TRUE(vfs.mount(KELMO_DATA_DIR "/Shader", "filesystem"));
        ASSERT_TRUE(vfs.mount("Fixture", "filesystem"));
        control = d3d9::control(null.device);
        renderStats = RenderStats {};
        // Instancing is a global setting; tests turn it off and TearDown turns it back on.
        cv_r_instancing->setBool(true);
        for (GeometryBinding& g : geometries) {
            ASSERT_TRUE(testing_support::makeCube(g, 1.0f));
        }
    }
    void TearDown() override
    {
        cv_r_instancing->setBool(true);
        drawQueueCount = 0;
        for (GeometryBinding& g : geometries) {
            g.clear();
        }
    }
    // Materials live in unique_ptrs so references queued to them keep their address as the vector
    // grows. A negative optionValue keeps the default variant. The load check is only an EXPECT,
    // so the material is returned either way.
    EffectMaterial& material(const std::string& collection, int32_t optionValue = -1, int32_t option = 9)
    {
        materials.push_back(std::make_unique<EffectMaterial>());
        EffectMaterial& m = *materials.back();
        m.init(collection, findOrLoadEffectCollection(collection));
        EXPECT_NE(m.collection, nullptr) << collection;
        if (optionValue >= 0) {
            m.setOption(option, optionValue);
        }
        return m;
    }
    // Queues `count` objects; object i takes geometry geometryOf(i) and material materialOf(i).
    void queue(int count, const std::function<GeometryBinding*(int)>& geometryOf,
        const std::function<EffectMaterial*(int)>& materialOf, bool withWorld = true)
    {
        // Resizing once before the loop means no reallocation moves the refs or world arrays
        // already handed to the queue. Each queue call has to be flushed before the next one
        // resizes again.
        objects.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            Object& object = objects[static_cast<size_t>(i)];
            // Translation sits in elements 12 to 14, so object i is at x = i and every world
            // differs.
            object.world = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(i), 0, 0, 1 };
            object.ref = EffectMaterialRef {};
            object.ref.init(materialOf(i));
            if (withWorld) {
                // Without a world value the objects draw one by one, even with an instanced
                // technique.
                object.ref.setObjectValue(ParamWorld, object.world.data(), 1);
            }
            ASSERT_TRUE(queueDraw(geometryOf(i), &object.ref));
        }
    }
    int32_t flush(int32_t slot = TechniqueOpaque, bool sort = true)
    {
        // Stats, recorded draws and call counts are zeroed first, so the return value and
        // renderStats cover this flush only; the queue must be empty afterwards.
        renderStats = RenderStats {};
        control->clearDraws();
        control->resetCallCounts();
        flushDrawQueue(slot, sort);
        EXPECT_EQ(drawQueueCount, 0);
        return static_cast<int32_t>(control->draws().size());
    }

    testing_support::TempDir dir;
    std::unique_ptr<testing_support::ScopedCurrentDirectory> cwd;
    VFS::VFSManager vfs;
    testing_support::NullRenderDevice null;
    // Declared after null because it is built from null's interfaces; members are constructed in
    // declaration order and destroyed in reverse.
    testing_support::RenderResourcesScope resources { null.direct3D, null.device, null.window };
    d3d9::DeviceControl* control = nullptr;
    std::array<GeometryBinding, 5> geometries;
    std::vector<std::unique_ptr<EffectMaterial>> materials;
    std::vector<Object> objects;
};

} // namespace

TEST_F(DrawQueueTest, AThousandIdenticalObjectsTakeOneCallPerShaderArray)
{
    EffectMaterial& m = material("model");
    struct Case {
        bool instancing;
        int32_t drawCalls;
        int32_t primitives;
    };
    // model+INSTANCING reads 32 world matrices a call: 31 calls of 32 and one of 8.
    const Case cases[] = { { true, 32, 32 * 12 }, { false, 1000, 1000 * 12 } };
    for (const Case& c : cases) {
        cv_r_instancing->setBool(c.instancing);
        queue(
            1000, [&](int) { return &geometries[0]; }, [&](int) { return &m; });
        EXPECT_EQ(flush(), c.drawCalls);
        EXPECT_EQ(renderStats.drawCalls, c.drawCalls);
        EXPECT_EQ(renderStats.primitives, c.primitives);
        EXPECT_EQ(renderStats.passes, 1);
        // Each instanced call makes four stream-frequency calls, 4 × 32 = 128; without instancing
        // there are none.
        EXPECT_EQ(control->callCount(d3d9::Call::SetStreamSourceFreq), c.instancing ? 4u * 32u : 0u);
    }
    // The instanced group was bound with the instance stream and left with its own one.
    EXPECT_EQ(geometries[0].streamCount, 1);
    InstancingRecord* record = instancingRecord(m.collection->index);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->collection, nullptr);
    EXPECT_EQ(record->collection->name, "model+INSTANCING");
    // Matches the 32 world matrices that model+INSTANCING reads a call.
    EXPECT_EQ(record->capacity[0][TechniqueOpaque], 32);
}

TEST_F(DrawQueueTest, AThousandMixedObjectsAreSortedIntoGroups)
{
    // Four materials of two variants (vertex colours or not) over five meshes.
    std::vector<EffectMaterial*> mats;
    for (int i = 0; i < 4; ++i) {
        // Option 9 set to i % 2 gives two variants: materials 0 and 2 share one and 1 and 3 the
        // other, which is why a sorted flush runs two techniques.
        mats.push_back(&material("model", i % 2, 9));
    }
    struct Case {
        bool instancing;
        bool sort;
        int32_t drawCalls;
        int32_t techniques;
    };
    // Sorted, each of the 20 material and mesh pairs holds 50 objects: 32 + 18.
    const Case cases[] = { { true, true, 40, 2 }, { true, false, 1000, 1000 }, { false, true, 1000, 2 } };
    for (const Case& c : cases) {
        cv_r_instancing->setBool(c.instancing);
        // i % 5 and i % 4 repeat together only every 20 objects, giving 20 pairs of 50. Unsorted,
        // neighbours never match, so every object is its own call and technique run.
        queue(
            1000, [&](int i) { return &geometries[static_cast<size_t>(i % 5)]; },
            [&](int i) { return mats[static_cast<size_t>(i % 4)]; });
        EXPECT_EQ(flush(TechniqueOpaque, c.sort), c.drawCalls) << c.instancing << c.sort;
        EXPECT_EQ(renderStats.passes, c.techniques) << c.instancing << c.sort;
    }
}

TEST_F(DrawQueueTest, GroupsStayWithinTheirCapacity)
{
    EffectMaterial& pair = material("pair");
    EffectMaterial& single = material("single");
    EffectMaterial& broken = material("broken");
    struct Case {
        const char* name;
        EffectMaterial* material;
        bool withWorld;
        int32_t drawCalls;
    };
    const Case cases[] = {
        { "capacity 2: groups of 2, 2 and 1", &pair, true, 3 },
        { "no instanced technique: one by one", &single, true, 5 },
        { "no object values: one by one", &pair, false, 5 },
        { "a variant that does not compile: nothing", &broken, true, 0 },
    };
    for (const Case& c : cases) {
        queue(
            5, [&](int) { return &geometries[1]; }, [&](int) { return c.material; }, c.withWorld);
        EXPECT_EQ(flush(), c.drawCalls) << c.name;
    }
}

TEST_F(DrawQueueTest, ReloadedShadersGiveNewCapacities)
{
    EffectMaterial& pair = material("pair");
    struct Case {
        const char* name;
        const char* instancedWorld;
        int32_t drawCalls;
    };
    const Case cases[] = {
        { "two matrices: groups of 2, 2 and 1", "float4x4 mWorld[2];", 3 },
        { "four matrices: groups of 4 and 1", "float4x4 mWorld[4];", 2 },
        { "the instanced variant does not compile: one by one", "float4x4 mWorld[4] oops;", 5 },
    };
    for (const Case& c : cases) {
        // Each case rewrites pair.qfx and rescans the archive before reloading, so the same
        // material picks up the new variant. The capture takes the third case's compile errors.
        writeFileBytes(dir.path() / "Fixture" / "pair.qfx", pairSource(true, c.instancedWorld));
        vfs.rescanArchive("Fixture");
        QCC::LogCapture log;
        reloadEffectCollections();
        queue(
            5, [&](int) { return &geometries[1]; }, [&](int) { return &pair; });
        // When the instanced variant fails, the objects still draw one by one from the plain
        // variant.
        EXPECT_EQ(flush(), c.drawCalls) << c.name;
    }
}

TEST_F(DrawQueueTest, EveryPassDrawsTheWholeRunBeforeTheNext)
{
    CTexture a("a", 2, 2, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    CTexture b("b", 2, 2, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    CTexture c("c", 2, 2, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    CTexture d("d", 2, 2, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    for (CTexture* t : { &a, &b, &c, &d }) {
        t->load(nullptr, 0);
    }
    EffectMaterial& low = material("passes", 0, 18);
    EffectMaterial& high = material("passes", 2, 18);
    low.setAlbedo(&a);
    low.setNormalmap(&b);
    high.setAlbedo(&c);
    high.setNormalmap(&d);
    // Each object has its own mesh and the flush is unsorted, so the run is low's three objects,
    // then high's two. Each pass covers its whole run before the next: 5 × 2 = 10 draws and 4
    // technique passes.
    queue(
        5, [&](int i) { return &geometries[static_cast<size_t>(i)]; },
        [&](int i) { return i < 3 ? &low : &high; });
    ASSERT_EQ(flush(TechniqueOpaque, false), 10);
    std::vector<IDirect3DBaseTexture9*> expected
        = { a.getTexture(), a.getTexture(), a.getTexture(), b.getTexture(), b.getTexture(), b.getTexture(),
              c.getTexture(), c.getTexture(), d.getTexture(), d.getTexture() };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(control->draws()[i].texture0, expected[i]) << i;
    }
    EXPECT_EQ(renderStats.passes, 4);
}

TEST_F(DrawQueueTest, GroupsWithoutATechniqueForTheSlotAreSkipped)
{
    EffectMaterial& pair = material("pair");
    EffectMaterial& model = material("model");
    EffectMaterial& broken = material("broken");
    EffectMaterial* order[] = { &pair, &broken, &pair, &model, &model, &broken };
    queue(
        6, [&](int) { return &geometries[2]; }, [&](int i) { return order[i]; });
    // pair has no Transparent technique and broken does not compile; model draws its two at once.
    EXPECT_EQ(flush(TechniqueTransparent, false), 1);
    EXPECT_EQ(renderStats.drawCalls, 1);
    EXPECT_EQ(flush(TechniqueTransparent, false), 0); // empty queue: nothing
    EXPECT_EQ(renderStats.drawCalls, 0);
    EXPECT_EQ(renderStats.passes, 0);
}

TEST_F(DrawQueueTest, TheQueueRefusesWhatDoesNotFit)
{
    EffectMaterialRef ref;
    QCC::LogCapture log;
    // A default reference has no collection. The queue takes exactly kDrawQueueCapacity of them,
    // 4096 by the logged message.
    for (int i = 0; i < kDrawQueueCapacity; ++i) {
        ASSERT_TRUE(queueDraw(&geometries[0], &ref));
    }
    EXPECT_FALSE(queueDraw(&geometries[0], &ref));
    EXPECT_FALSE(queueDraw(&geometries[0], &ref));
    // Two refusals, but only one log line.
    EXPECT_EQ(log.count(), 1u);
    EXPECT_TRUE(log.contains("more than 4096 entries"));
    EXPECT_FALSE(queueDraw(nullptr, &ref));
    // References without a collection draw nothing.
    EXPECT_EQ(flush(), 0);
}

TEST_F(DrawQueueTest, ImmediateDrawRunsEveryPass)
{
    EffectMaterial& m = material("passes", 0, 18);
    // The immediate path draws one object outside the queue through immediateMaterial and
    // immediateGeometry.
    immediateMaterial.init(&m);
    std::array<float, 16> world { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    immediateMaterial.setObjectValue(ParamWorld, world.data(), 1);
    immediateGeometry.assign(geometries[3]);
    control->clearDraws();
    drawImmediate();
    // Both passes of the passes collection draw the cube: 2 calls, 2 passes and 2 × 12 = 24
    // primitives.
    EXPECT_EQ(control->draws().size(), 2u);
    EXPECT_EQ(renderStats.drawCalls, 2);
    EXPECT_EQ(renderStats.passes, 2);
    EXPECT_EQ(renderStats.primitives, 24);
    clearImmediateDraw();
    // Clearing leaves the immediate geometry without streams, so the next drawImmediate has
    // nothing to draw.
    EXPECT_EQ(immediateGeometry.streamCount, 0);
    control->clearDraws();
    drawImmediate(); // nothing to draw with
    EXPECT_TRUE(control->draws().empty());
}

TEST_F(DrawQueueTest, StatisticsAreReportedToTheRenderGroupAndZeroed)
{
    struct Case {
        bool shown;
        float dips;
    };
    const Case cases[] = { { false, -1.0f }, { true, 7.0f } };
    for (const Case& c : cases) {
        Profiler::showValueGroup("render", c.shown);
        // With the group hidden, dips/f is not written, so value keeps its -1. When the group is
        // shown, dips/f takes 7 and tris/f takes 84 from these stats.
        renderStats = RenderStats { 1, 2, 3, 7, 84 };
        int32_t before = Profiler::selectValueGroup("other");
        int32_t other = Profiler::currentValueGroup();
        reportRenderStats();
        // reportRenderStats must leave the caller's selected value group current and zero every
        // counter afterwards.
        EXPECT_EQ(Profiler::currentValueGroup(), other);
        Profiler::restoreValueGroup(before);
        EXPECT_EQ(renderStats.drawCalls, 0);
        EXPECT_EQ(renderStats.primitives, 0);
        EXPECT_EQ(renderStats.passes, 0);
        EXPECT_EQ(renderStats.streamSources, 0);
        EXPECT_EQ(renderStats.indexBuffers, 0);
        float value = -1.0f;
        Profiler::valueOf("render", "dips/f", value);
        EXPECT_EQ(value, c.dips);
    }
    float tris = 0.0f;
    EXPECT_TRUE(Profiler::valueOf("render", "tris/f", tris));
    EXPECT_EQ(tris, 84.0f);
    // The group's visibility is global; hiding it again lets later tests start with it hidden.
    Profiler::showValueGroup("render", false);
}
