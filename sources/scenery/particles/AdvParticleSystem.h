// Particle effects: the common base of effects and their layers, and the
// effect itself.
//
// An effect (AdvParticleSystemContainer) is a scene-graph node that places
// it, a culling sphere, a time scale, a draw-order key, an optional wind
// affector and a list of layers (AdvSubParticleSystem), each with its own
// emitter, affectors, textures and particles. The scene's particle manager
// builds effects from Lua definitions, keeps one prototype per definition
// and hands out copies, updates them once per simulation step, draws them,
// and deletes an effect once its update returns 0.
//
// Game code places an effect by moving its node (getNode) or by attaching
// it to a node of its own (setNode, not owned), may keep an attached effect
// alive (setKeepAlive) and stops its emission when its owner dies
// (setEmitting(false)); a stopped effect ends once its particles are gone.
// Main thread only.
#pragma once

#include "foundation/data/BlockPool.h"
#include "foundation/math/Vector3.h"
#include "foundation/script/ScriptClass.h"

#include <memory>
#include <string>
#include <vector>

class AdvSubParticleSystem;
class CBaseCamera;
class CBoundingSphere;
class MovableNode;
class WindAffector;
struct Particle;

namespace Scene {
class ParticleManager;
}

class AdvParticleSystem : public ScriptMgr::ScriptBound {
public:
    explicit AdvParticleSystem(Scene::ParticleManager* particleManager);
    AdvParticleSystem(const AdvParticleSystem&) = default;
    AdvParticleSystem& operator=(const AdvParticleSystem&) = delete;

    virtual ~AdvParticleSystem();
    // Step length in seconds; emission only with permission. Returns the
    // live particles, 0 once the system has finished.
    virtual int update(float dt, bool permission) = 0;
    virtual void setNode(MovableNode* node) = 0;
    virtual MovableNode* getNode() const = 0;
    virtual CBoundingSphere* getBoundingSphere() = 0;
    virtual void setKeepAlive(bool keepAlive) = 0;
    virtual void setEmitting(bool emitting) = 0;
    // Appends the drawable particles at `count`, lengthening the vector as
    // needed, and advances count.
    virtual void collectParticles(const CBaseCamera* camera, std::vector<Particle*>& particles, int& count)
        = 0;

    // Through it the systems reach the scene's lights, decals and tree.
    Scene::ParticleManager* manager;
    int renderMask = 1; // drawn when it shares a bit with the pass mask
    bool enabled = true; // a disabled effect is not drawn
    int drawOrder = 50; // batch key: lower keys are drawn first
};

// Walks the particles of an effect's first layer (the shot code's view):
// block, record, stride. An empty iterator has no block.
struct ParticleIterator {
    PoolBlock* block = nullptr;
    Particle* particle = nullptr;
    int stride = 0;

    bool valid() const { return block != nullptr && particle != nullptr; }
    // The next record in pool order; invalid past the last.
    void next();
};

class AdvParticleSystemContainer : public AdvParticleSystem {
public:
    // An empty effect with the defaults and no node (the definition's
    // script fills it).
    explicit AdvParticleSystemContainer(Scene::ParticleManager* particleManager);
    // A copy of a prototype: its own layers, wind and node.
    AdvParticleSystemContainer(const AdvParticleSystemContainer& prototype);
    // Deletes the layers, the wind and an owned node.
    ~AdvParticleSystemContainer() override;

    // The effect of the definition "<name>.lua", with a node of its own
    // under the scene tree's root; null when the definition fails (the
    // reason is logged where it is known).
    static std::unique_ptr<AdvParticleSystemContainer> fromDefinition(
        Scene::ParticleManager* particleManager, const std::string& name);

    int update(float dt, bool permission) override;
    // Deletes an owned old node; the new one is not owned.
    void setNode(MovableNode* node) override;
    MovableNode* getNode() const override { return m_node; }
    // The one sphere shared by every effect, centred on the node.
    CBoundingSphere* getBoundingSphere() override;
    void setKeepAlive(bool keepAlive) override;
    void setEmitting(bool emitting) override;
    // Layers whose render mask meets the manager's pass mask; back to front
    // when sorting is on.
    void collectParticles(const CBaseCamera* camera, std::vector<Particle*>& particles, int& count) override;

    // A new layer on the effect's node: a tracer for "tracer", else a
    // billboard.
    AdvSubParticleSystem* createSubSystem(const std::string& typeName);
    // "wind": the wind affector, made on first request; null otherwise.
    WindAffector* createAffector(const std::string& typeName);

    // Shot helpers, on the first layer; null, nothing, or an empty
    // iterator without one.
    Particle* spawnParticle();
    void killParticle(Particle* particle);
    ParticleIterator firstParticles();
    Particle* findParticleByOwner(uint32_t key);

    const std::vector<std::unique_ptr<AdvSubParticleSystem>>& getSubSystems() const { return m_subSystems; }
    WindAffector* getWind() const { return m_wind.get(); }
    bool ownsNode() const { return m_ownsNode; }

    Vector3 position;
    float boundingRadius = 100.0f;
    float speed = 1.0f;
    bool sortParticles = false;

private:
    // A node of its own under the scene tree's root.
    void attachOwnNode();

    MovableNode* m_node = nullptr;
    bool m_ownsNode = false;
    std::vector<std::unique_ptr<AdvSubParticleSystem>> m_subSystems;
    std::unique_ptr<WindAffector> m_wind;
};
