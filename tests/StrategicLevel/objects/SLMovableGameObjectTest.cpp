/*
 * Places a movable object on the small strategic map, walks it along paths one step at a time, and
 * saves and loads its state. Walker gives the object a fish and counts onStop calls. The fixture
 * builds the map and reads ground heights straight from the height map, so the expected heights do
 * not come from setPos itself. Walking tests set a path with setPath or findPath and drive it with
 * move or update. Save tests write a node with store and read it into a fresh Walker with restore,
 * and broken or older saves are built by hand with setChunk and attribute children.
 */
#include "StrategicLevel/objects/SLMovableGameObject.h"
#include "StrategicLevel/map/StrategicMapFixture.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "StrategicLevel/visuals/SLUnitRadius.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/data/DataChunk.h"
#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Walker : public SLMovableGameObject {
public:
    // The fish is set in the constructor, so getFish is usable in every test, including the fresh
    // walkers that only ever call restore.
    Walker() { setFish(std::make_unique<SLMovableFish>()); }
    // Counting onStop calls lets tests check that a stop fires exactly once, and not at all for
    // stop() on a standing walker.
    void onStop() override { ++stops; }
    int stops = 0;
};

class MovableObjectTest : public testing_support::StrategicMapFixture {
protected:
    void SetUp() override
    {
        // useSmallMap has to come before makeMap, since makeMap builds whichever map was chosen.
        useSmallMap();
        makeMap();
    }

    // Converts a world x, z into height-map coordinates: x is measured from minCorner.x, and z is
    // measured downward from maxCorner.z because world z runs negative into the map. height starts
    // at 0 and comes back as is if getHeight does not write it.
    float groundAt(float x, float z) const
    {
        float height = 0.0f;
        const SLHeightMap* heights = map->getHeightMap();
        heights->getHeight(x - heights->minCorner.x, heights->maxCorner.z - z, height);
        return height;
    }

    Walker walker;
};

// Each save gets a new top-level object node, so children from an earlier store cannot reach the
// next restore.
Attr::AttributeHandle savedNode()
{
    return Attr::createAttribute("Person_0", Attr::TYPE_OBJECT);
}

// Puts raw bytes where store writes its binary chunk, so restore can be fed chunks of any length
// or content; the bytes are copied into Mem_Alloc memory owned by the DataChunk.
void setChunk(const Attr::AttributeHandle& node, const std::vector<uint8_t>& bytes)
{
    SharedPtr<QCC::DataChunk> chunk(new QCC::DataChunk());
    chunk->data = static_cast<uint8_t*>(Mem_Alloc(bytes.size()));
    chunk->size = static_cast<uint32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), chunk->data);
    Attr::AttributeHandle value = Attr::getOrCreateChild(node, "SLMovableGameObject", Attr::TYPE_BINARY);
    // The child was created as TYPE_BINARY just above, which is what makes this static_cast match
    // the attribute's real type.
    static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(value.get())->value->set(chunk);
}

} // namespace

TEST_F(MovableObjectTest, StandsOnTheGroundWithItsCirclesAbove)
{
    // The y of 999 is ignored: setPos sets y to the ground at x, z, and the radius set sits 10
    // above that ground.
    walker.setPos(Vector3(200.0f, 999.0f, -100.0f));
    const float ground = groundAt(200.0f, -100.0f);
    EXPECT_GT(ground, 0.0f);
    EXPECT_EQ(walker.getPos(), Vector3(200.0f, ground, -100.0f));
    EXPECT_EQ(walker.getRadiusSet()->getPosition(), Vector3(200.0f, ground + 10.0f, -100.0f));
    EXPECT_EQ(walker.getFish()->getPos(), walker.getPos());
    EXPECT_EQ(walker.getZoneCityIndex(), cityId("Alba"));
    EXPECT_EQ(walker.getZoneCity(), city("Alba"));

    // At (-100, 100) the ground is 0, the circles sit at 10, and no city zone applies, so the
    // index is -1 and the city is null.
    walker.setPos(Vector3(-100.0f, 5.0f, 100.0f));
    EXPECT_EQ(walker.getPos(), Vector3(-100.0f, 0.0f, 100.0f));
    EXPECT_EQ(walker.getRadiusSet()->getPosition().y, 10.0f);
    EXPECT_EQ(walker.getZoneCityIndex(), -1);
    EXPECT_EQ(walker.getZoneCity(), nullptr);
}

