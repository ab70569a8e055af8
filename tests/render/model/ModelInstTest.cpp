// Model instances: placement, bones, material references, and the per-frame
// search that fans visible subsets into the numbered queues and collects
// them into the draw queue.
#include "render/model/ModelInst.h"

#include "foundation/log/Log.h"
#include "render/camera/CGameCamera.h"
#include "render/drawqueue/DrawQueue.h"
#include "render/effects/EffectCollection.h"
#include "render/octree/LOctree.h"

#include "support/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>

using namespace testing_support;

namespace {

// Models are built around this point, so a box of half-size 1 spans -1 to 1 on each axis before it
// is placed.
const float kOrigin[3] = { 0, 0, 0 };
// Octree bounds; every placement in these tests stays within 2 to 1022 on x and z and at heights 1
// to 5, inside them.
const BoxRanges kMap { 0, 1024, 0, 256, 0, 1024 };

// Each test gets a ModelScene with three model files written before it runs, an empty octree over
// kMap, and a camera looking down at (420, 0, 420) from above and to one side.
class ModelInstTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body when the scene has no device.
        ASSERT_NE(scene.device->device(), nullptr);
        // Three subsets of half-size 1. With the default kind, subsets 0 and 2 go to queue 7, so a
        // visible crate puts two items in queue 7 and one in queue 12.
        Scene::ModelFile crate = boxModelFile(1, kOrigin, 0xFFFFFFFFu, 3);
        crate.materials[1].kind = 1; // its side goes to queue 12
        scene.writeModel("crate.lm", crate);
        scene.writeModel("block.lm", boxModelFile(1, kOrigin, 0xFFFFFFFFu));
        Scene::ModelFile rigged = boxModelFile(1, kOrigin, 0xFFFFFFFFu, 3);
        rigged.subsets[0].format.elements[0].type = D3DDECLTYPE_FLOAT4; // rigid: gets the palette
        // Rebuilds each 36-byte vertex as 40 bytes: the 12 position bytes, four zero bytes for the
        // fourth float the FLOAT4 type now reads, then the other 24 bytes unchanged. Vertex 1, for
        // example, is read from bytes 36 to 71.
        std::vector<uint8_t> widened;
        for (uint32_t v = 0; v < rigged.subsets[0].vertexCount; ++v) {
            const uint8_t* at = rigged.subsets[0].vertices.data() + v * 36;
            widened.insert(widened.end(), at, at + 12);
            widened.insert(widened.end(), 4, 0);
            widened.insert(widened.end(), at + 12, at + 36);
        }
        rigged.subsets[0].vertices = widened;
        // Two bones bound at (1, 2, 3) and (0, 1, 0), both with the identity rotation written w
        // last.
        rigged.subsets[0].bones
            = { { "Geom_Root", { 1, 2, 3 }, { 0, 0, 0, 1 } }, { "Geom_Head", { 0, 1, 0 }, { 0, 0, 0, 1 } } };
        scene.writeModel("rigged.lm", rigged);
        // Near 1 and far 600. The target lies about 472 units from the eye, sqrt(120^2 + 400^2 +
        // 220^2), so anything placed near it is in range.
        camera.setAspect(1.0f);
        camera.setNearFar(1.0f, 600.0f);
        camera.setFov(0.6f);
        camera.updateProjection();
        camera.setLookAt(Vector3(300, 400, 200), Vector3(420, 0, 420), Vector3(0, 1, 0));
    }
    // drawQueueCount is shared across tests; zeroing it here keeps one test's collects from
    // counting in the next.
    void TearDown() override { drawQueueCount = 0; }

    // An instance of the model at the position, placed and in the octree.
    Scene::ModelInst& place(const std::string& model, const Vector3& at)
    {
        // Each instance lives on the heap so its address survives the vector growing; the octree
        // and the queues keep raw pointers to it.
        instances.push_back(std::make_unique<Scene::ModelInst>());
        Scene::ModelInst& instance = *instances.back();
        // EXPECT rather than ASSERT because the function returns a reference; a failed load still
        // yields an instance.
        EXPECT_TRUE(instance.setModel(model));
        instance.renderPosition = at;
        // updateWorldMatrix also sets centre and radius, so it runs before the octree sees the
        // instance.
        instance.updateWorldMatrix();
        octree.insert(&instance);
        return instance;
    }

    ModelScene scene;
    Scene::LOctree octree { kMap, 6 };
    CGameCamera camera;
    std::vector<std::unique_ptr<Scene::ModelInst>> instances;
};

