// One layer of a particle effect: an emitter, up to five affectors, up to
// four textures of the manager's atlas, its blend, per-particle lights and
// ground decals, and its particles.
//
// Particles live packed in 4096-byte blocks of the block pool, 64 to a
// block: every block but the last is full. Birth takes the next record of
// the last block; death copies the last record over the dead one, so
// particles do not keep their order and nothing is allocated per particle.
// Emission spreads the particles of a step along the node's path since the
// previous emission and over the step's time, so a fast effect leaves an
// even trail at any frame rate. Main thread only.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "scenery/particles/AdvParticleSystem.h"
#include "scenery/particles/Particle.h"

#include <array>
#include <map>
#include <memory>

class AdvParticleEmitter;
class AlphaAffector;
class AdvParticleAffector;
class CBoundingSphere;
class CSceneManager;
class ForceAffector;
class FrictionAffector;
class RotateAffector;
class ScaleAffector;

class AdvSubParticleSystem : public AdvParticleSystem {
public:
    enum Type { Billboard = 0, Tracer = 1 };
    static constexpr int kMaxTextures = 4;

    explicit AdvSubParticleSystem(Scene::ParticleManager* particleManager);
    // The settings of a prototype's layer, without its particles, node or
    // keep-alive.
    AdvSubParticleSystem(const AdvSubParticleSystem& other);
    // Frees every particle (and its light), the emitter and the affectors.
    ~AdvSubParticleSystem() override;

    int update(float dt, bool permission) override;
    void setNode(MovableNode* node) override { m_node = node; }
    MovableNode* getNode() const override { return m_node; }
    CBoundingSphere* getBoundingSphere() override { return m_boundingSphere.get(); }
    void setKeepAlive(bool keepAlive) override { m_keepAlive = keepAlive; }
    // The emitter's stopped flag is the opposite.
    void setEmitting(bool emitting) override;
    void collectParticles(const CBaseCamera* camera, std::vector<Particle*>& particles, int& count) override;

    // "simple", "box" or "extbox" when there is no emitter yet; the emitter
    // either way (null for an unknown name and none). Never replaced.
    AdvParticleEmitter* createEmitter(const std::string& typeName);
    // "scale", "alpha", "rotate", "friction" or "force", made on first
    // request; null for any other name.
    AdvParticleAffector* createAffector(const std::string& typeName);
    // Appends the texture with its atlas cell; false (logged) past four.
    bool addTexture(const std::string& textureName);

    // A particle born at the node now, driven by its caller; null without
    // emitter or node, or when the pool is exhausted.
    Particle* spawnParticle();
    // The first particle in pool order with that owner key, or null.
    Particle* findParticleByOwner(uint32_t key);
    // Back to the pool (the last particle takes its place).
    void freeParticle(Particle* particle);
    // Frees the particle's scene light, if it has one.
    void releaseLight(Particle& particle);
    // The drawn colour, and the size scaled, at the particle's age.
    D3DCOLOR applyVisualAffectors(Particle& particle) const;
    // The atlas word of the particle's texture, with the blend flag on top.
    uint32_t atlasWord(const Particle& particle) const;
    ParticleIterator firstParticles();

    int getLiveCount() const { return m_liveCount; }
    AdvParticleEmitter* getEmitter() const { return m_emitter.get(); }
    ScaleAffector* getScale() const { return m_scale.get(); }
    AlphaAffector* getAlpha() const { return m_alpha.get(); }
    FrictionAffector* getFriction() const { return m_friction.get(); }
    RotateAffector* getRotate() const { return m_rotate.get(); }
    ForceAffector* getForce() const { return m_force.get(); }
    const std::vector<std::string>& getTextures() const { return m_textures; }
    const std::array<uint32_t, kMaxTextures>& getAtlasCodes() const { return m_atlasCodes; }
    bool isKeepAlive() const { return m_keepAlive; }
    PoolBlock* getFirstBlock() const { return m_firstBlock; }
    PoolBlock* getLastBlock() const { return m_lastBlock; }
    const Vector3& getLastEmissionPosition() const { return m_lastEmissionPosition; }

    int type = Billboard;
    int decalsLeft = 0;
    float decalFadeTime = 10.0f;
    bool decalRandomSize = true;
    float decalSizeMin = 10.0f;
    float decalSizeMax = 15.0f;
    bool lightMode = false;
    float lightDiffuse[3] = { 1.0f, 1.0f, 1.0f };
    float lightAmbient[3] = { 1.0f, 1.0f, 1.0f };
    std::map<float, Vector3> lightColourKeys;
    int quota = 100;
    Vector3 emissionOffset;
    bool cullIndividual = false; // kept and copied; nothing reads it
    float speed = 1.0f;
    int sourceBlend = D3DBLEND_SRCALPHA;
    int destinationBlend = D3DBLEND_INVSRCALPHA;
    bool lifeInSeconds = true;
    float stretch = 1.0f;

private:
    CSceneManager* scene() const;
    Particle* allocParticle(uint16_t serial);
    // Frees the record; true when its block went back to the pool.
    bool releaseRecord(Particle* particle);
    void emit(float d);
    void step(float d);
    void colourLights();
    void placeDecals();
    void attachLight(Particle& particle);

    Vector3 m_lastEmissionPosition;
    std::unique_ptr<AdvParticleEmitter> m_emitter;
    std::unique_ptr<ScaleAffector> m_scale;
    std::unique_ptr<AlphaAffector> m_alpha;
    std::unique_ptr<FrictionAffector> m_friction;
    std::unique_ptr<RotateAffector> m_rotate;
    std::unique_ptr<ForceAffector> m_force;
    MovableNode* m_node = nullptr;
    std::unique_ptr<CBoundingSphere> m_boundingSphere;
    bool m_keepAlive = false;
    std::vector<std::string> m_textures;
    std::array<uint32_t, kMaxTextures> m_atlasCodes {};
    int m_liveCount = 0;
    int m_stride = kParticleStride;
    PoolBlock* m_firstBlock = nullptr;
    PoolBlock* m_lastBlock = nullptr;
};
