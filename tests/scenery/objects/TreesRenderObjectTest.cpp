// The trees' drawable: trees in view queued with their type's first mesh,
// grass kept out of the shadow queue, nothing while the trees are switched
// off, and alpha to coverage left alone on a device without it.
#include "scenery/objects/TreesRenderObject.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "render/fx/EffectManager.h"
#include "render/instancing/InstanceRenderObject.h"

#include "scenery/trees/TreeTestHelpers.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

using testing_support::TreeScene;

namespace {

// Counts instances, not rows: a batch of 9 rows at 3 rows an instance adds 3.
int32_t queued(const std::vector<std::unique_ptr<InstanceBatch>>& batches)
{
    int32_t count = 0;
    for (const auto& batch : batches) {
        count += batch->rowCount / batch->rowsPerInstance;
    }
    return count;
}

// Shadows are switched on so each frame also fills the shadow queue.
class TreesRenderObjectTest : public ::testing::Test {
protected:
    TreesRenderObjectTest()
        : drawable(trees.scene.get())
    {
        trees.scene->shadowsEnabled = true;
    }

    // One frame: beginFrame with the scene camera, then addToInstancing. Its return is kept; the
    // tests expect false when trees were queued and true when none were.
    void frame()
    {
        drawable.beginFrame(trees.camera);
        result = drawable.addToInstancing();
    }

    TreeScene trees;
    TreesRenderObject drawable;
    bool result = true;
};

} // namespace

// Types 1, 2 and 3 stand in front of the camera and one type 1 tree stands behind it, so three are
// queued. Type 3 is grass and stays out of the shadow queue, leaving two.
TEST_F(TreesRenderObjectTest, TreesInViewAreQueuedAndGrassCastsNoShadow)
{
    trees.plant(1, Vector3(0, 0, -100));
    trees.plant(2, Vector3(10, 0, -100));
    trees.plant(3, Vector3(-10, 0, -100));
    trees.plant(1, Vector3(0, 0, 400)); // behind
    frame();
    EXPECT_FALSE(result);
    EXPECT_EQ(queued(drawable.getInstanceRenderer()->getBatches()), 3);
    EXPECT_EQ(queued(drawable.getInstanceRenderer()->getShadowBatches()), 2);
    EXPECT_EQ(TreesRenderObject::visibleTrees().count, 3);
    ASSERT_NE(drawable.getInstanceRenderer()->getShadowEffect(), nullptr);
    EXPECT_EQ(drawable.getInstanceRenderer()->getShadowEffect()->getName(), "Trees_ShadowMap");

    // With shadows off, the shadow queue stays empty even with trees in view.
    trees.scene->shadowsEnabled = false;
    frame();
    EXPECT_EQ(queued(drawable.getInstanceRenderer()->getShadowBatches()), 0);
}

TEST_F(TreesRenderObjectTest, OnlyGrassLeavesTheShadowQueueEmpty)
{
    trees.plant(3, Vector3(0, 0, -100));
    frame();
    EXPECT_FALSE(result);
    EXPECT_EQ(queued(drawable.getInstanceRenderer()->getBatches()), 1);
    EXPECT_EQ(queued(drawable.getInstanceRenderer()->getShadowBatches()), 0);
}

TEST_F(TreesRenderObjectTest, SwitchedOffOrWithoutTreesNothingIsQueued)
{
    frame();
    EXPECT_TRUE(result) << "no trees";
    testing_support::SavedCVar switched(cv_tl_setVisibleAllTrees);
    trees.plant(1, Vector3(0, 0, -100));
    // Switching the trees off hides a tree that is in view.
    cv_tl_setVisibleAllTrees->setBool(false);
    frame();
    EXPECT_TRUE(result);
    EXPECT_EQ(queued(drawable.getInstanceRenderer()->getBatches()), 0);
}

TEST_F(TreesRenderObjectTest, ATypeWhoseMeshFailedContributesNothing)
{
    CTacticTree* tree = trees.plant(4, Vector3(0, 0, -100));
    ASSERT_NE(tree, nullptr);
    // Clearing the first-level mesh of type 4 makes its tree add nothing, since trees are queued
    // with that mesh.
    tree->getType()->meshLod[0] = SharedPtr<Mesh>();
    frame();
    EXPECT_EQ(queued(drawable.getInstanceRenderer()->getBatches()), 0);
}

TEST_F(TreesRenderObjectTest, AlphaToCoverageStaysOffOnADeviceWithoutIt)
{
    testing_support::SavedCVar antialiasing(cv_w_treesAA);
    cv_w_treesAA->setBool(true);
    IDirect3DDevice9* device = trees.device.device();
    // A marker value in the render state used for alpha to coverage. It is still there after
    // Render, so the drawable wrote nothing to it.
    device->SetRenderState(D3DRS_ADAPTIVETESS_Y, 12345);
    trees.plant(1, Vector3(0, 0, -100));
    frame();
    drawable.Render(drawable.getEffect());
    DWORD value = 0;
    device->GetRenderState(D3DRS_ADAPTIVETESS_Y, &value);
    EXPECT_EQ(value, 12345u);
}
