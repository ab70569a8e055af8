// The game camera's affectors: the limit of five, shakes, spline flights
// from code and from "CameraSpline" files, and orbits.
#include "render/camera/CGameCamera.h"

#include "foundation/log/Log.h"
#include "foundation/math/RandomTables.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares per component within a tolerance, since affector paths build up float error.
void expectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Wraps a body in the nested CameraSpline object that load looks for. The "no CameraSpline" case
// below shows a file without that object is refused.
std::string splineFile(const std::string& body)
{
    return "<?xml version=\"1.0\" standalone=\"yes\" ?><root><object name=\"Flight\"><object "
           "name=\"CameraSpline\">"
        + body + "</object></object></root>";
}

// Eye from (0, 10, 0) to (30, 10, 0), looking at (0, 0, 10) then (30, 0, 10).
const char* const kFlight
    = "<float name=\"Speed\" value=\"0.5\"/><boolean name=\"Loop\" value=\"false\"/>"
      "<object name=\"EyePos\"><string name=\"EyePos0\" value=\"0 10 0\"/>"
      "<string name=\"EyePos1\" value=\"10 10 0\"/><string name=\"EyePos2\" value=\"10.005 10 0\"/>"
      "<string name=\"EyePos3\" value=\"30 10 0\"/><string name=\"EyePos5\" value=\"99 99 99\"/></object>"
      "<object name=\"Pos\"><string name=\"Pos0\" value=\"0 0 10\"/><string name=\"Pos1\" value=\"30 0 "
      "10\"/></object>";

} // namespace

// A camera holds at most five affectors. Unknown kinds get null, and removing the same affector
// twice fails the second time.
TEST(CGameCamera, AtMostFiveAffectors)
{
    CGameCamera camera("limits");
    EXPECT_EQ(camera.getName(), "limits");
    EXPECT_EQ(camera.addAffector("NoSuchKind"), nullptr);
    CameraAffector* shakes[5];
    for (CameraAffector*& shake : shakes) {
        shake = camera.addAffector("CameraShaker");
        ASSERT_NE(shake, nullptr);
        // A shake from (0, 0, 500) with 10 and a time of half a second.
        shake->init(CameraAffectorParams { Vector3(0, 0, 500), 10.0f, 0.5f, {}, {} });
    }
    EXPECT_EQ(camera.addAffector("CameraShaker"), nullptr);
    EXPECT_EQ(camera.activeCount(), 5u);
    EXPECT_FALSE(camera.registerCreator("CameraShaker", nullptr));
    EXPECT_TRUE(camera.removeAffector(shakes[4]));
    EXPECT_FALSE(camera.removeAffector(shakes[4]));
    EXPECT_NE(camera.addAffector("CameraRotate"), nullptr);
    // The shakes end after their half second; the orbit stays.
    for (int i = 0; i < 20; ++i) {
        camera.update(0.05f);
    }
    EXPECT_EQ(camera.activeCount(), 1u);
    EXPECT_NE(camera.addAffector("CameraSplineShaker"), nullptr);
}

TEST(CGameCamera, ShakeWeakensWithDistanceAndTime)
{
    CGameCamera camera;
    CameraAffector* shake = camera.addAffector("CameraShaker");
    shake->init(CameraAffectorParams { Vector3(0, 0, 500), 10.0f, 1.0f, {}, {} });
    // Starts the random table from its beginning so the shake offsets are the same on every run.
    g_randomFloatCursor = 0;
    Vector3 last = camera.getPosition();
    const float dt = 0.125f;
    for (int step = 0; step < 8; ++step) {
        camera.update(dt);
        const Vector3 now = camera.getPosition();
        // 10 / 500 * 1000 = 20, at most half of it per second, shrinking.
        const float bound = 20.0f * 0.5f * (1.0f - step * dt) * dt + 1e-5f;
        EXPECT_LE(std::fabs(now.x - last.x), bound) << step;
        EXPECT_LE(std::fabs(now.z - last.z), bound) << step;
        EXPECT_EQ(now.y, last.y);
        last = now;
    }
    EXPECT_EQ(camera.activeCount(), 0u);

    auto* close = static_cast<CameraShaker*>(camera.addAffector("CameraShaker"));
    // At zero distance, a strength of 2 gives an amplitude of 2000, strength times 1000.
    close->init(CameraAffectorParams { camera.getPosition(), 2.0f, 1.0f, {}, {} });
    camera.update(0.01f);
    EXPECT_FLOAT_EQ(close->amplitude, 2000.0f);
}

