/*
 * Checks AnimationContainer's loading of curve (.crv) and skinned-mesh animation (.anim) files
 * through a VFS mounted on a temporary directory. The fixture writes each file with the test
 * writers and rescans the directory so the VFS sees it. It also loads two-bone meshes at a given
 * scale through MeshContainer. The tests compare key and frame matrices element by element within
 * 1e-5. They also check lookups by name, unloading, reloading and purging, and the log line and
 * empty registry left by each refused file.
 */
#include "render/animation/AnimationContainer.h"

#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"
#include "render/animation/CCurve.h"
#include "render/animation/CSkinnedMeshAnimation.h"
#include "render/mesh/MeshContainer.h"
#include "render/mesh/SkinnedMesh.h"

#include "support/AnimationFileWriter.h"
#include "support/ByteStrings.h"
#include "support/MeshFileWriter.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testing_support;

namespace {

using Rows = std::array<std::array<float, 4>, 4>;

void expectMatrix(const Matrix4& actual, const Rows& expected, const std::string& what)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The failure message names the case and the row and column that differ.
            EXPECT_NEAR(actual.m[r][c], expected[static_cast<size_t>(r)][static_cast<size_t>(c)], 1e-5f)
                << what << " element (" << r << ", " << c << ")";
        }
    }
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        ASSERT_TRUE(vfs.mount(dir.path().string(), "filesystem"));
    }

    void write(const std::string& name, const std::string& bytes)
    {
        writeFileBytes(dir.path() / name, bytes);
        // The directory is rescanned after every write, so files written after the mount, or
        // written again under the same name, are seen.
        vfs.rescanArchive(dir.path().string());
    }

    SharedPtr<SkinnedMesh> mesh(const std::string& name, float scale)
    {
        // Every mesh has the same two bones, at 0.5 and 1.0; only the scale passed to the
        // container differs.
        write(name, skinnedMeshFileBytes(twoBoneMesh(0.5f, 1.0f)));
        return meshes.getSkinnedMesh(name, scale);
    }

    SharedPtr<CSkinnedMeshAnimation> animation(const std::string& bytes, const SharedPtr<SkinnedMesh>& forMesh)
    {
        write("walk.anim", bytes);
        // Always named walk.anim. A refused load registers nothing, so writing the file again and
        // asking again loads it anew.
        return animations.getSkinnedMeshAnimation("walk.anim", forMesh);
    }

    // Members are built in this order and destroyed in reverse, so the containers go before the
    // VFS, the directory and the device.
    GameFolder folder;
    SceneDevice device;
    TempDir dir;
    VFS::VFSManager vfs;
    MeshContainer meshes;
    AnimationContainer animations;
};

// ---------------------------------------------------------------------------
// Curves

struct CurveKeyCase {
    const char* name;
    float position[3];
    float angles[3];
    Rows rows;
};

// Each translation is 12.5 × (x, y, −z), placed in the last column: (1, 2, 3) gives (12.5, 25,
// −37.5), and a z of −2 gives 25. The rotations in the y and x cases come out mirrored in the
// third row and column.
const CurveKeyCase curveKeyCases[] = {
    { "no rotation", { 1, 2, 3 }, { 0, 0, 0 },
        { { { 1, 0, 0, 12.5f }, { 0, 1, 0, 25 }, { 0, 0, 1, -37.5f }, { 0, 0, 0, 1 } } } },
    // Rz(90): the third angle turns about z.
    { "third angle", { 0, 0, 0 }, { 0, 0, 90 },
        { { { 0, -1, 0, 0 }, { 1, 0, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } } },
    // Ry(90) with the third row and column mirrored.
    { "second angle", { 0, 0, -2 }, { 0, 90, 0 },
        { { { 0, 0, -1, 0 }, { 0, 1, 0, 0 }, { 1, 0, 0, 25 }, { 0, 0, 0, 1 } } } },
    // Rx(90) mirrored.
    { "first angle", { 0, 0, 0 }, { 90, 0, 0 },
        { { { 1, 0, 0, 0 }, { 0, 0, 1, 0 }, { 0, -1, 0, 0 }, { 0, 0, 0, 1 } } } },
    // Rz(90) * Rx(90): the first angle acts first.
    { "first and third angle", { 0, 4, 0 }, { 90, 0, 90 },
        { { { 0, 0, -1, 0 }, { 1, 0, 0, 50 }, { 0, -1, 0, 0 }, { 0, 0, 0, 1 } } } },
};

TEST_F(AnimationTest, CurveKeysGiveTheTransformsOfTheirPositionsAndAngles)
{
    std::vector<CurveFileKey> keys;
    for (const CurveKeyCase& c : curveKeyCases) {
        CurveFileKey key;
        std::copy(c.position, c.position + 3, key.position);
        std::copy(c.angles, c.angles + 3, key.angles);
        keys.push_back(key);
    }
    write("path.crv", curveFileBytes(keys));
    SharedPtr<CCurve> curve = animations.getCurve("path.crv");
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->getKeyCount(), static_cast<int32_t>(std::size(curveKeyCases)));
    EXPECT_EQ(curve->getPositionScale(), 12.5f);
    for (size_t k = 0; k < std::size(curveKeyCases); ++k) {
        expectMatrix(curve->getKeyMatrix(static_cast<int32_t>(k)), curveKeyCases[k].rows, curveKeyCases[k].name);
    }
    // Keys the curve does not have.
    expectMatrix(curve->getKeyMatrix(-1), Rows { { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } },
        "key -1");
    // The key one past the end gives a default-constructed Matrix4.
    EXPECT_EQ(curve->getKeyMatrix(curve->getKeyCount()), Matrix4());
}