// Where the subsets of an instance went: the instance owning each queued material reference.
std::vector<const Scene::ModelInst*> owners(
    const std::vector<std::unique_ptr<Scene::ModelInst>>& instances, int32_t queue)
{
    // For each queued item, scans every subset of every instance for the material reference whose
    // address the item holds, and appends that instance on a match. An instance with one queued
    // subset therefore appears once. The cost is items times instances times kMaxSubsets.
    std::vector<const Scene::ModelInst*> out;
    const Scene::ModelQueueItem* items = Scene::ModelInst::queueItems(queue);
    for (int32_t i = 0; i < Scene::ModelInst::queueCount(queue); ++i) {
        for (const auto& instance : instances) {
            for (size_t s = 0; s < Scene::Model::kMaxSubsets; ++s) {
                if (&instance->getMaterialRef(s) == items[i].material) {
                    out.push_back(instance.get());
                }
            }
        }
    }
    return out;
}

} // namespace

TEST_F(ModelInstTest, SubsetsGoToTheirMaterialsQueuesUnlessOverridden)
{
    // The crate sits at the camera's target, so all three subsets are in view.
    Scene::ModelInst& crate = place("crate.lm", Vector3(420, 5, 420));
    EXPECT_EQ(crate.category, 0);
    // The two kind-0 subsets reach queue 7 and the kind-1 side reaches queue 12.
    Scene::ModelInst::findVisible(&camera, &octree);
    EXPECT_EQ(Scene::ModelInst::queueCount(7), 2);
    EXPECT_EQ(Scene::ModelInst::queueCount(12), 1);
    // Each findVisible fills the queues afresh. After the override all three subsets land in queue
    // 3 and queue 7 is left empty.
    crate.queueOverride = 3;
    Scene::ModelInst::findVisible(&camera, &octree);
    EXPECT_EQ(Scene::ModelInst::queueCount(3), 3);
    EXPECT_EQ(Scene::ModelInst::queueCount(7), 0);
    // A queue without room, or outside the twenty, takes nothing.
    crate.queueOverride = 5;
    Scene::ModelInst::findVisible(&camera, &octree);
    EXPECT_EQ(Scene::ModelInst::queueCount(5), 0);
    crate.queueOverride = 42;
    Scene::ModelInst::findVisible(&camera, &octree);
    // With the override at 42, no queue from 0 to kQueueCount - 1 holds anything; the subsets do
    // not fall back to their materials' queues.
    for (int32_t q = 0; q < Scene::ModelInst::kQueueCount; ++q) {
        EXPECT_EQ(Scene::ModelInst::queueCount(q), 0);
    }
}

TEST_F(ModelInstTest, AFullQueueDropsTheRest)
{
    // 1100 blocks on a grid 40 wide at 2-unit spacing. i % 40 gives the column and i / 40 the row,
    // so i = 41 sits at (402, 2, 402), and the last row, 27, holds only 20 blocks.
    for (int i = 0; i < 1100; ++i) {
        place("block.lm",
            Vector3(
                400.0f + static_cast<float>(i % 40) * 2.0f, 2, 400.0f + static_cast<float>(i / 40) * 2.0f))
            .queueOverride
            = 2;
    }
    QCC::LogCapture log;
    Scene::ModelInst::findVisible(&camera, &octree);
    // At most 1024 items are kept; the rest of the visible blocks are dropped.
    EXPECT_EQ(Scene::ModelInst::queueCount(2), 1024);
    EXPECT_TRUE(log.contains("queue 2 is full at 1024 subsets"));
    // Logged when the filling begins, not every frame it lasts.
    log.clear();
    Scene::ModelInst::findVisible(&camera, &octree);
    // The queue fills up again on the second frame, yet nothing is logged.
    EXPECT_EQ(log.count(), 0u);
    // An unsorted collect copies all 1024 items into the draw queue.
    Scene::ModelInst::collectQueue(2, Scene::ModelInst::Unsorted);
    EXPECT_EQ(drawQueueCount, 1024);
    // The queue stays for another collect in the same frame.
    EXPECT_EQ(Scene::ModelInst::queueCount(2), 1024);
}

