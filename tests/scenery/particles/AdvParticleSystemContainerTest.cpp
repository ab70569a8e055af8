/*
 * Checks the container that holds particle layers on one node. update returns the sum of its
 * layers' counts, with their time scaled by speed, and the particle manager deletes the container
 * once all layers report 0. collectParticles gathers particles from the drawn layers, sorting them
 * farthest first when asked. Systems made from one definition each own their layers, emitters,
 * wind and node, and the shot helpers act on the first layer. The fixture supplies the scene and
 * its camera, script definitions through define, and the manager through particles().
 */
#include "scenery/particles/AdvParticleSystem.h"

#include "render/camera/CBoundingSphere.h"
#include "render/scene/MovableNode.h"
#include "scenery/particles/AdvSubParticleSystem.h"
#include "scenery/particles/Particle.h"
#include "scenery/particles/ParticleAffectors.h"
#include "scenery/particles/ParticleEmitter.h"
#include "scenery/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ParticleSceneTest;

// A layer at rest giving `perStep` particles a step for `life` seconds.
AdvSubParticleSystem* addLayer(AdvParticleSystemContainer& effect, int perStep, float life)
{
    AdvSubParticleSystem* layer = effect.createSubSystem("");
    AdvParticleEmitter* emitter = layer->createEmitter("simple");
    emitter->rateMin = emitter->rateMax = static_cast<float>(perStep);
    emitter->ratePerSecond = false;
    emitter->speedMin = emitter->speedMax = 0.0f;
    emitter->lifeMin = emitter->lifeMax = life;
    return layer;
}

class ContainerTest : public ParticleSceneTest {
protected:
    // Defines a script whose init adds nothing, so the container starts with no layers and the
    // tests add their own.
    AdvParticleSystemContainer* made()
    {
        define("Empty", "function ps_init(ps) end");
        return static_cast<AdvParticleSystemContainer*>(scene->createParticleSystem("Empty"));
    }
};

TEST_F(ContainerTest, ReportsTheSumOfItsLayersAndScalesTheirTime)
{
    AdvParticleSystemContainer* effect = made();
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->getNode(), nullptr);
    EXPECT_TRUE(effect->ownsNode());
    AdvSubParticleSystem* quick = addLayer(*effect, 2, 0.5f);
    AdvSubParticleSystem* slow = addLayer(*effect, 3, 1.5f);
    EXPECT_EQ(quick->getNode(), effect->getNode());
    quick->getEmitter()->setDuration(0.1f, 0.1f);
    slow->getEmitter()->setDuration(0.1f, 0.1f);
    effect->speed = 2.0f;
    // Speed 2 makes each 0.25 step last half a second for the layers, and the 0.1 duration lets
    // each layer emit only in the first step: 2 + 3 = 5. Life left after each step then runs 0,
    // gone for the quick layer and 1.0, 0.5, 0, gone for the slow one, giving 5, 3, 3, 0.
    EXPECT_EQ(particles()->update(0.25f), 5);
    // Twice the step: the quick layer's particles (life 0.5) are gone.
    EXPECT_EQ(particles()->update(0.25f), 3);
    EXPECT_EQ(particles()->getSystemCount(), 1u);
    EXPECT_EQ(particles()->update(0.25f), 3);
    EXPECT_EQ(particles()->update(0.25f), 0);
    EXPECT_EQ(particles()->getSystemCount(), 0u) << "deleted in the first update in which both report 0";
}

TEST_F(ContainerTest, SortsItsParticlesBackToFront)
{
    AdvParticleSystemContainer* effect = made();
    ASSERT_NE(effect, nullptr);
    AdvSubParticleSystem* layer = addLayer(*effect, 3, 5.0f);
    effect->update(0.1f, true);
    std::vector<Particle*> all;
    int count = 0;
    effect->collectParticles(scene->getCamera(), all, count);
    ASSERT_EQ(count, 3);
    // The camera looks down -z from z = 50: depth along the view is -z.
    all[0]->position.z = -1;
    all[1]->position.z = -3;
    all[2]->position.z = -2;
    effect->sortParticles = true;
    // collectParticles writes from index count and advances it, so the null placeholder at 0 stays
    // and the three particles land at 1 to 3.
    std::vector<Particle*> sorted(1, nullptr);
    count = 1;
    effect->collectParticles(scene->getCamera(), sorted, count);
    ASSERT_EQ(count, 4);
    // Farthest first: seen from z = 50, z = -3 is the deepest.
    EXPECT_EQ(sorted[1]->position.z, -3);
    EXPECT_EQ(sorted[2]->position.z, -2);
    EXPECT_EQ(sorted[3]->position.z, -1);

    layer->renderMask = 2;
    count = 0;
    effect->collectParticles(scene->getCamera(), sorted, count);
    EXPECT_EQ(count, 0) << "bump layers are not drawn by the pass";
}

