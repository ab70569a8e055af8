/*
 * Checks one particle layer on its own. Particles live as 64-byte records in pooled blocks,
 * emission is capped by a quota and spread along the node's path, and life counts in seconds or in
 * steps. update's return tells whether the layer must be kept. Affectors act either during update
 * or when a particle's colour and size are worked out for drawing. Most tests build layers with no
 * manager, on a node of a tree the fixture owns.
 */
#include "scenery/particles/AdvSubParticleSystem.h"

#include "foundation/data/BlockPool.h"
#include "foundation/log/Log.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "scenery/particles/Particle.h"
#include "scenery/particles/ParticleAffectors.h"
#include "scenery/particles/ParticleEmitter.h"
#include "scenery/particles/ParticleManager.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SubSystemTest : public ::testing::Test {
protected:
    // A fresh node under the root for each test; every layer made by layer() is placed on it.
    void SetUp() override { node = tree.createNode(tree.getRoot()); }

    // A layer whose emitter gives `perStep` particles every step, at rest.
    std::unique_ptr<AdvSubParticleSystem> layer(int perStep, float life = 10.0f)
    {
        auto made = std::make_unique<AdvSubParticleSystem>(nullptr);
        AdvParticleEmitter* emitter = made->createEmitter("simple");
        emitter->rateMin = emitter->rateMax = static_cast<float>(perStep);
        emitter->ratePerSecond = false;
        emitter->speedMin = emitter->speedMax = 0.0f;
        emitter->lifeMin = emitter->lifeMax = life;
        made->setNode(node);
        return made;
    }

    // Gathers a layer's particles without a camera, starting at index 0, and sizes the vector to
    // the count reported.
    static std::vector<Particle*> particlesOf(AdvSubParticleSystem& layer)
    {
        std::vector<Particle*> all;
        int count = 0;
        layer.collectParticles(nullptr, all, count);
        all.resize(static_cast<size_t>(count));
        return all;
    }

    MovableTree tree;
    MovableNode* node = nullptr;
};

TEST_F(SubSystemTest, ParticlesArePackedSixtyFourToABlockAndABlockGoesBackWhenEmpty)
{
    const int freeBefore = blockPoolFreeCount();
    auto system = layer(65);
    system->quota = 1000;
    // 65 particles at 64 bytes each: the first block's payload is full at 4096 bytes (64 records)
    // and the last holds one record, so two blocks leave the pool.
    EXPECT_EQ(system->update(0.1f, true), 65);
    ASSERT_NE(system->getFirstBlock(), nullptr);
    EXPECT_NE(system->getFirstBlock(), system->getLastBlock());
    EXPECT_EQ(system->getFirstBlock()->cursor - system->getFirstBlock()->payloadStart, 4096);
    EXPECT_EQ(system->getLastBlock()->cursor - system->getLastBlock()->payloadStart, 64);
    EXPECT_EQ(blockPoolFreeCount(), freeBefore - 2);

    // Killing the only particle of the second block returns that block.
    std::vector<Particle*> all = particlesOf(*system);
    Particle* lastOne = all.back();
    Particle* first = all.front();
    // Read before freeing, because freeing moves the last record into the freed slot, and first
    // then holds this serial.
    const uint16_t movedSerial = lastOne->serial;
    system->freeParticle(first);
    EXPECT_EQ(first->serial, movedSerial) << "the last record fills the hole";
    EXPECT_EQ(system->getLiveCount(), 64);
    EXPECT_EQ(system->getFirstBlock(), system->getLastBlock());
    // The second block is now empty and goes back to the pool; destroying the layer returns the
    // first one.
    EXPECT_EQ(blockPoolFreeCount(), freeBefore - 1);
    system.reset();
    EXPECT_EQ(blockPoolFreeCount(), freeBefore);
}

TEST_F(SubSystemTest, QuotaHoldsEmissionUntilAParticleDies)
{
    auto system = layer(150);
    system->lifeInSeconds = false;
    // 150 a step meets a quota of 100, the layer's own since quota is not set here. Life counts in
    // steps, so these 10-step particles outlive both steps.
    EXPECT_EQ(system->update(1.0f, true), 100);
    EXPECT_EQ(system->update(1.0f, true), 100);
    particlesOf(*system).front()->lifeLeft = 0.5f;
    // Its death makes room only in the next step's emission.
    EXPECT_EQ(system->update(1.0f, true), 99);
    EXPECT_EQ(system->update(1.0f, false), 99) << "without permission nothing is born";
    EXPECT_EQ(system->update(1.0f, true), 100);
}