TEST_F(MovableObjectTest, APointExactlyOneStepAwayStaysForThatStep)
{
    // speedFactor 2 gives a step of 2, and the first point is exactly 2 away: the walker reaches
    // it but the point stays in the path for this step.
    walker.speedFactor = 2.0f;
    walker.setPos(Vector3(200.0f, 0.0f, -100.0f));
    walker.setPath({ Vector3(202.0f, 0.0f, -100.0f), Vector3(210.0f, 0.0f, -100.0f) });
    walker.move();
    EXPECT_EQ(walker.getPath().size(), 2u);
    EXPECT_FLOAT_EQ(walker.getPos().x, 202.0f);
    EXPECT_EQ(walker.getFish()->getAnimation(), "walk");
    EXPECT_EQ(walker.getFish()->getAnimationState(), "STAND");
}

TEST_F(MovableObjectTest, ANearPointIsTakenAndTheStepStillFull)
{
    walker.speedFactor = 2.0f;
    walker.setPos(Vector3(200.0f, 0.0f, -100.0f));
    // The first point is 1.5 away, closer than one step of 2. It is taken off the path, but the
    // step still runs its full 2 along the old direction rather than turning toward (200, -150).
    walker.setPath({ Vector3(201.5f, 0.0f, -100.0f), Vector3(200.0f, 0.0f, -150.0f) });
    walker.move();
    ASSERT_EQ(walker.getPath().size(), 1u);
    // Along the old direction, a full step.
    EXPECT_FLOAT_EQ(walker.getPos().x, 202.0f);
    EXPECT_FLOAT_EQ(walker.getPos().z, -100.0f);
    EXPECT_FLOAT_EQ(walker.getPos().y, groundAt(202.0f, -100.0f));
}

TEST_F(MovableObjectTest, StopsOneStepAfterTheLastPoint)
{
    walker.speedFactor = 2.0f;
    walker.setPos(Vector3(200.0f, 0.0f, -100.0f));
    // Selecting first makes setPath show the path display, which the stop must hide again.
    walker.select();
    walker.setPath({ Vector3(201.0f, 0.0f, -100.0f) });
    EXPECT_TRUE(walker.getPathRender()->isShown());
    // The only point is 1 away. The first move empties the path yet leaves the walker moving at x
    // 200, the second move stops it (one onStop, "stay" animation, display hidden), and a third
    // move adds no stop.
    walker.move();
    EXPECT_TRUE(walker.getPath().empty());
    EXPECT_TRUE(walker.isMoving());
    EXPECT_EQ(walker.stops, 0);
    EXPECT_EQ(walker.getPos().x, 200.0f);
    walker.move();
    EXPECT_FALSE(walker.isMoving());
    EXPECT_EQ(walker.stops, 1);
    EXPECT_EQ(walker.getFish()->getAnimation(), "stay");
    EXPECT_FALSE(walker.getPathRender()->isShown());
    EXPECT_FALSE(walker.isShowPath());
    walker.move();
    EXPECT_EQ(walker.stops, 1);
}

TEST_F(MovableObjectTest, StopEndsAtOnceAndOnlyWhenMoving)
{
    walker.setPos(Vector3(200.0f, 0.0f, -100.0f));
    // stop on a standing walker does nothing; on a moving one it calls onStop once and clears the
    // path.
    walker.stop();
    EXPECT_EQ(walker.stops, 0);
    walker.setPath({ Vector3(220.0f, 0.0f, -100.0f) });
    walker.stop();
    EXPECT_EQ(walker.stops, 1);
    EXPECT_FALSE(walker.isMoving());
    EXPECT_TRUE(walker.getPath().empty());
}