TEST(CGameCamera, FlightFromCodeEndsAtTheLastPoints)
{
    CGameCamera camera;
    auto* flight = static_cast<CameraSpline*>(camera.addAffector("CameraSpline"));
    flight->speed = 0.25f;
    CameraAffectorParams params;
    // A time near the float maximum keeps the time limit from ending the flight, so it ends only
    // by reaching the path's end.
    params.time = 3.4028235e38f;
    params.eyePoints = { Vector3(0, 5, 0), Vector3(10, 5, 0), Vector3(20, 5, 5) };
    params.targetPoints = { Vector3(0, 0, 10), Vector3(20, 0, 20) };
    flight->init(params);
    int steps = 0;
    while (camera.activeCount() > 0 && steps < 100) {
        camera.update(0.5f);
        ++steps;
    }
    // Progress 1 after 4 seconds; the step from there shows the end and stops.
    EXPECT_EQ(steps, 9);
    expectVectorNear(camera.getPosition(), Vector3(20, 5, 5));
    expectVectorNear(camera.getDirection(), (Vector3(20, 0, 20) - Vector3(20, 5, 5)).normalisedCopy());
}

TEST(CGameCamera, FlightFromAFileMatchesHandComputedMatrices)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("flight.xml");
    testing_support::writeFileBytes(path, splineFile(kFlight));
    CGameCamera camera;
    camera.setAspect(1.0f);
    camera.setNearFar(1.0f, 100.0f);
    camera.setFov(1.5707964f);
    auto* flight = static_cast<CameraSpline*>(camera.addAffector("CameraSpline"));
    // Speed 0.5 with three eye points and two target points from the file. EyePos5 is never read.
    ASSERT_TRUE(flight->load(path, &camera));
    // 10.005 lies within 0.01 of 10 and counts as the same point; reading
    // stops at the missing EyePos4.
    EXPECT_EQ(flight->eyePath.getPointCount(), 3u);
    EXPECT_EQ(flight->targetPath.getPointCount(), 2u);
    EXPECT_FLOAT_EQ(flight->speed, 0.5f);

    // Half-way: the eye at the middle point (10, 10, 0), the target at (15, 0, 10).
    camera.update(1.0f);
    camera.update(0.0f);
    expectVectorNear(camera.getPosition(), Vector3(10, 10, 0));
    const Vector3 forward = Vector3(5, -10, 10).normalisedCopy();
    expectVectorNear(camera.getDirection(), forward);
    // The view by hand: right = up x forward, up = forward x right, then -axis . eye.
    const Vector3 right = Vector3::cross(Vector3(0, 1, 0), forward).normalisedCopy();
    const Vector3 up = Vector3::cross(forward, right);
    const Matrix4& view = camera.getView();
    EXPECT_NEAR(view.m[0][0], right.x, 1e-4f);
    EXPECT_NEAR(view.m[1][1], up.y, 1e-4f);
    EXPECT_NEAR(view.m[2][2], forward.z, 1e-4f);
    EXPECT_NEAR(view.m[3][0], -Vector3::dot(right, Vector3(10, 10, 0)), 1e-3f);
    EXPECT_NEAR(view.m[3][1], -Vector3::dot(up, Vector3(10, 10, 0)), 1e-3f);
    EXPECT_NEAR(view.m[3][2], -Vector3::dot(forward, Vector3(10, 10, 0)), 1e-3f);
    // Through the 90-degree square projection the target sits in the middle,
    // 15 away: depth (15 * 100/99 - 100/99) / 15.
    const Vector3 projected = camera.projectPoint(Vector3(15, 0, 10));
    EXPECT_NEAR(projected.x, 0.0f, 1e-4f);
    EXPECT_NEAR(projected.y, 0.0f, 1e-4f);
    // With near 1 and far 100, depth is (z * f/(f-n) - n * f/(f-n)) / z with z = 15.
    EXPECT_NEAR(projected.z, (15.0f * 100.0f / 99.0f - 100.0f / 99.0f) / 15.0f, 1e-4f);
}

