// Skinned models: the level of detail by distance, keys with wildcards,
// attachments by exact name, the queue into the shared renderer, and the
// container's random variants and speed.
#include "scenery/objects/SkinnedRenderObject.h"

#include "foundation/math/RandomTables.h"
#include "render/animation/CSkinnedMeshAnimation.h"
#include "render/fx/EffectManager.h"
#include "render/instancing/InstanceRenderObject.h"
#include "render/mesh/SkinnedMesh.h"
#include "render/scene/MovableNode.h"

#include "scenery/objects/ObjectTestHelpers.h"

#include <gtest/gtest.h>

#include <set>

using testing_support::ObjectScene;
using Key = MovableEncodedRO::AnimationKey;

namespace {

// Each test gets a fresh ObjectScene: the model and animation files written into the game folder,
// the "Data" tree mounted, and a tactical scene with its camera.
class SkinnedTest : public ::testing::Test {
protected:
    // Builds a figure with one model path per level of detail, so the number of paths sets
    // lodCount. The caller gets the raw pointer and either wraps it in a unique_ptr or hands it to
    // the scene or a container.
    SkinnedRenderObject* figure(std::vector<std::string> models)
    {
        return new SkinnedRenderObject(objects.scene.get(), models, 1.0f, true);
    }

    ObjectScene objects;
};

// One row of the table: the thresholds set, how many model paths the figure has, the distance
// tested and the level expected.
struct LodCase {
    std::vector<float> distances;
    size_t models;
    float distance;
    int32_t level;
};

} // namespace

// The level is how many thresholds the distance has reached, capped at the last model. 800 reaches
// 800 (level 1) while 799.9 does not. 2000 passes both of {800, 1500}, giving 2 with three models
// but 1 with two. Order does not matter: 1000 passes only 800 in {1500, 800}. A single model stays
// at 0.
TEST_F(SkinnedTest, TheLevelOfDetailCountsTheDistancesPassed)
{
    const LodCase cases[] = {
        { { 800 }, 2, 799.9f, 0 },
        { { 800 }, 2, 800.0f, 1 },
        { { 800, 1500 }, 3, 2000.0f, 2 },
        { { 800, 1500 }, 2, 2000.0f, 1 },
        { { 1500, 800 }, 3, 1000.0f, 1 },
        { { 800 }, 1, 5000.0f, 0 },
    };
    for (const LodCase& c : cases) {
        std::vector<std::string> models(c.models, "Data\\Models\\figure.skin");
        std::unique_ptr<SkinnedRenderObject> object(figure(models));
        object->setLodDistances(c.distances);
        object->setLODByDistance(c.distance);
        EXPECT_EQ(object->getLod(), c.level) << c.distance << " with " << c.models << " models";
    }
}

// none.skin is never written by ObjectScene, so the second level's mesh fails to load. The level
// still counts, and a mesh is current because the figure falls back to the first level's.
TEST_F(SkinnedTest, AMissingLevelUsesThePreviousMesh)
{
    std::unique_ptr<SkinnedRenderObject> object(
        figure({ "Data\\Models\\figure.skin", "Data\\Models\\none.skin" }));
    ASSERT_EQ(object->lodCount(), 2u);
    object->setLODByDistance(900.0f);
    EXPECT_TRUE(object->getCurrentMesh());

    // With no mesh at all, playAnimation answers 2 rather than the 0 given for a missing
    // animation, and addToInstancing still returns true.
    std::unique_ptr<SkinnedRenderObject> bare(figure({ "Data\\Models\\none.skin" }));
    EXPECT_EQ(bare->playAnimation(1, 2, 0, 1), 2) << "nothing plays without a mesh";
    EXPECT_TRUE(bare->addToInstancing());
}

// The three fields of a key match separately, with -1 matching anything. Of the five keys added,
// {0,1,-1} matches the three with fields 0 and 1, and {-1,1,0} matches {0,1,0} and {3,1,0}. An
// unknown first field falls back to 0, so {7,1,2} finds {0,1,2}, while {7,2,0} finds nothing
// because {0,2,0} was never added.
TEST_F(SkinnedTest, KeysMatchWithWildcardsAndFallBackToStateZero)
{
    std::unique_ptr<SkinnedRenderObject> object(figure({ "Data\\Models\\figure.skin" }));
    for (const Key& key :
        { Key { 0, 1, 0 }, Key { 0, 1, 1 }, Key { 0, 1, 2 }, Key { 3, 1, 0 }, Key { 3, 2, 0 } }) {
        ASSERT_TRUE(object->addAnimation(key, "Data\\Models\\figure_walk.anm"));
    }
    EXPECT_EQ(object->countAnimations(Key { 0, 1, -1 }), 3);
    EXPECT_EQ(object->countAnimations(Key { -1, 1, 0 }), 2);
    EXPECT_EQ(object->countAnimations(Key { -1, -1, -1 }), 5);
    EXPECT_TRUE(object->getAnimation(Key { 7, 1, 2 })) << "unit state 0 stands in";
    EXPECT_FALSE(object->getAnimation(Key { 7, 2, 0 }));
    EXPECT_TRUE(object->hasAnimation(9, 1, 1));
    EXPECT_EQ(object->playAnimation(7, 2, 0, 1), 0) << "no animation: 0";
    EXPECT_FALSE(object->getCurrentSkeletalAnimation());
    // {3,2,0} exists, so the walk plays; both the returned value and the frame count are the walk
    // file's two frames.
    EXPECT_EQ(object->playAnimation(3, 2, 0, 1), 2);
    EXPECT_EQ(object->getFrameCount(), 2);
    object->removeAnimations(Key { 0, -1, -1 });
    EXPECT_EQ(object->countAnimations(Key { -1, -1, -1 }), 2);
}