TEST_F(ModelInstTest, CollectSortsByDistanceToTheCamera)
{
    // The distances are listed out of order, so a sorted collect has to reorder them. instances[k]
    // stands at distances[k] because place appends in this order.
    const float distances[] = { 60, 20, 100, 40, 80 };
    const Vector3 eye(300, 400, 200);
    // Unit vector from the eye to the camera's target: the difference divided by its length.
    const Vector3 towards = (Vector3(420, 0, 420) - eye) * (1.0f / (Vector3(420, 0, 420) - eye).length());
    for (float d : distances) {
        // Block k sits 300 + distances[k] units along the line of sight. The nearest is 320 units
        // away and the farthest 400, all short of the far plane at 600.
        place("block.lm", eye + towards * (300.0f + d));
    }
    Scene::ModelInst::findVisible(&camera, &octree);
    ASSERT_EQ(Scene::ModelInst::queueCount(7), 5);
    // Collects queue 7 in the given mode, then maps each draw queue entry back to its block's
    // distance by matching the address of material reference 0.
    auto order = [&](int32_t mode) {
        // Zeroed before each collect so the draw queue holds only this call's entries.
        drawQueueCount = 0;
        Scene::ModelInst::collectQueue(7, mode);
        std::vector<float> seen;
        for (int32_t i = 0; i < drawQueueCount; ++i) {
            for (size_t k = 0; k < instances.size(); ++k) {
                if (&instances[k]->getMaterialRef(0) == drawQueue[i].material) {
                    seen.push_back(distances[k]);
                }
            }
        }
        return seen;
    };
    EXPECT_EQ(order(Scene::ModelInst::NearestFirst), (std::vector<float> { 20, 40, 60, 80, 100 }));
    EXPECT_EQ(order(Scene::ModelInst::FarthestFirst), (std::vector<float> { 100, 80, 60, 40, 20 }));
    // Unsorted order is not fixed, so only the count is checked.
    EXPECT_EQ(order(Scene::ModelInst::Unsorted).size(), 5u);
    // Three collects left queue 7 intact, and the last one alone copied five items.
    EXPECT_EQ(drawQueueCount, 5);
}

TEST_F(ModelInstTest, AnInstanceWithoutBonesBindsItsWorldMatrix)
{
    Scene::ModelInst& crate = place("crate.lm", Vector3(400, 3, 410));
    // A quarter turn about y, with the components in x, y, z, w order.
    crate.renderOrientation = Quaternion(0, 0.70710677f, 0, 0.70710677f);
    crate.updateWorldMatrix();
    EXPECT_EQ(crate.getBoneCount(), 0u);
    // The effects get the transposed world: translation in the last row.
    const Matrix4& world = crate.getShaderWorldMatrix();
    // Translation is in the last row; m[2][0] of 1 shows the turned axis.
    EXPECT_EQ(world.m[3][0], 400.0f);
    EXPECT_EQ(world.m[3][2], 410.0f);
    EXPECT_NEAR(world.m[2][0], 1.0f, 1e-6f);
    EXPECT_EQ(crate.centre, Vector3(400, 3, 410));
    // Half the diagonal of a cube of half-size 1: sqrt(1 + 1 + 1).
    EXPECT_FLOAT_EQ(crate.radius, std::sqrt(3.0f));
    for (size_t s = 0; s < 3; ++s) {
        const EffectMaterialRef& ref = crate.getMaterialRef(s);
        ASSERT_NE(ref.collection(), nullptr);
        // slotMap gives the index of the world parameter among the object-scope values; a negative
        // index would mean the effect does not use it.
        const int32_t slot = ref.collection()->slotMap[EffectScopeObject][ParamWorld];
        ASSERT_GE(slot, 0);
        // Compared as pointers: the reference reads the instance's own matrix, so later updates
        // reach the effect without rebinding. Count 1 means one matrix.
        EXPECT_EQ(ref.objectValues[slot].values, world.m[0]);
        EXPECT_EQ(ref.objectValues[slot].count, 1);
    }
    Scene::ModelInst::findVisible(&camera, &octree);
    // Material 1 is kind 1 and goes to queue 12, so queue 7 holds two of the three subsets.
    ASSERT_EQ(Scene::ModelInst::queueCount(7), 2);
    // Without bones, the queue position is the instance's centre.
    EXPECT_EQ(Scene::ModelInst::queueItems(7)[0].referencePosition, Vector3(400, 3, 410));
}

