/*
 * Implements a particle effect as a container of sub-systems that share one scene node and one
 * optional wind affector. A container is built from a named definition or copied from a prototype,
 * and either way then creates its own node in the scene's movable tree. It deletes that node when
 * it is destroyed or given another node. Updates, keep-alive, emitting and node changes go to
 * every sub-system, while spawn, kill, iteration and owner lookup act on the first one only.
 * collectParticles gathers particles for the manager's pass mask and can sort them along the
 * camera's view axis.
 */
#include "scenery/particles/AdvParticleSystem.h"

#include "foundation/profiler/Profiler.h"
#include "render/camera/CBaseCamera.h"
#include "render/camera/CBoundingSphere.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "scenery/particles/AdvSubParticleSystem.h"
#include "scenery/particles/ParticleAffectors.h"
#include "scenery/particles/ParticleManager.h"
#include "scenery/particles/ParticleScripts.h"

#include <algorithm>

namespace {

MovableTree* sceneTree(Scene::ParticleManager* manager)
{
    // Null at any missing link, so every caller has to cope with having no tree.
    CSceneManager* scene = manager != nullptr ? manager->getSceneManager() : nullptr;
    return scene != nullptr ? scene->getMovableTree() : nullptr;
}

} // namespace

AdvParticleSystem::AdvParticleSystem(Scene::ParticleManager* particleManager)
    : manager(particleManager)
{
}

AdvParticleSystem::~AdvParticleSystem() = default;

AdvParticleSystemContainer::AdvParticleSystemContainer(Scene::ParticleManager* particleManager)
    : AdvParticleSystem(particleManager)
{
}

AdvParticleSystemContainer::AdvParticleSystemContainer(const AdvParticleSystemContainer& prototype)
    : AdvParticleSystem(prototype)
    , position(prototype.position)
    , boundingRadius(prototype.boundingRadius)
    , speed(prototype.speed)
    , sortParticles(prototype.sortParticles)
{
    // Each sub-system and the wind affector are copied, so the new effect shares no simulation
    // state with the prototype.
    m_subSystems.reserve(prototype.m_subSystems.size());
    for (const std::unique_ptr<AdvSubParticleSystem>& subSystem : prototype.m_subSystems) {
        m_subSystems.push_back(std::make_unique<AdvSubParticleSystem>(*subSystem));
    }
    if (prototype.m_wind) {
        m_wind = std::make_unique<WindAffector>(*prototype.m_wind);
    }
    // The copy gets a fresh node of its own rather than the prototype's.
    attachOwnNode();
}

AdvParticleSystemContainer::~AdvParticleSystemContainer()
{
    // The sub-systems are cleared before the node they were given is deleted.
    m_subSystems.clear();
    m_wind.reset();
    // Only a node this container created is deleted; one passed in through setNode is left to the
    // caller.
    if (m_ownsNode) {
        if (MovableTree* tree = sceneTree(manager)) {
            tree->deleteNode(m_node);
        }
    }
}

std::unique_ptr<AdvParticleSystemContainer> AdvParticleSystemContainer::fromDefinition(
    Scene::ParticleManager* particleManager, const std::string& name)
{
    auto container = std::make_unique<AdvParticleSystemContainer>(particleManager);
    if (!loadParticleDefinition(name, *container)) {
        // A failed load discards the container, so no node is created for it.
        return nullptr;
    }
    container->attachOwnNode();
    return container;
}

void AdvParticleSystemContainer::attachOwnNode()
{
    MovableTree* tree = sceneTree(manager);
    if (tree == nullptr) {
        return;
    }
    // setNode runs first because it clears m_ownsNode; setting the flag afterwards marks the new
    // node as owned.
    setNode(tree->createNode(tree->getRoot()));
    m_ownsNode = true;
}

int AdvParticleSystemContainer::update(float dt, bool permission)
{
    PROFILE_SCOPE("AdvParticleSystemContainer update");
    // Speed scales time for every sub-system: dt 0.02 at speed 0.5 steps each by 0.01.
    const float scaled = dt * speed;
    int total = 0;
    for (const std::unique_ptr<AdvSubParticleSystem>& subSystem : m_subSystems) {
        total += subSystem->update(scaled, permission);
    }
    return total;
}