// The figure's skeleton has Geom_Root and Geom_Head but no Geom_Tail, so attaching to the tail
// fails and its bone transform comes back as the identity. Lookup by attachment name is exact:
// neither a different case nor a prefix matches.
TEST_F(SkinnedTest, AttachmentsAreFoundByTheirExactName)
{
    std::unique_ptr<SkinnedRenderObject> object(figure({ "Data\\Models\\figure.skin" }));
    MovableEncodedRO rifle(objects.scene.get());
    MovableEncodedRO cap(objects.scene.get());
    EXPECT_FALSE(object->attachToBone("Geom_Tail", "tail", &rifle));
    EXPECT_TRUE(object->attachToBone("Geom_Root", "rifle", &rifle));
    EXPECT_TRUE(object->attachToBone("Geom_Head", "cap", &cap));
    EXPECT_EQ(object->findAttachment("rifle"), &rifle);
    EXPECT_EQ(object->findAttachment("cap"), &cap);
    EXPECT_EQ(object->findAttachment("Rifle"), nullptr);
    EXPECT_EQ(object->findAttachment("rif"), nullptr);
    EXPECT_EQ(object->getBoneTransform("Geom_Tail"), Matrix4::identity());
}

TEST_F(SkinnedTest, AVisibleFigureQueuesIntoTheSharedSkinnedRenderer)
{
    SkinnedRenderObject* object = figure({ "Data\\Models\\figure.skin" });
    objects.scene->addRenderable(7, object);
    MovableNode* node = objects.scene->getMovableTree()->createNode(nullptr);
    node->setPosition(Vector3(0, 0, -30));
    object->setMovableNode(node);
    ASSERT_TRUE(object->addAnimation(Key { 0, 1, 0 }, "Data\\Models\\figure_walk.anm"));
    object->playAnimation(0, 1, 0, 1);
    EXPECT_TRUE(object->addToInstancing());
    InstanceRenderObject* renderer = objects.scene->getInstanceRenderObj("SkinnedRenderObject2", "");
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->getBatches().size(), 1u);
    // Three matrices of three rows each: the world transform and one per bone of the two-bone
    // figure.
    EXPECT_EQ(renderer->getBatches()[0]->rowCount, 3 * 3) << "world and two bones";
    EXPECT_EQ(renderer->getShadowBatches().size(), 1u);
    ASSERT_NE(renderer->getShadowEffect(), nullptr);
    EXPECT_EQ(renderer->getShadowEffect()->getName(), "SMSkinnedRenderObject2") << "its own, not the default";
}

// The body carries three variants of key {0,1,*}. Playing with variant -1 picks one at random, and
// over 200 plays missing any of the three has a chance of about 3 × (2/3)^200. An explicit variant
// is used as given.
TEST_F(SkinnedTest, TheContainerPicksARandomVariantUnlessOneIsAsked)
{
    SkinnedContainerRO container(objects.scene.get());
    EXPECT_EQ(container.getSpeed(), 1.0f) << "no child: its own speed";
    SkinnedRenderObject* body = figure({ "Data\\Models\\figure.skin" });
    for (int32_t variant = 0; variant < 3; ++variant) {
        ASSERT_TRUE(body->addAnimation(Key { 0, 1, variant }, "Data\\Models\\figure_walk.anm"));
    }
    container.addSkinnedObject(body, "body", 4);
    EXPECT_EQ(container.findByMeshType(4), body);
    EXPECT_EQ(container.findByMeshName("body"), body);
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        container.playAnimation(0, 1, -1, 1);
        seen.insert(container.getLastVariant());
    }
    EXPECT_EQ(container.getVariantCount(), 3u);
    EXPECT_EQ(seen, (std::set<int32_t> { 0, 1, 2 }));
    container.playAnimation(0, 1, 1, 1);
    EXPECT_EQ(container.getLastVariant(), 1);
    container.setSpeed(2.5f);
    EXPECT_EQ(container.getSpeed(), 2.5f);
    EXPECT_TRUE(container.hasAnimation(0, 1, 2));
    // The first call answers true and a repeat with the same value answers false; afterwards the
    // child figure reports stopped.
    EXPECT_TRUE(container.setOptionWithChildren(true));
    EXPECT_FALSE(container.setOptionWithChildren(true));
    EXPECT_TRUE(body->isStopped());

    SkinnedRenderObject* head = figure({ "Data\\Models\\figure.skin" });
    SkinnedRenderObject* kit = figure({ "Data\\Models\\figure.skin" });
    container.addSkinnedObject(head, "head", 5);
    container.addSkinnedObject(kit, "kit", 6);
    // Removing the middle of body, head and kit leaves two children, with kit moved to index 1,
    // and the removed name no longer resolves.
    container.removeSkinnedObject(head);
    ASSERT_EQ(container.getChildren().size(), 2u);
    EXPECT_EQ(container.getChildren()[1].get(), kit) << "the others keep their order";
    EXPECT_EQ(container.findByMeshName("head"), nullptr);
}