TEST_F(MovableObjectTest, FindsALandPathAndWalksItToTheEnd)
{
    walker.speedFactor = 3.0f;
    walker.setPos(Vector3(200.0f, 0.0f, -100.0f));
    const Vector3 target(300.0f, 0.0f, -120.0f);
    // With true, findPath only fills the path; with false, it also starts the walk. The path
    // display stays hidden because the walker is not selected.
    ASSERT_TRUE(walker.findPath(target, true));
    EXPECT_FALSE(walker.isMoving());
    EXPECT_FALSE(walker.getPath().empty());
    ASSERT_TRUE(walker.findPath(target, false));
    EXPECT_TRUE(walker.isMoving());
    EXPECT_FALSE(walker.getPathRender()->isShown());
    EXPECT_EQ(walker.getPathRender()->getTexture(), "st_path_point.tga");
    int steps = 0;
    // The loop is capped at 1000 updates. No update may move the walker more than speedFactor 3 in
    // x, z, with 1e-3 allowed for float error.
    while (walker.isMoving() && steps < 1000) {
        const Vector3 before = walker.getPos();
        walker.update();
        const float dx = walker.getPos().x - before.x;
        const float dz = walker.getPos().z - before.z;
        EXPECT_LE(std::sqrt(dx * dx + dz * dz), 3.0f + 1e-3f);
        ++steps;
    }
    EXPECT_FALSE(walker.isMoving());
    EXPECT_EQ(walker.stops, 1);
    // Ending within 6 of the target allows two steps of 3.
    EXPECT_LT(std::hypot(walker.getPos().x - target.x, walker.getPos().z - target.z), 6.0f);
    // Into the sea on the land grid: no path, standing.
    EXPECT_FALSE(walker.findPath(Vector3(20.0f, 0.0f, -100.0f), false));
    EXPECT_TRUE(walker.getPath().empty());
    EXPECT_FALSE(walker.isMoving());
}

TEST_F(MovableObjectTest, ASaveTakenWhileSelectedLoadsUnselectedButMoving)
{
    walker.speedFactor = 2.5f;
    walker.setPos(Vector3(200.0f, 0.0f, -100.0f));
    walker.select();
    // The y values and the fractions .5 and .25 check that path points come back exactly, not only
    // in x and z.
    walker.setPath({ Vector3(210.0f, 21.0f, -100.0f), Vector3(230.5f, 22.0f, -110.25f) });
    Attr::AttributeHandle node = savedNode();
    walker.store(node);
    const Attr::AttributeHandle& chunk = Attr::findChild(node, "SLMovableGameObject");
    ASSERT_TRUE(chunk);
    const SharedPtr<QCC::DataChunk> bytes = chunk->getValue<Attr::TYPE_BINARY>();
    // The chunk written here is 10 bytes, with its first two bytes 0 and 7; the hand-built chunks
    // below start the same way.
    ASSERT_EQ(bytes->size, 10u);
    EXPECT_EQ(bytes->data[0], 0);
    EXPECT_EQ(bytes->data[1], 7);
    EXPECT_EQ(bytes->data[3], 1); // selected
    EXPECT_EQ(bytes->data[4], 1); // showing its path
    EXPECT_EQ(bytes->data[5], 1); // moving
    // Pos and each path point are stored as "x y z" text, and the path points go under Path.0,
    // Path.1 and so on.
    const std::string ground = Attr::getStringValue(Attr::findChild(node, "Pos"), "");
    EXPECT_EQ(ground.substr(0, 4), "200 ");
    EXPECT_EQ(Attr::getStringValue(Attr::getChildByPath(node, "Path.1"), ""), "230.5 22 -110.25");

    Walker fresh;
    // Giving the fresh walker a circle first makes it visible that restore clears the radius set.
    fresh.getRadiusSet()->addRadius("army", 0.0f, 10, { 10.0f, 10.0f }, 50.0f, 20, { 10.0f, 10.0f }, "");
    // restore keeps the moving flag, speed, position and path, but drops the selection and the
    // path display.
    EXPECT_TRUE(fresh.restore(node));
    EXPECT_FALSE(fresh.isSelected());
    EXPECT_FALSE(fresh.isShowPath());
    EXPECT_FALSE(fresh.getPathRender()->isShown());
    EXPECT_TRUE(fresh.getRadiusSet()->getCircles().empty());
    EXPECT_TRUE(fresh.isMoving());
    EXPECT_FLOAT_EQ(fresh.speedFactor, 2.5f);
    EXPECT_EQ(fresh.getPos(), walker.getPos());
    ASSERT_EQ(fresh.getPath().size(), 2u);
    EXPECT_EQ(fresh.getPath()[1], Vector3(230.5f, 22.0f, -110.25f));
    // The display was laid again (both segments are shorter than a spacing: no dots).
    EXPECT_FLOAT_EQ(fresh.getPathRender()->getSpacing(), SLMovableGameObject::kPathDotSpacing);
    // Moving after the load goes on toward (210, 21, -100), so x grows.
    fresh.move();
    EXPECT_GT(fresh.getPos().x, 200.0f);
}

