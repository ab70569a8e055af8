/*
 * Checks that a live PhysicManager registers itself as the instance and clears it when destroyed.
 * It also checks that heights come from the test landscape, fall back to 5 or 0 where no landscape
 * answers, and that a raised sample is seen by groundHeight.
 */
#include "physics/PhysicManager.h"

#include "render/terrain/TerrainGrid.h"

#include "support/TerrainTestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(PhysicManager, HeightIsTheLandscapesAndAnswersTheRenderer)
{
    // The lambda makes each sample's height equal its x coordinate, so the expected heights below
    // can be read straight off the query's x.
    TestTerrain terrain(4, 4, 2.0f, [](float x, float) { return x; }, 5.0f);
    {
        PhysicManager physics;
        // Constructing the manager is enough to make it the one getInstance returns.
        EXPECT_EQ(PhysicManager::getInstance(), &physics);
        // The query's y of 100 is ignored: the result is the landscape height at x = 3, which the
        // lambda makes 3.
        EXPECT_NEAR(physics.getHeight(Vector3(3.0f, 100.0f, -1.0f)), 3.0f, 1e-5f);
        // At x = -1 the test expects exactly 5, the value it passes as the terrain's last
        // argument, rather than an interpolated height.
        EXPECT_EQ(physics.getHeight(Vector3(-1.0f, 0.0f, -1.0f)), 5.0f);
        terrain.raise(1, 0, 10.0f);
        // The expected 12 is the lambda's height 2 at x = 2 plus the raised 10, so sample (1, 0)
        // is the one under x = 2.
        EXPECT_NEAR(groundHeight(Vector3(2.0f, 0.0f, 0.0f)), 12.0f, 1e-5f);
    }
    // Leaving the scope destroys the manager, and the instance pointer must go back to null rather
    // than dangle.
    EXPECT_EQ(PhysicManager::getInstance(), nullptr);
}

TEST(PhysicManager, NoLandscapeMeansHeightZero)
{
    PhysicManager physics;
    // With no TestTerrain alive, every query answers 0 whatever the point.
    EXPECT_EQ(physics.getHeight(Vector3(3.0f, 7.0f, -1.0f)), 0.0f);
}