TEST_F(AnimationTest, CurveKeyFlagIsSetByExactlyOne)
{
    // Only a flag of exactly 1.0 sets the key's flag: 0.999 and 2.0 do not. Index 4 lies past the
    // last key.
    std::vector<CurveFileKey> keys(4);
    keys[0].flag = 0.999f;
    keys[1].flag = 1.0f;
    keys[2].flag = 2.0f;
    keys[3].flag = 0.0f;
    write("flags.crv", curveFileBytes(keys));
    SharedPtr<CCurve> curve = animations.getCurve("flags.crv");
    ASSERT_TRUE(curve);
    EXPECT_FALSE(curve->getKeyFlag(0));
    EXPECT_TRUE(curve->getKeyFlag(1));
    EXPECT_FALSE(curve->getKeyFlag(2));
    EXPECT_FALSE(curve->getKeyFlag(3));
    EXPECT_FALSE(curve->getKeyFlag(4));
}

TEST_F(AnimationTest, CurveIsSharedByNameUnloadsAndReloads)
{
    write("Path.crv", curveFileBytes(std::vector<CurveFileKey>(3)));
    SharedPtr<CCurve> first = animations.getCurve("Path.crv");
    ASSERT_TRUE(first);
    // Lookup ignores case, so "Path.crv" and "path.CRV" are one registered curve.
    EXPECT_EQ(animations.getCurve("path.CRV").get(), first.get());
    EXPECT_EQ(animations.getCount(), 1u);

    // Unloading drops the keys but keeps the object, and ensureLoaded reads the file again.
    first->unload();
    EXPECT_FALSE(first->isLoaded());
    EXPECT_EQ(first->getKeyCount(), 0);
    first->ensureLoaded();
    EXPECT_TRUE(first->isLoaded());
    EXPECT_EQ(first->getKeyCount(), 3);

    // A curve's name is no animation.
    QCC::LogCapture log;
    // The name is registered as a curve, so asking for an animation under it fails, and the log
    // line names it.
    EXPECT_FALSE(animations.getSkinnedMeshAnimation("path.crv", SharedPtr<SkinnedMesh>()));
    EXPECT_TRUE(log.contains("path.crv"));
}

TEST_F(AnimationTest, CurveWithoutKeysLoadsEmpty)
{
    write("empty.crv", curveFileBytes({}));
    SharedPtr<CCurve> curve = animations.getCurve("empty.crv");
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->getKeyCount(), 0);
}

TEST_F(AnimationTest, MissingOrUnnamedCurveGivesNothingAndStaysUnregistered)
{
    // Neither an empty name nor a missing file leaves anything registered.
    EXPECT_FALSE(animations.getCurve(""));
    EXPECT_FALSE(animations.getCurve("nowhere.crv"));
    EXPECT_EQ(animations.getCount(), 0u);
}

// The bytes are built by a function so that each case makes its own, and `logged` is a piece of
// the log line expected.
struct BadFileCase {
    const char* name;
    std::function<std::string()> bytes;
    const char* logged;
};