TEST_F(ContainerTest, CopiesOwnTheirLayersWindAndNode)
{
    define("Windy", R"(
        function ps_init(ps)
            local s = ps:createSubSystem()
            s:createEmitter("box"):setSize(4, 4, 4)
            s:createAffector("alpha"):setAlpha(0, 1)
            ps:createAffector("wind"):setWind(0, 1, 2, 3)
            ps:setBoundingRadius(7)
        end)");
    auto* first = static_cast<AdvParticleSystemContainer*>(scene->createParticleSystem("Windy"));
    auto* second = static_cast<AdvParticleSystemContainer*>(scene->createParticleSystem("Windy"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each created system has its own layer and emitter, with the emitter's settings copied.
    // setWind's first argument is the key's time, so (1, 2, 3) sits at key 0.
    EXPECT_NE(first->getSubSystems()[0].get(), second->getSubSystems()[0].get());
    EXPECT_NE(first->getSubSystems()[0]->getEmitter(), second->getSubSystems()[0]->getEmitter());
    EXPECT_EQ(static_cast<AdvBoxParticleEmitter*>(second->getSubSystems()[0]->getEmitter())->boxSize,
        Vector3(4, 4, 4));
    ASSERT_NE(second->getWind(), nullptr);
    EXPECT_NE(first->getWind(), second->getWind());
    EXPECT_EQ(second->getWind()->keys.at(0.0f), Vector3(1, 2, 3));
    EXPECT_EQ(second->boundingRadius, 7.0f);

    second->getNode()->setPosition(Vector3(5, 6, 7));
    const CBoundingSphere* sphere = second->getBoundingSphere();
    // The bounding sphere follows the node's position and takes the radius set in the script.
    EXPECT_EQ(sphere->centre, Vector3(5, 6, 7));
    EXPECT_EQ(sphere->radius, 7.0f);

    // An attached node is not the effect's own.
    MovableNode* carrier = scene->getMovableTree()->createNode(scene->getMovableTree()->getRoot());
    MovableNode* own = first->getNode();
    first->setNode(carrier);
    EXPECT_FALSE(first->ownsNode());
    EXPECT_FALSE(scene->getMovableTree()->contains(own));
    EXPECT_EQ(first->getSubSystems()[0]->getNode(), carrier);
    // Clearing the manager removes the effect but leaves the carrier node, which the effect does
    // not own, in the tree.
    particles()->clear();
    EXPECT_TRUE(scene->getMovableTree()->contains(carrier));
}

TEST_F(ContainerTest, ShotHelpersDriveTheFirstLayer)
{
    AdvParticleSystemContainer* empty = made();
    ASSERT_NE(empty, nullptr);
    // With no layer, the helpers do nothing and answer null or an invalid iterator.
    EXPECT_EQ(empty->spawnParticle(), nullptr);
    empty->killParticle(nullptr);
    EXPECT_FALSE(empty->firstParticles().valid());
    EXPECT_EQ(empty->findParticleByOwner(1), nullptr);

    AdvParticleSystemContainer* tracers = made();
    addLayer(*tracers, 0, 5.0f);
    std::vector<Particle*> shots;
    // With rate 0 the layer emits nothing itself. 70 shots are more than one 64-record block
    // holds, so the iterator must walk into a second block.
    for (uint32_t key = 1; key <= 70; ++key) {
        Particle* p = tracers->spawnParticle();
        ASSERT_NE(p, nullptr);
        p->ownerKey = key;
    }
    int walked = 0;
    for (ParticleIterator it = tracers->firstParticles(); it.valid(); it.next()) {
        ++walked;
    }
    EXPECT_EQ(walked, 70);
    Particle* forty = tracers->findParticleByOwner(40);
    ASSERT_NE(forty, nullptr);
    tracers->killParticle(forty);
    EXPECT_EQ(tracers->findParticleByOwner(40), nullptr);
    EXPECT_EQ(tracers->getSubSystems()[0]->getLiveCount(), 69);
}

} // namespace
