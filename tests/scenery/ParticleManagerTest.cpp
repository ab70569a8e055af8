/*
 * Checks that the scene's particle manager makes effects only from definition files that exist,
 * each starting switched off with a node of its own, and that clearing the manager removes every
 * effect together with its node. Each test builds a fresh scene over a test game folder and
 * device. It reaches the manager through the scene by a downcast.
 */
#include "scenery/particles/ParticleManager.h"

#include "foundation/log/Log.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "scenery/particles/AdvParticleSystem.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ParticleManagerTest : public ::testing::Test {
protected:
    void SetUp() override { scene = std::make_unique<CSceneManager>(device.device()); }
    void TearDown() override { scene.reset(); }

    Scene::ParticleManager* particles() const
    {
        // dynamic_cast yields null if the scene's manager is of another type, which the first test
        // asserts against before using it.
        return dynamic_cast<Scene::ParticleManager*>(scene->getParticleManager());
    }

    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    std::unique_ptr<CSceneManager> scene;
};

TEST_F(ParticleManagerTest, EffectsAreMadeFromExistingDefinitionsSwitchedOffWithANode)
{
    ASSERT_NE(particles(), nullptr) << "every scene gets the scenery's particle manager";
    folder.write("Data/Particles/Smoke.xml", "<ParticleSystem/>");
    AdvParticleSystem* smoke = scene->createParticleSystem("Data/Particles/Smoke.xml");
    ASSERT_NE(smoke, nullptr);
    EXPECT_FALSE(smoke->isActive());
    ASSERT_NE(smoke->getNode(), nullptr);
    EXPECT_EQ(smoke->getDefinitionFile(), "Data/Particles/Smoke.xml");
    smoke->setActive(true);
    EXPECT_TRUE(smoke->isActive());

    QCC::LogCapture log;
    // A missing definition gives null and a warning naming the file, and the count of 1 shows the
    // failed call added nothing.
    EXPECT_EQ(scene->createParticleSystem("Data/Particles/Missing.xml"), nullptr);
    EXPECT_TRUE(log.contains("Missing.xml", "WARNING"));
    EXPECT_EQ(particles()->getSystemCount(), 1u);
}

TEST_F(ParticleManagerTest, ClearDeletesEveryEffectAndItsNode)
{
    folder.write("Test2", "definition");
    AdvParticleSystem* first = scene->createParticleSystem("Test2");
    AdvParticleSystem* second = scene->createParticleSystem("Test2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    MovableNode* node = first->getNode();
    particles()->clear();
    EXPECT_EQ(particles()->getSystemCount(), 0u);
    // A false return shows the movable tree no longer holds the first effect's node once clear has
    // run.
    EXPECT_FALSE(scene->getMovableTree()->deleteNode(node)) << "the node went with its effect";
}

} // namespace