TEST_F(AnimationTest, BadCurveFilesAreRefusedWithALogLine)
{
    // The negative count is -1 - 0x7FFFFFFF, the lowest 32-bit int. The huge count claims
    // 0x7FFFFFFF keys and gives none. In the last case the second key lacks one byte.
    const BadFileCase cases[] = {
        { "empty file", [] { return std::string(); }, "no key count" },
        { "count cut short", [] { return std::string("\x01\x00", 2); }, "no key count" },
        { "negative count", [] { return curveFileBytes(std::vector<CurveFileKey>(2), -1 - 0x7FFFFFFF); },
            "keys do not fit" },
        { "more keys than the file holds", [] { return curveFileBytes(std::vector<CurveFileKey>(2), 3); },
            "3 keys do not fit" },
        { "huge count", [] { return curveFileBytes({}, 0x7FFFFFFF); }, "keys do not fit" },
        { "last key cut short",
            [] {
                std::string bytes = curveFileBytes(std::vector<CurveFileKey>(2));
                return bytes.substr(0, bytes.size() - 1);
            },
            "2 keys do not fit" },
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        write("bad.crv", c.bytes());
        QCC::LogCapture log;
        EXPECT_FALSE(animations.getCurve("bad.crv"));
        EXPECT_TRUE(log.contains("Curve 'bad.crv'")) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
        // A refused file registers nothing, so the next case, written under the same name, is
        // loaded anew.
        EXPECT_EQ(animations.getCount(), 0u);
    }
}

// ---------------------------------------------------------------------------
// Skinned-mesh animations

TEST_F(AnimationTest, FramesHoldTheOffsetTimesTheTransposedScaledPose)
{
    SharedPtr<SkinnedMesh> soldier = mesh("soldier.skin", 2.0f);
    ASSERT_TRUE(soldier);
    ASSERT_EQ(soldier->getBoneIndex("Geom_Root"), 0);
    SharedPtr<CSkinnedMeshAnimation> walk = animation(animationFileBytes(twoBoneAnimation()), soldier);
    ASSERT_TRUE(walk);
    ASSERT_EQ(walk->getFrameCount(), 2);
    EXPECT_EQ(walk->getBoneCount(), 2);
    EXPECT_TRUE(walk->getFrameFlag(0));
    EXPECT_FALSE(walk->getFrameFlag(1));

    // Frame 1 at scale 2. Root: moved to (1, 2, 3), offset the identity.
    const Matrix4* frame = walk->getFrameMatrices(1);
    ASSERT_NE(frame, nullptr);
    // A frame's matrices follow one another: frame k starts k × boneCount matrices in, so frame 1
    // starts 2 after frame 0.
    EXPECT_EQ(frame, walk->getFrameMatrices(0) + 2);
    // The root's pose is at (1, 2, 3); with z mirrored that is (1, 2, −3). It sits in the bottom
    // row because the matrix is transposed, and the whole matrix is scaled by 2: (2, 4, −6, 2)
    // under a diagonal of 2, 2, −2. The head's bind offset of one unit up cancels its (0, 1, 0),
    // so its bottom row is (0, 0, 0, 2).
    expectMatrix(frame[0], Rows { { { 2, 0, 0, 0 }, { 0, 2, 0, 0 }, { 0, 0, -2, 0 }, { 2, 4, -6, 2 } } }, "root");
    // Head: 90 degrees about y at (0, 1, 0), its bind pose one unit up.
    expectMatrix(frame[1], Rows { { { 0, 0, 2, 0 }, { 0, 2, 0, 0 }, { 2, 0, 0, 0 }, { 0, 0, 0, 2 } } }, "head");
    // Frame 0: the head at rest where its bind pose is.
    expectMatrix(walk->getFrameMatrices(0)[1],
        Rows { { { 2, 0, 0, 0 }, { 0, 2, 0, 0 }, { 0, 0, -2, 0 }, { 0, 0, 0, 2 } } }, "head at rest");
}