TEST_F(SubSystemTest, LifeRunsInSecondsOrInSteps)
{
    auto seconds = layer(1, 0.5f);
    seconds->update(0.25f, true);
    ASSERT_EQ(seconds->getLiveCount(), 1);
    Particle* p = particlesOf(*seconds).front();
    // The birth step already takes its length off the life: 0.5 - 0.25.
    EXPECT_EQ(p->lifeLeft, 0.25f);
    seconds->update(0.25f, false);
    EXPECT_EQ(seconds->getLiveCount(), 1) << "a particle whose life equals the step survives it with 0";
    EXPECT_EQ(p->lifeLeft, 0.0f);
    seconds->update(0.25f, false);
    EXPECT_EQ(seconds->getLiveCount(), 0);

    auto steps = layer(1, 3.0f);
    steps->lifeInSeconds = false;
    steps->update(0.01f, true);
    Particle* q = particlesOf(*steps).front();
    // A life of 3 counted in steps loses 1 in its birth step.
    EXPECT_EQ(q->lifeLeft, 2.0f) << "a step counts as 1 whatever its length";
}

TEST_F(SubSystemTest, EmissionStartsAtTheNodeThenSpreadsAlongItsPathAndOverTheStep)
{
    auto system = layer(4);
    node->setPosition(Vector3(10, 0, 0));
    system->update(1.0f, true);
    for (Particle* p : particlesOf(*system)) {
        EXPECT_EQ(p->position, Vector3(10, 0, 0)) << "no interpolation on the first emission";
    }
    node->setPosition(Vector3(14, 0, 0));
    system->update(1.0f, true);
    std::vector<float> xs;
    for (Particle* p : particlesOf(*system)) {
        xs.push_back(p->position.x);
    }
    // With no earlier emission, all four start at the node, at 10. The next four split the 4-unit
    // move evenly, landing at 11, 12, 13 and 14: the old position is excluded and the new one
    // included.
    EXPECT_EQ(xs, (std::vector<float> { 10, 10, 10, 10, 11, 12, 13, 14 }));
    EXPECT_EQ(system->getLastEmissionPosition(), Vector3(14, 0, 0));

    // Moving particles are set forward by their share of the step.
    auto moving = layer(2);
    moving->getEmitter()->speedMin = moving->getEmitter()->speedMax = 4.0f;
    node->setPosition(Vector3());
    node->setOrientation(Quaternion());
    moving->update(1.0f, true);
    std::vector<Particle*> born = particlesOf(*moving);
    ASSERT_EQ(born.size(), 2u);
    // Born at 0 and 2, then each moved by its velocity during the step.
    EXPECT_FLOAT_EQ(born[0]->position.y, 4.0f);
    EXPECT_FLOAT_EQ(born[1]->position.y, 6.0f);
}

TEST_F(SubSystemTest, FinishesWhenEmptyAndItsEmitterCanEmitNoMore)
{
    AdvSubParticleSystem bare(nullptr);
    // update returns the live count, or 1 for a layer that has none yet must stay; 0 means it has
    // finished. A layer with neither emitter nor particles finishes at once unless kept alive.
    EXPECT_EQ(bare.update(1.0f, true), 0);
    bare.setKeepAlive(true);
    EXPECT_EQ(bare.update(1.0f, true), 1);

    auto once = layer(1, 1.5f);
    once->getEmitter()->setDuration(1.0f, 1.0f);
    // Duration 1 lets the single step emit one particle of life 1.5. In the next step the particle
    // dies and the emitter is spent, so 0.
    EXPECT_EQ(once->update(1.0f, true), 1);
    EXPECT_EQ(once->update(1.0f, true), 0);

    auto repeating = layer(0);
    repeating->getEmitter()->setRepeatDelay(5.0f, 5.0f);
    EXPECT_EQ(repeating->update(1.0f, true), 1) << "an emitter that repeats never finishes";

    // A stopped emitter never starts again: its layer ends with its particles.
    auto stopped = layer(1, 0.5f);
    stopped->update(1.0f, true);
    stopped->setEmitting(false);
    EXPECT_EQ(stopped->update(1.0f, true), 0);
}

TEST_F(SubSystemTest, AffectorsActInTheStepOrWhenDrawn)
{
    auto system = layer(1);
    auto* force = static_cast<ForceAffector*>(system->createAffector("force"));
    force->force = Vector3(0, 2, 0);
    auto* friction = static_cast<FrictionAffector*>(system->createAffector("friction"));
    friction->linear = 0.5f;
    friction->angular = 0.0f;
    auto* rotate = static_cast<RotateAffector*>(system->createAffector("rotate"));
    rotate->minimum = rotate->maximum = 1.0f;
    // Asking again for a kind already present returns the existing affector; an unknown kind
    // returns null.
    EXPECT_EQ(system->createAffector("force"), force) << "one of each kind";
    EXPECT_EQ(system->createAffector("gravity"), nullptr);
    system->update(1.0f, true);
    Particle* p = particlesOf(*system).front();
    EXPECT_EQ(p->angularVelocity, 1.0f);
    // Force, then friction on the new velocity: (0 + 2) - 2 * 0.5.
    EXPECT_EQ(p->velocity, Vector3(0, 1, 0));
    EXPECT_EQ(p->angle, 1.0f);

    auto* scale = static_cast<ScaleAffector*>(system->createAffector("scale"));
    scale->keys[0.5f] = 2.0f;
    auto* alpha = static_cast<AlphaAffector*>(system->createAffector("alpha"));
    alpha->keys[0.0f] = 1.0f;
    alpha->keys[1.0f] = 0.0f;
    alpha->colour[0] = 2.0f;
    alpha->colour[1] = -1.0f;
    alpha->colour[2] = 0.5f;
    Particle drawn = *p;
    drawn.size = 3.0f;
    drawn.lifeTotal = 10.0f;
    drawn.lifeLeft = 5.0f;
    // Life left 5 of 10 puts the particle halfway. The scale key at 0.5 doubles size 3 to 6, and
    // alpha falls from 1 to 0.5, which becomes 128. The colour factors are clamped to 1, 0 and
    // 0.5, giving 255, 0 and 128 in the ARGB word.
    const D3DCOLOR colour = system->applyVisualAffectors(drawn);
    EXPECT_EQ(colour, 128u << 24 | 255u << 16 | 0u << 8 | 128u);
    EXPECT_EQ(drawn.size, 6.0f);
}