TEST_F(MovableObjectTest, AWalkerBesideACellEdgeLoadsOnTheSameSpotAndGround)
{
    // The small map's cells are 8 wide; at x 168 the ground rises from 20
    // to 21.
    struct Case {
        const char* what;
        Vector3 at;
    };
    // Each spot is a hair from a cell edge, and each path point is offset by tiny amounts. The
    // saved text must keep enough digits that the loaded spot, and the ground found for it, match
    // the walker's.
    const Case cases[] = {
        { "just short of a column edge", Vector3(167.999908f, 0.0f, -180.000183f) },
        { "just past a column edge", Vector3(168.000092f, 0.0f, -180.000183f) },
        { "just short of a row edge", Vector3(180.25f, 0.0f, -175.999985f) },
    };
    for (const Case& c : cases) {
        walker.setPos(c.at);
        walker.setPath({ Vector3(c.at.x + 0.000123f, 20.0f, c.at.z - 0.000456f) });
        Attr::AttributeHandle node = savedNode();
        walker.store(node);
        Walker fresh;
        fresh.restore(node);
        EXPECT_EQ(fresh.getPos(), walker.getPos()) << c.what;
        // Placed again as a loaded person is: the same ground.
        fresh.setPos(fresh.getPos());
        EXPECT_EQ(fresh.getPos(), walker.getPos()) << c.what;
        ASSERT_EQ(fresh.getPath().size(), 1u) << c.what;
        EXPECT_EQ(fresh.getPath()[0], walker.getPath()[0]) << c.what;
    }
    // The edge cases above do stand on two grounds.
    EXPECT_NE(groundAt(167.999908f, -180.0f), groundAt(168.0f, -180.0f));
}

TEST_F(MovableObjectTest, AnEmptyPathWritesNoPath)
{
    walker.setPos(Vector3(200.0f, 0.0f, -100.0f));
    Attr::AttributeHandle node = savedNode();
    walker.store(node);
    EXPECT_FALSE(Attr::findChild(node, "Path"));
    Walker fresh;
    fresh.restore(node);
    EXPECT_TRUE(fresh.getPath().empty());
    EXPECT_FALSE(fresh.isMoving());
}