TEST_F(AnimationTest, BoneTransformsRecoverThePoseInTheCurveForm)
{
    SharedPtr<SkinnedMesh> soldier = mesh("soldier.skin", 2.0f);
    SharedPtr<CSkinnedMeshAnimation> walk = animation(animationFileBytes(twoBoneAnimation()), soldier);
    ASSERT_TRUE(walk);
    // Here the pose comes back in the curve's form: the translation is in the last column, z is
    // negated and only the translation is scaled, so (1, 2, 3) at scale 2 gives (2, 4, −6).
    expectMatrix(walk->getBoneTransform(0, 1),
        Rows { { { 1, 0, 0, 2 }, { 0, 1, 0, 4 }, { 0, 0, 1, -6 }, { 0, 0, 0, 1 } } }, "root");
    expectMatrix(walk->getBoneTransform(1, 1),
        Rows { { { 0, 0, -1, 0 }, { 0, 1, 0, 2 }, { 1, 0, 0, 0 }, { 0, 0, 0, 1 } } }, "head");
    expectMatrix(walk->getBoneTransform(1, 0),
        Rows { { { 1, 0, 0, 0 }, { 0, 1, 0, 2 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } }, "head at rest");
    // Bones and frames the animation does not have.
    EXPECT_EQ(walk->getBoneTransform(2, 0), Matrix4());
    // Frame 2 is past the last frame; like an unknown bone it gives a default Matrix4.
    EXPECT_EQ(walk->getBoneTransform(0, 2), Matrix4());
    EXPECT_EQ(walk->getBoneTransform(-1, 0), Matrix4());
    EXPECT_EQ(walk->getFrameMatrices(2), nullptr);
    EXPECT_EQ(walk->getFrameMatrices(-1), nullptr);
    EXPECT_FALSE(walk->getFrameFlag(2));
}

TEST_F(AnimationTest, VersionOneFileTakesTheMeshsBoneCount)
{
    SharedPtr<SkinnedMesh> soldier = mesh("soldier.skin", 1.0f);
    AnimationFile file = twoBoneAnimation();
    file.version = 1;
    const std::string bytes = animationFileBytes(file);
    ASSERT_EQ(bytes.substr(4, 4), le32(2)); // the frame count in the second int
    SharedPtr<CSkinnedMeshAnimation> walk = animation(bytes, soldier);
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->getFrameCount(), 2);
    // At scale 1 the root's translation is (1, 2, −3).
    expectMatrix(walk->getBoneTransform(0, 1),
        Rows { { { 1, 0, 0, 1 }, { 0, 1, 0, 2 }, { 0, 0, 1, -3 }, { 0, 0, 0, 1 } } }, "root at scale 1");
}

TEST_F(AnimationTest, BoneCountOtherThanTheMeshsLoadsWithoutFrames)
{
    SharedPtr<SkinnedMesh> soldier = mesh("soldier.skin", 1.0f);
    AnimationFile file = twoBoneAnimation();
    // The file claims 3 bones against the mesh's 2. It still loads, but it has no frames and logs
    // both counts.
    file.boneCount = 3;
    QCC::LogCapture log;
    SharedPtr<CSkinnedMeshAnimation> walk = animation(animationFileBytes(file), soldier);
    ASSERT_TRUE(walk);
    EXPECT_TRUE(walk->isLoaded());
    EXPECT_EQ(walk->getFrameCount(), 0);
    EXPECT_EQ(walk->getFrameMatrices(0), nullptr);
    EXPECT_EQ(walk->getBoneTransform(0, 0), Matrix4());
    EXPECT_TRUE(log.contains("3 bones in the file, 2 in the mesh"));
}

TEST_F(AnimationTest, FirstRequestOfANameDecidesTheMesh)
{
    SharedPtr<SkinnedMesh> first = mesh("soldier.skin", 1.0f);
    SharedPtr<SkinnedMesh> second = mesh("officer.skin", 2.0f);
    SharedPtr<CSkinnedMeshAnimation> walk = animation(animationFileBytes(twoBoneAnimation()), first);
    ASSERT_TRUE(walk);
    // The second request, in other case and with another mesh, gets the same object, still bound
    // to the first mesh.
    SharedPtr<CSkinnedMeshAnimation> again = animations.getSkinnedMeshAnimation("WALK.anim", second);
    EXPECT_EQ(again.get(), walk.get());
    EXPECT_EQ(again->getMesh().get(), first.get());
}