void AdvParticleSystemContainer::setNode(MovableNode* node)
{
    // A node this container owns is deleted when replaced; passing the same node again keeps it.
    if (m_ownsNode && node != m_node) {
        if (MovableTree* tree = sceneTree(manager)) {
            tree->deleteNode(m_node);
        }
    }
    // A node given from outside is not owned; attachOwnNode sets the flag back after this call.
    m_ownsNode = false;
    m_node = node;
    for (const std::unique_ptr<AdvSubParticleSystem>& subSystem : m_subSystems) {
        subSystem->setNode(node);
    }
}

CBoundingSphere* AdvParticleSystemContainer::getBoundingSphere()
{
    // One sphere serves every effect: the caller tests it before asking again.
    static CBoundingSphere shared;
    // The world transform is updated before it is read, and the position is stored, so without a
    // node the last known position is used.
    if (m_node != nullptr) {
        m_node->updateWorldTransform();
        position = m_node->getWorldPosition();
    }
    shared.centre = position;
    shared.radius = boundingRadius;
    return &shared;
}

void AdvParticleSystemContainer::setKeepAlive(bool keepAlive)
{
    for (const std::unique_ptr<AdvSubParticleSystem>& subSystem : m_subSystems) {
        subSystem->setKeepAlive(keepAlive);
    }
}

void AdvParticleSystemContainer::setEmitting(bool emitting)
{
    for (const std::unique_ptr<AdvSubParticleSystem>& subSystem : m_subSystems) {
        subSystem->setEmitting(emitting);
    }
}

void AdvParticleSystemContainer::collectParticles(
    const CBaseCamera* camera, std::vector<Particle*>& particles, int& count)
{
    // Marks where this container's particles start in the shared list, so sorting touches only its
    // own range.
    const int first = count;
    // Without a manager only mask bit 1 is used.
    const int passMask = manager != nullptr ? manager->getPassMask() : 1;
    for (const std::unique_ptr<AdvSubParticleSystem>& subSystem : m_subSystems) {
        if ((subSystem->renderMask & passMask) != 0) {
            subSystem->collectParticles(camera, particles, count);
        }
    }
    if (!sortParticles || camera == nullptr || count - first < 2) {
        return;
    }
    const Matrix3 rotation = camera->getOrientation().toMatrix3();
    // The third column of the camera rotation serves as the view axis, normalised for the dot
    // products.
    Vector3 view(rotation.m[0][2], rotation.m[1][2], rotation.m[2][2]);
    view.normalize();
    std::sort(
        particles.begin() + first, particles.begin() + count, [&view](const Particle* a, const Particle* b) {
            // Descending dot product, so particles further along the view axis come first.
            return Vector3::dot(view, a->position) > Vector3::dot(view, b->position);
        });
}

AdvSubParticleSystem* AdvParticleSystemContainer::createSubSystem(const std::string& typeName)
{
    auto subSystem = std::make_unique<AdvSubParticleSystem>(manager);
    // Any name other than "tracer" makes a billboard system.
    subSystem->type = typeName == "tracer" ? AdvSubParticleSystem::Tracer : AdvSubParticleSystem::Billboard;
    // New sub-systems get the container's current node; those created before attachOwnNode receive
    // its node through setNode later.
    subSystem->setNode(m_node);
    m_subSystems.push_back(std::move(subSystem));
    return m_subSystems.back().get();
}

WindAffector* AdvParticleSystemContainer::createAffector(const std::string& typeName)
{
    // Only "wind" is known, and repeated requests return the same affector.
    if (typeName != "wind") {
        return nullptr;
    }
    if (!m_wind) {
        m_wind = std::make_unique<WindAffector>();
    }
    return m_wind.get();
}

Particle* AdvParticleSystemContainer::spawnParticle()
{
    // Single-particle operations act on the first sub-system only.
    return m_subSystems.empty() ? nullptr : m_subSystems.front()->spawnParticle();
}

void AdvParticleSystemContainer::killParticle(Particle* particle)
{
    if (m_subSystems.empty() || particle == nullptr) {
        return;
    }
    AdvSubParticleSystem& first = *m_subSystems.front();
    // A light held by the particle is released before the particle is freed.
    if (first.lightMode) {
        first.releaseLight(*particle);
    }
    first.freeParticle(particle);
}

ParticleIterator AdvParticleSystemContainer::firstParticles()
{
    return m_subSystems.empty() ? ParticleIterator() : m_subSystems.front()->firstParticles();
}

Particle* AdvParticleSystemContainer::findParticleByOwner(uint32_t key)
{
    return m_subSystems.empty() ? nullptr : m_subSystems.front()->findParticleByOwner(key);
}