TEST_F(ModelInstTest, BonesFollowTheirTransformsOnlyWhenDirty)
{
    Scene::ModelInst& rigged = place("rigged.lm", Vector3(410, 3, 410));
    ASSERT_EQ(rigged.getBoneCount(), 2u);
    std::vector<Scene::BoneTransform>& bones = rigged.getBoneTransforms();
    // Only a transform marked dirty is recomputed by the next updateWorldMatrix.
    bones[0].position = Vector3(0, 1, 0);
    bones[0].dirty = true;
    rigged.updateWorldMatrix();
    // Bind at (1, 2, 3) (z mirrored to -3), posed at (0, 1, 0): moved by (-1, -1, 3).
    const Matrix4& bone = rigged.getBoneMatrices()[0];
    EXPECT_FLOAT_EQ(bone.m[3][0], -1.0f);
    EXPECT_FLOAT_EQ(bone.m[3][1], -1.0f);
    EXPECT_FLOAT_EQ(bone.m[3][2], 3.0f);
    // The update clears the flag.
    EXPECT_FALSE(bones[0].dirty);
    // Changed without being marked dirty, so the matrix keeps the earlier -1 instead of following
    // to 50.
    bones[0].position = Vector3(50, 50, 50);
    rigged.updateWorldMatrix();
    EXPECT_FLOAT_EQ(rigged.getBoneMatrices()[0].m[3][0], -1.0f);

    // The rigid subset reads the palette of both bones; the others the world matrix.
    const EffectMaterialRef& ref = rigged.getMaterialRef(0);
    const int32_t slot = ref.collection()->slotMap[EffectScopeObject][ParamWorld];
    // The rigid subset points at the first of the two bone matrices with count 2, reading them as
    // a palette.
    EXPECT_EQ(ref.objectValues[slot].values, rigged.getBoneMatrices()[0].m[0]);
    EXPECT_EQ(ref.objectValues[slot].count, 2);
    EXPECT_EQ(rigged.getMaterialRef(1).objectValues[slot].values, rigged.getShaderWorldMatrix().m[0]);

    // With bones the queue position is the animated owner's.
    Scene::ModelInst owner;
    owner.renderPosition = Vector3(1, 2, 3);
    rigged.referenceObject = &owner;
    Scene::ModelInst::findVisible(&camera, &octree);
    ASSERT_GT(Scene::ModelInst::queueCount(7), 0);
    EXPECT_EQ(Scene::ModelInst::queueItems(7)[0].referencePosition, Vector3(1, 2, 3));

    // release drops the model and its bones, so the instance is no longer queued even though it
    // stays in the octree.
    rigged.release();
    EXPECT_EQ(rigged.getBoneCount(), 0u);
    EXPECT_TRUE(rigged.getBoneMatrices().empty());
    Scene::ModelInst::findVisible(&camera, &octree);
    EXPECT_EQ(Scene::ModelInst::queueCount(7), 0);
}

TEST_F(ModelInstTest, AMissingModelOrAnotherEntryDrawsNothing)
{
    Scene::ModelInst instance;
    QCC::LogCapture log;
    // A missing file fails and is named in the log, and the instance is left without a model.
    EXPECT_FALSE(instance.setModel("nowhere.lm"));
    EXPECT_FALSE(instance.getModel());
    EXPECT_TRUE(log.contains("nowhere.lm"));
    instance.renderPosition = Vector3(420, 2, 420);
    // Placed and inserted like any other instance, though with no model there is nothing to queue.
    instance.updateWorldMatrix();
    octree.insert(&instance);
    // Another kind of entry of the same category in view is passed over.
    Scene::Visible other;
    other.centre = Vector3(421, 2, 421);
    other.radius = 1;
    // A plain Visible entry at the same spot shares the category but is not a model instance, so
    // the search skips it.
    octree.insert(&other);
    Scene::ModelInst::findVisible(&camera, &octree);
    EXPECT_EQ(Scene::ModelInst::queueCount(7), 0);
    octree.remove(&other);
    // A null camera or a null octree is accepted; these calls check only that nothing fails.
    Scene::ModelInst::findVisible(nullptr, &octree);
    Scene::ModelInst::findVisible(&camera, nullptr);
}

TEST_F(ModelInstTest, TenThousandInstancesAreCulledAsAPlainLoopCullsThem)
{
    // A fixed seed gives the same layout, and so the same visible count, on every run.
    std::mt19937 random(1916);
    // The range 2 to 1022 keeps every block of half-size 1 inside the 0 to 1024 map.
    std::uniform_real_distribution<float> place01(2.0f, 1022.0f);
    instances.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        place("block.lm", Vector3(place01(random), 1, place01(random)));
    }
    Scene::ModelInst::findVisible(&camera, &octree);
    // Blocks have one subset, so each queued instance appears once.
    std::vector<const Scene::ModelInst*> queued = owners(instances, 7);
    std::vector<const Scene::ModelInst*> expected;
    for (const auto& instance : instances) {
        // The reference answer tests each instance against the camera on its own, without the
        // octree.
        if (instance->isVisible(&camera)) {
            expected.push_back(instance.get());
        }
    }
    // These bounds keep the comparison meaningful, with many blocks both in and out of view.
    ASSERT_GT(expected.size(), 100u);
    ASSERT_LT(expected.size(), 2048u);
    // Queue order is not compared, only which instances were queued.
    std::sort(queued.begin(), queued.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(queued, expected);
    // A nearest-first collect keeps every queued item.
    Scene::ModelInst::collectQueue(7, Scene::ModelInst::NearestFirst);
    EXPECT_EQ(drawQueueCount, static_cast<int32_t>(expected.size()));
}