TEST_F(AnimationTest, AnimationWithoutMeshGivesIdentityTransforms)
{
    AnimationFile file;
    file.boneCount = 0;
    // Without a mesh the frames keep their count and flags but hold no matrices.
    file.frames = { AnimationFileFrame { 1.0f, {} }, AnimationFileFrame { 0.0f, {} } };
    SharedPtr<CSkinnedMeshAnimation> still = animation(animationFileBytes(file), SharedPtr<SkinnedMesh>());
    ASSERT_TRUE(still);
    EXPECT_EQ(still->getFrameCount(), 2);
    EXPECT_TRUE(still->getFrameFlag(0));
    EXPECT_EQ(still->getFrameMatrices(0), nullptr);
    EXPECT_EQ(still->getBoneTransform(0, 0), Matrix4());
}

TEST_F(AnimationTest, ContainerPurgesAnimationsNobodyHolds)
{
    SharedPtr<SkinnedMesh> soldier = mesh("soldier.skin", 1.0f);
    write("path.crv", curveFileBytes(std::vector<CurveFileKey>(1)));
    SharedPtr<CCurve> held = animations.getCurve("path.crv");
    ASSERT_TRUE(animation(animationFileBytes(twoBoneAnimation()), soldier));
    EXPECT_EQ(animations.getCount(), 2u);
    // The animation's only outside reference was the temporary used in the assertion, so the purge
    // drops it. The curve stays, because `held` still refers to it.
    animations.purgeUnused();
    EXPECT_EQ(animations.getCount(), 1u);
    EXPECT_TRUE(animations.findByName("path.crv"));
}

TEST_F(AnimationTest, BadAnimationFilesAreRefusedWithALogLine)
{
    SharedPtr<SkinnedMesh> soldier = mesh("soldier.skin", 1.0f);
    // Each bad case starts from the good two-bone file and changes one field.
    const auto with = [](const std::function<void(AnimationFile&)>& change) {
        AnimationFile file = twoBoneAnimation();
        change(file);
        return animationFileBytes(file);
    };
    // "no frame count" has only 8 bytes. "cut inside a bone" drops the last 3 bytes. Byte 24 holds
    // the first bone's name length: it is set to 0xFFFFFFFF in one case and to 400 in the other. A
    // 508-byte name is one over the 507 allowed. The last two cases name a bone that the mesh
    // lacks and name a bone twice in one frame.
    const BadFileCase cases[] = {
        { "empty file", [] { return std::string(); }, "ends inside its head" },
        { "no frame count", [] { return le32(2) + le32(2); }, "ends inside its head" },
        { "negative frame count", [&] { return with([](AnimationFile& f) { f.frameCount = -2; }); },
            "-2 frames of 2 bones do not fit" },
        { "huge frame count", [&] { return with([](AnimationFile& f) { f.frameCount = 0x7FFFFFFF; }); },
            "frames of 2 bones do not fit" },
        { "more frames than the file holds", [&] { return with([](AnimationFile& f) { f.frameCount = 3; }); },
            "3 frames of 2 bones do not fit" },
        { "cut inside a bone",
            [&] {
                const std::string bytes = with([](AnimationFile&) {});
                return bytes.substr(0, bytes.size() - 3);
            },
            "frame 1 is cut short" },
        { "negative name length",
            [&] {
                std::string bytes = with([](AnimationFile&) {});
                bytes.replace(24, 4, le32(0xFFFFFFFF)); // the first bone's name length
                return bytes;
            },
            "a bone name of -1 bytes" },
        { "name longer than 507 bytes",
            [&] { return with([](AnimationFile& f) { f.frames[1].bones[0].name = std::string(508, 'x'); }); },
            "frame 1: a bone name of 508 bytes" },
        { "name past the end of the file",
            [&] {
                std::string bytes = with([](AnimationFile&) {});
                bytes.replace(24, 4, le32(400));
                return bytes;
            },
            "a bone name of 400 bytes" },
        { "unknown bone", [&] { return with([](AnimationFile& f) { f.frames[1].bones[1].name = "Geom_Tail"; }); },
            "frame 1 names 'Geom_Tail', which is no bone of 'soldier.skin'" },
        { "bone named twice",
            [&] { return with([](AnimationFile& f) { f.frames[0].bones[1].name = "Geom_Head"; }); },
            "frame 0 names the bone 'Geom_Head' twice" },
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        QCC::LogCapture log;
        EXPECT_FALSE(animation(c.bytes(), soldier));
        EXPECT_TRUE(log.contains("Animation 'walk.anim'")) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
        // Each refused file leaves the registry empty, so the next case loads anew.
        EXPECT_EQ(animations.getCount(), 0u);
    }
}

} // namespace