TEST_F(SubSystemTest, AFifthTextureAndDecalsWithoutTexturesAreRefusedWithALogLine)
{
    auto system = layer(1);
    QCC::LogCapture log;
    for (const char* name : { "a.dds", "b.dds", "c.dds", "d.dds" }) {
        EXPECT_TRUE(system->addTexture(name));
    }
    // A layer takes four textures at most: the fifth is refused and a warning naming it is logged.
    EXPECT_FALSE(system->addTexture("e.dds"));
    EXPECT_TRUE(log.contains("e.dds", "WARNING"));
    EXPECT_EQ(system->getTextures().size(), 4u);

    auto bare = layer(1);
    bare->decalsLeft = 3;
    // A layer with decals still to place but no texture drops them all to 0 and logs a warning.
    bare->update(1.0f, true);
    EXPECT_EQ(bare->decalsLeft, 0);
    EXPECT_TRUE(log.contains("no texture", "WARNING"));
}

TEST_F(SubSystemTest, ShotParticlesAreSpawnedFoundByOwnerAndFreed)
{
    auto system = layer(0);
    node->setPosition(Vector3(1, 2, 3));
    Particle* shot = system->spawnParticle();
    ASSERT_NE(shot, nullptr);
    // A spawned particle starts at the node's position, and ownerKey lets findParticleByOwner pick
    // it out.
    EXPECT_EQ(shot->position, Vector3(1, 2, 3));
    shot->ownerKey = 77;
    EXPECT_EQ(system->findParticleByOwner(77), shot);
    EXPECT_EQ(system->findParticleByOwner(78), nullptr);
    system->freeParticle(shot);
    EXPECT_EQ(system->getLiveCount(), 0);

    AdvSubParticleSystem unplaced(nullptr);
    EXPECT_EQ(unplaced.spawnParticle(), nullptr);
}

// Uses a real scene's particle manager so each particle can take a scene light; the colour keys
// run from red at 0 to blue at 1.
TEST(SubSystemLights, EveryParticleCarriesASceneLightFromBirthToDeath)
{
    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    CSceneManager scene(device.device());
    auto* manager = dynamic_cast<Scene::ParticleManager*>(scene.getParticleManager());
    ASSERT_NE(manager, nullptr);
    MovableNode* node = scene.getMovableTree()->createNode(scene.getMovableTree()->getRoot());
    AdvSubParticleSystem system(manager);
    system.setNode(node);
    AdvParticleEmitter* emitter = system.createEmitter("simple");
    emitter->rateMin = emitter->rateMax = 2.0f;
    emitter->ratePerSecond = false;
    emitter->lifeMin = emitter->lifeMax = 1.0f;
    emitter->setDuration(0.5f, 0.5f);
    system.lightMode = true;
    system.lightColourKeys[0.0f] = Vector3(1, 0, 0);
    system.lightColourKeys[1.0f] = Vector3(0, 0, 1);
    const int32_t before = scene.countLights();
    // Rate 2 a step with a 0.5 duration equal to the step means only this first step emits. That
    // gives two particles of life 1, with 0.5 left now, 0 after the next step, and death in the
    // one after.
    system.update(0.5f, true);
    ASSERT_EQ(system.getLiveCount(), 2);
    ParticleIterator it = system.firstParticles();
    ASSERT_TRUE(it.valid());
    const int16_t light = it.particle->light;
    ASSERT_GE(light, 0);
    ASSERT_NE(scene.getLight(light), nullptr);
    system.update(0.5f, true);
    system.update(0.5f, true);
    system.update(0.5f, true);
    EXPECT_EQ(system.getLiveCount(), 0);
    EXPECT_EQ(scene.getLight(light), nullptr) << "the light went with its particle";
    EXPECT_GE(scene.countLights(), before);
}

} // namespace