TEST_F(MovableObjectTest, BrokenSavesGiveDefaultsWithALogLine)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> chunk; // empty: none
        const char* pos;
        std::vector<std::pair<const char*, const char*>> path;
        const char* logged;
        Vector3 expectedPos;
        size_t expectedPoints;
        float expectedSpeed;
    };
    // restore still returns true in every case and logs the given text. A gap stops reading the
    // path, while a broken or off-map point is dropped and later points are kept. The speed is 1
    // when a chunk is present but refused, and 0 when there is no chunk.
    const Case cases[] = {
        { "chunk of 6", { 0, 6, 0, 1, 1, 1, 0, 0, 0 }, "1 2 3", {}, "7-byte", Vector3(1, 2, 3), 0, 1.0f },
        { "chunk cut short", { 0, 7, 0, 1, 1 }, "1 2 3", {}, "7-byte", Vector3(1, 2, 3), 0, 1.0f },
        { "two numbers", {}, "1 2", {}, "three numbers", Vector3(), 0, 0.0f },
        { "not a number", {}, "nan 0 0", {}, nullptr, Vector3(), 0, 0.0f },
        { "beyond a float", {}, "1e39 0 0", {}, "not finite", Vector3(), 0, 0.0f },
        { "gap in the path", {}, "1 2 3", { { "0", "204 5 -106" }, { "2", "207 8 -109" } }, "no point 1",
            Vector3(1, 2, 3), 1, 0.0f },
        { "broken point", {}, "1 2 3", { { "0", "205 -1e39 -106" }, { "1", "207 8 -109" } }, "point 0",
            Vector3(1, 2, 3), 1, 0.0f },
        { "point far off the map", {}, "200 20 -100", { { "0", "6e10 0 -100" }, { "1", "207 8 -109" } },
            "off the map", Vector3(200, 20, -100), 1, 0.0f },
        { "point just off the map", {}, "200 20 -100", { { "0", "207 8 -109" }, { "1", "-500 8 100" } },
            "off the map", Vector3(200, 20, -100), 1, 0.0f },
        { "infinite speed", { 0, 7, 0, 0, 0, 1, 0, 0, 0x80, 0x7F }, "1 2 3", {}, "speed factor",
            Vector3(1, 2, 3), 0, 1.0f },
    };
    for (const Case& c : cases) {
        Attr::AttributeHandle node = savedNode();
        if (!c.chunk.empty()) {
            setChunk(node, c.chunk);
        }
        // Pos is always written, so every case reaches the position parsing.
        Attr::getOrCreateChild(node, "Pos", Attr::TYPE_STRING)->setValueString(c.pos);
        if (!c.path.empty()) {
            Attr::AttributeHandle list = Attr::createChild(node, Attr::TYPE_OBJECT, "Path");
            for (const auto& [name, text] : c.path) {
                Attr::createChild(list, Attr::TYPE_STRING, name)->setValueString(text);
            }
        }
        Walker fresh;
        // The capture is made before restore so that it collects restore's log lines.
        QCC::LogCapture log;
        EXPECT_TRUE(fresh.restore(node)) << c.what;
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged)) << c.what;
        }
        EXPECT_EQ(fresh.getPos(), c.expectedPos) << c.what;
        EXPECT_EQ(fresh.getPath().size(), c.expectedPoints) << c.what;
        EXPECT_FLOAT_EQ(fresh.speedFactor, c.expectedSpeed) << c.what;
        // No broken save, whatever its bytes, loads as selected.
        EXPECT_FALSE(fresh.isSelected()) << c.what;
    }
}

TEST_F(MovableObjectTest, OlderSavesKeepTheirFlagsAsAttributes)
{
    Attr::AttributeHandle node = savedNode();
    // This save has no chunk, only the older flag attributes, and restore reads IsMove and
    // SpeedFactor from them.
    Attr::getOrCreateChild(node, "IsMove", Attr::TYPE_BOOLEAN)->setValueString("true");
    Attr::getOrCreateChild(node, "SpeedFactor", Attr::TYPE_FLOAT)->setValueString("3");
    Walker fresh;
    fresh.restore(node);
    EXPECT_TRUE(fresh.isMoving());
    EXPECT_FLOAT_EQ(fresh.speedFactor, 3.0f);
    // The missing ones are made with their defaults.
    EXPECT_TRUE(Attr::findChild(node, "IsSelected"));
}
