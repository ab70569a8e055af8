// One tree: its map-data record in every version, its XML element, the
// sway, the fall in and out of view, the random yaw and the bird points.
#include "scenery/trees/CTacticTree.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/CRandom.h"
#include "foundation/xml/XmlValues.h"
#include "foundation/files/MapDataReader.h"

#include "scenery/trees/TreeTestHelpers.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using testing_support::TreeScene;

namespace {

// One step at 30 updates a second, so 20 to 23 steps in the fall test is about two thirds of a
// second.
constexpr float kStep = 1.0f / 30.0f;

struct RecordCase {
    uint8_t version;
    Vector3 written;
    Vector3 expected;
};

// Builds one map record as that version lays it out: version byte, 2-byte type and three position
// floats, then yaw from version 5, a health float before version 6, filler bytes of 0xEE in
// versions 2 to 5, a 4-byte state in versions 4 and 5, and a 1-byte state from version 6. A
// version 6 record is 1 + 2 + 12 + 4 + 1 = 20 bytes.
std::vector<uint8_t> record(uint8_t version, uint16_t type, const Vector3& p, float yaw, uint8_t state)
{
    std::vector<uint8_t> out;
    auto put = [&](const void* data, size_t size) {
        out.insert(out.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    };
    put(&version, 1);
    put(&type, 2);
    const float xyz[3] = { p.x, p.y, p.z };
    put(xyz, 12);
    if (version > 4) {
        put(&yaw, 4);
    }
    if (version < 6) {
        const float health = 7.0f;
        put(&health, 4);
    }
    if (version > 1 && version < 6) {
        out.push_back(0xEE);
    }
    if (version > 2 && version < 6) {
        out.insert(out.end(), 4, 0xEE);
    }
    if (version > 3 && version < 6) {
        // The state sits in the low byte, and the bits above it show whether a reader takes more
        // than that byte.
        const int32_t wide = 0x7F00 | state;
        put(&wide, 4);
    }
    if (version >= 6) {
        put(&state, 1);
    }
    return out;
}

class CTacticTreeTest : public ::testing::Test {
protected:
    TreeScene trees;
};

} // namespace

TEST_F(CTacticTreeTest, MapRecordsOfEveryVersionLoadStandingAndVisible)
{
    const RecordCase cases[] = {
        { 6, Vector3(1, 2, 3), Vector3(1, 3, -2) },
        { 6, Vector3(1, -2, 3), Vector3(1, 3, -2) },
        { 6, Vector3(1, 2, -3), Vector3(1, 2, -3) },
        { 5, Vector3(4, 5, 0), Vector3(4, 5, 0) },
        { 4, Vector3(1, 2, -3), Vector3(1, 2, -3) },
        { 3, Vector3(1, 2, -3), Vector3(1, 2, -3) },
        { 1, Vector3(1, 2, -3), Vector3(1, 2, -3) },
    };
    for (const RecordCase& c : cases) {
        // Every record is written as fallen with yaw 1.25, yet each must load standing and
        // visible, whatever its version.
        const std::vector<uint8_t> bytes = record(c.version, 2, c.written, 1.25f, CTacticTree::kFallen);
        MapDataReader reader(bytes.data(), bytes.size());
        CTacticTree tree(&reader, Vector3(), 0);
        // A reader left with nothing means the constructor consumed exactly the bytes that version
        // lays out.
        EXPECT_EQ(reader.remaining(), 0u) << int(c.version);
        EXPECT_EQ(tree.getPosition(), c.expected) << int(c.version);
        ASSERT_NE(tree.getType(), nullptr);
        EXPECT_EQ(tree.getType()->gameId, 2);
        EXPECT_EQ(tree.getState(), CTacticTree::kStanding | CTacticTree::kVisible) << int(c.version);
        EXPECT_EQ(tree.getFallCountdown(), -1.0f);
        if (c.version > 4) {
            EXPECT_EQ(tree.getYaw(), 1.25f);
        }
        // Row 1, column 3 of the render matrix holds the loaded y, so the translation sits in the
        // last column.
        EXPECT_EQ(tree.getRenderMatrix().m[1][3], c.expected.y) << "the render matrix stands at the position";
    }
}

TEST_F(CTacticTreeTest, AWrittenRecordIsTwentyBytesAndReadsBack)
{
    CTacticTree* tree = trees.plant(1, Vector3(10, 20, -30));
    ASSERT_NE(tree, nullptr);
    std::vector<uint8_t> bytes;
    tree->write(bytes);
    // Written records are always version 6, whose layout adds up to the 20 bytes traced in
    // record().
    ASSERT_EQ(bytes.size(), CTacticTree::kRecordSize);
    EXPECT_EQ(bytes[0], 6);
    MapDataReader reader(bytes.data(), bytes.size());
    CTacticTree copy(&reader, Vector3(), 0);
    EXPECT_EQ(copy.getPosition(), tree->getPosition());
    EXPECT_EQ(copy.getYaw(), tree->getYaw());
    EXPECT_EQ(copy.getType(), tree->getType());
}

TEST_F(CTacticTreeTest, ACutShortRecordLeavesTheRestAsItWas)
{
    std::vector<uint8_t> bytes = record(6, 1, Vector3(1, 2, -3), 0.5f, 0);
    bytes.resize(7); // version, type, x and half of y
    MapDataReader reader(bytes.data(), bytes.size());
    CTacticTree tree(&reader, Vector3(), 0);
    EXPECT_EQ(tree.getPosition().x, 1.0f);
    // z was never reached in the 7 bytes, so it keeps the 0 of the Vector3 passed in.
    EXPECT_EQ(tree.getPosition().z, 0.0f);
    EXPECT_EQ(tree.getState(), CTacticTree::kStanding | CTacticTree::kVisible);

    MapDataReader empty(nullptr, 0);
    CTacticTree nothing(&empty, Vector3(), 0);
    // An empty reader gives type id 0, which maps to no type.
    EXPECT_EQ(nothing.getType(), nullptr) << "type id 0 is no type";
}

TEST_F(CTacticTreeTest, TheXmlElementCarriesTheCountdownAndState)
{
    CTacticTree* tree = trees.plant(1, Vector3(5, 6, -7));
    ASSERT_NE(tree, nullptr);
    // A newly planted tree starts with a countdown of -11, and save writes it under the Health
    // child.
    EXPECT_EQ(tree->getFallCountdown(), -11.0f);
    XmlDescription description;
    TiXmlElement* root = description.newRoot();
    tree->save(root);
    const TiXmlElement* element = xmlFindChild(root, "Tree");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(xmlReadChildFloat(element, "Health", 0.0), -11.0);
    EXPECT_EQ(xmlReadInt(xmlFindChild(element, "Type"), 0), 1);

    CTacticTree loaded(element);
    EXPECT_EQ(loaded.getPosition(), Vector3(5, 6, -7));
    EXPECT_EQ(loaded.getYaw(), tree->getYaw());
    EXPECT_EQ(loaded.getType(), tree->getType());
    EXPECT_EQ(loaded.getState(), tree->getState());
    EXPECT_EQ(loaded.getBirdPoints().size(), 1u);
}

TEST_F(CTacticTreeTest, YawComesFromTheWindowsStyleGenerator)
{
    crtSrand(1234);
    // The expected yaw is the generator's first value scaled from [0, 32768) onto a full turn of
    // 2π radians. Re-seeding before the constructor makes the tree draw the same value.
    const float expected = static_cast<float>(crtRand()) / 32768.0f * 6.2831855f;
    crtSrand(1234);
    CTacticTree tree(nullptr, Vector3(), 1);
    EXPECT_FLOAT_EQ(tree.getYaw(), expected);
    // The sway axis is horizontal, with y exactly 0, and of unit length. The sway speed is drawn
    // between 0.03 and 0.06.
    EXPECT_NEAR(tree.getSwayAxis().y, 0.0f, 0.0f);
    EXPECT_NEAR(tree.getSwayAxis().length(), 1.0f, 1e-6f);
    EXPECT_GE(tree.getSwaySpeed(), 0.03f);
    EXPECT_LE(tree.getSwaySpeed(), 0.06f);
}

TEST_F(CTacticTreeTest, SwayStaysWithinTheAmplitude)
{
    testing_support::SavedCVar amplitude(cv_tl_TreeAmplitude);
    CTacticTree tree(nullptr, Vector3(0, 0, -20), 1);
    for (int i = 0; i < 600; ++i) {
        tree.update(0.5f);
        // The bound allows the amplitude 0.07 plus one step of 0.5 s at the top sway speed 0.06.
        // The second loop repeats it with amplitude 0, where only the step term remains.
        EXPECT_LE(std::fabs(tree.getSwayAngle()), 0.07f + 0.5f * 0.06f);
    }
    // Swaying does not move the tree: the render matrix still holds z = -20.
    EXPECT_EQ(tree.getRenderMatrix().m[2][3], -20.0f);

    cv_tl_TreeAmplitude->setFromString("0");
    CTacticTree still(nullptr, Vector3(), 1);
    for (int i = 0; i < 100; ++i) {
        still.update(kStep);
        EXPECT_LE(std::fabs(still.getSwayAngle()), kStep * 0.06f + 1e-6f);
    }
}

TEST_F(CTacticTreeTest, KnockedDownInViewItFallsForTwoThirdsOfASecond)
{
    CTacticTree* tree = trees.plant(1, Vector3(0, 0, -100));
    ASSERT_NE(tree, nullptr);
    tree->knockDown(Vector3(0, 0, 5));
    EXPECT_EQ(tree->getState(), CTacticTree::kFalling | CTacticTree::kVisible);
    // The push (0, 0, 5) gives the unit fall axis (0, 0, 1).
    EXPECT_EQ(tree->getFallAxis(), Vector3(0, 0, 1));
    int steps = 0;
    while ((tree->getState() & CTacticTree::kFallen) == 0 && steps < 100) {
        tree->update(kStep);
        ++steps;
    }
    EXPECT_GE(steps, 20);
    EXPECT_LE(steps, 23);
    EXPECT_FALSE(tree->isVisible());
    const Matrix4 lying = tree->getRenderMatrix();
    tree->update(kStep);
    EXPECT_EQ(tree->getRenderMatrix(), lying) << "a fallen tree lies still";
    // The expected |m[1][1]| is cos(1.6), which is 2.4 × 2/3 radians, within 0.1.
    EXPECT_NEAR(std::fabs(lying.m[1][1]), std::cos(2.4f * 2.0f / 3.0f), 0.1f);
}

TEST_F(CTacticTreeTest, KnockedDownOutOfViewItLiesDownAtOnce)
{
    int cleared = 0;
    // The callback captures a local by reference, so it is reset to null right after the
    // knock-down, before any assert can return early.
    CTreeContainer::pathBlockingCleared() = [&](const CTacticTree&) { ++cleared; };
    CTacticTree* tree = trees.plant(1, Vector3(0, 0, 100)); // behind the camera
    ASSERT_NE(tree, nullptr);
    tree->knockDown(Vector3(1, 0, 0));
    CTreeContainer::pathBlockingCleared() = nullptr;
    EXPECT_EQ(tree->getState(), CTacticTree::kFallen);
    EXPECT_EQ(tree->getFallCountdown(), 0.0f);
    // m[1][1] of 0 means a quarter turn, so the tree lies flat at once with a zero countdown. The
    // path-blocking callback fires exactly once.
    EXPECT_NEAR(tree->getLocalMatrix().m[1][1], 0.0f, 1e-6f) << "turned a quarter round";
    EXPECT_EQ(tree->getRenderMatrix().m[2][3], 100.0f);
    EXPECT_EQ(cleared, 1);
}

TEST_F(CTacticTreeTest, AStillTreeFallingInViewNeverMoves)
{
    // A type 2 tree stays falling and visible for 60 steps, two seconds, and its render matrix
    // does not change.
    CTacticTree* tree = trees.plant(2, Vector3(0, 0, -100));
    ASSERT_NE(tree, nullptr);
    tree->knockDown(Vector3(1, 0, 0));
    const Matrix4 before = tree->getRenderMatrix();
    for (int i = 0; i < 60; ++i) {
        tree->update(kStep);
    }
    EXPECT_EQ(tree->getState(), CTacticTree::kFalling | CTacticTree::kVisible);
    EXPECT_EQ(tree->getRenderMatrix(), before);
}

TEST_F(CTacticTreeTest, BirdPointsAreScaledAndPlacedByTheRenderMatrix)
{
    CTacticTree* tree = trees.plant(1, Vector3(100, 0, -50));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->getBirdPoints().size(), 1u);
    // The stored bird point is already scaled for this type. The render matrix then turns it about
    // the vertical by the yaw and moves it to the tree.
    EXPECT_EQ(tree->getBirdPoints()[0], Vector3(12.5f, 25.0f, -37.5f));
    const Vector3 point = tree->getBirdPoint();
    EXPECT_NEAR(point.y, 25.0f, 1e-4f);
    // Turning about the vertical keeps y at 25 and the horizontal distance at √(12.5² + 37.5²) ≈
    // 39.5.
    EXPECT_NEAR((point - Vector3(100, 25, -50)).length(), std::sqrt(12.5f * 12.5f + 37.5f * 37.5f), 1e-3f);
    CTacticTree* grass = trees.plant(3, Vector3());
    ASSERT_NE(grass, nullptr);
    // A type 3 tree has no bird point and returns the zero vector.
    EXPECT_EQ(grass->getBirdPoint(), Vector3());

    std::unique_ptr<TLBaseObject> copy(tree->clone());
    auto* cloned = dynamic_cast<CTacticTree*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->getBirdPoints(), tree->getBirdPoints());
    // The clone keeps the bird points and render matrix but is in no list: its index is -1 and it
    // is not inserted.
    EXPECT_EQ(cloned->listIndex, -1);
    EXPECT_FALSE(cloned->isInserted());
    EXPECT_EQ(cloned->getRenderMatrix(), tree->getRenderMatrix());
}