TEST(CGameCamera, LoopedAndEndlessFlights)
{
    testing_support::TempDir dir;
    const std::string looped = dir.file("loop.xml");
    std::string text = splineFile(std::string("<float name=\"TimeToLive\" value=\"-1\"/>") + kFlight);
    // 13 is the length of value="false", so only the Loop flag is rewritten. TimeToLive -1 makes
    // the flight endless.
    text.replace(text.find("value=\"false\""), 13, "value=\"true\"");
    testing_support::writeFileBytes(looped, text);
    CGameCamera camera;
    auto* flight = static_cast<CameraSpline*>(camera.addAffector("CameraSpline"));
    ASSERT_TRUE(flight->load(looped, &camera));
    EXPECT_TRUE(flight->loop);
    EXPECT_EQ(flight->eyePath.getPointCount(), 4u); // the first point again at the end
    // 100 steps of 0.3 make 30 seconds, many laps of the loop. The flight stays active and its
    // speed never goes negative.
    for (int i = 0; i < 100; ++i) {
        camera.update(0.3f);
    }
    EXPECT_EQ(camera.activeCount(), 1u);
    EXPECT_GE(flight->speed, 0.0f); // looping never turns back

    // Without Loop an endless flight goes back and forth.
    CGameCamera other;
    auto* pendulum = static_cast<CameraSpline*>(other.addAffector("CameraSpline"));
    pendulum->timeToLive = -1.0f;
    pendulum->speed = 0.5f;
    CameraAffectorParams params;
    params.time = -1.0f;
    params.eyePoints = { Vector3(0, 5, 0), Vector3(10, 5, 0) };
    params.targetPoints = { Vector3(0, 0, 10) };
    pendulum->init(params);
    // At speed 0.5, progress passes 1 after 2 of the 2.5 seconds. Without looping, the flight
    // turns back, which shows as a negative speed.
    for (int i = 0; i < 5; ++i) {
        other.update(0.5f);
    }
    EXPECT_LT(pendulum->speed, 0.0f);
    EXPECT_EQ(other.activeCount(), 1u);
}

TEST(CGameCamera, BadFlightFilesAreRefused)
{
    testing_support::TempDir dir;
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        { "no CameraSpline",
            "<?xml version=\"1.0\"?><root><object name=\"F\"><float name=\"Speed\" "
            "value=\"1\"/></object></root>" },
        { "no target points",
            splineFile("<object name=\"EyePos\"><string name=\"EyePos0\" value=\"0 1 0\"/></object>") },
        { "not XML", "CameraSpline {" },
    };
    // Every bad file fails to load and logs its path. The affector stays attached but empty, and
    // it removes itself on the next update.
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".xml");
        testing_support::writeFileBytes(path, c.text);
        CGameCamera camera;
        CameraAffector* flight = camera.addAffector("CameraSpline");
        QCC::LogCapture log;
        EXPECT_FALSE(flight->load(path, &camera)) << c.name;
        EXPECT_TRUE(log.contains(path)) << c.name;
        // An empty flight ends at its first update.
        camera.update(0.1f);
        EXPECT_EQ(camera.activeCount(), 0u) << c.name;
    }
    CGameCamera camera;
    QCC::LogCapture log;
    EXPECT_FALSE(camera.addAffector("CameraRotate")->load(dir.file("missing.xml"), &camera));
    EXPECT_TRUE(log.contains("missing.xml"));
}

TEST(CGameCamera, OrbitKeepsItsDistanceUntilRemoved)
{
    CGameCamera camera;
    camera.setLookAt(Vector3(0, 10, -20), Vector3(0, 0, 0), Vector3(0, 1, 0));
    auto* orbit = static_cast<CameraRotate*>(camera.addAffector("CameraRotate"));
    // A time of 0 here: the orbit is still active after the five seconds of updates below.
    orbit->init(CameraAffectorParams { Vector3(0, 0, 0), 0, 0, {}, {} });
    orbit->speed = 1.5707964f;
    const float distance = camera.getPosition().length();
    // At pi/2 radians per second, one second turns (0, 10, -20) a quarter turn about the origin to
    // (-20, 10, 0) and keeps the distance sqrt(500).
    camera.update(1.0f); // a quarter turn
    expectVectorNear(camera.getPosition(), Vector3(-20, 10, 0), 1e-3f);
    EXPECT_NEAR(camera.getPosition().length(), distance, 1e-3f);
    for (int i = 0; i < 50; ++i) {
        camera.update(0.1f);
    }
    EXPECT_EQ(camera.activeCount(), 1u);
    EXPECT_TRUE(camera.removeAffector(orbit));
    const Vector3 kept = camera.getPosition();
    // Once the orbit is removed, an update leaves the camera where it was.
    camera.update(1.0f);
    EXPECT_EQ(camera.getPosition(), kept);

    testing_support::TempDir dir;
    const std::string path = dir.file("orbit.xml");
    testing_support::writeFileBytes(path,
        "<?xml version=\"1.0\"?><root><object name=\"O\"><object name=\"CameraRotate\"><float "
        "name=\"TimeToLive\" value=\"2\"/><float name=\"Speed\" value=\"0.5\"/></object></object></root>");
    auto* timed = static_cast<CameraRotate*>(camera.addAffector("CameraRotate"));
    ASSERT_TRUE(timed->load(path, &camera));
    EXPECT_FLOAT_EQ(timed->speed, 0.5f);
    // Five steps of 0.5 make 2.5 seconds, past the file's TimeToLive of 2, so the timed orbit
    // ends.
    for (int i = 0; i < 5; ++i) {
        camera.update(0.5f);
    }
    EXPECT_EQ(camera.activeCount(), 0u);
}
