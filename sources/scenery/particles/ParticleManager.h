// Scene::ParticleManager: the one render object through which a scene owns,
// simulates and draws its particle effects.
//
// Definitions (Lua files, ParticleScripts.h) are loaded once per name into
// a prototype; effects are copies of it. The manager updates the live
// effects once per simulation step, allowing emission while fewer than
// 100000 particles live, and deletes an effect whose update returns 0.
//
// Drawing: every particle of the scene goes into one ring of camera-facing
// quads (a dynamic buffer of "r_particlesDiscard" vertices of 20 bytes, a
// draw call every "r_particlesFlush" vertices, discarded only when the ring
// wraps) through one effect pass, batched by each effect's draw order in
// ascending key. All particle textures share one atlas,
// "VolumeParticleTexture", of N x N cells of 128 pixels (N from
// "r_particlesTexturesNum"); the blend kind travels in the vertex, so
// nothing changes state between effects. Main thread only.
#pragma once

#include "render/scene/SceneParticles.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AdvParticleSystemContainer;
class CTexture;
struct Particle;

namespace Scene {

// The particles of one draw-order key for this frame.
struct ParticleBatch {
    int key = 0;
    std::vector<Particle*> particles; // only the first `count` entries count
    int count = 0;
};

class ParticleManager : public SceneParticles {
public:
    static constexpr int kMaxLiveParticles = 100000;
    static constexpr size_t kBatchReserve = 15000;
    static constexpr int kCellSize = 128;
    static constexpr UINT kVertexStride = 20;
    static constexpr UINT kTexCoordStride = 8;

    // Reads the three sizes (falling back to 2000, 20000 and 8, logged, when
    // they break their rules), takes the effects "ParticleRenderObject" and
    // "ParticleBump", and makes the device resources.
    explicit ParticleManager(CSceneManager* sceneManager);
    ~ParticleManager() override;

    // The manager is drawn only through its effect: this draws nothing.
    void Render_cam(CBaseCamera* camera) override;
    void Render(Effect* effect) override;
    HRESULT onResetDevice(IDirect3DDevice9* device) override;
    HRESULT onLostDevice() override;
    bool isVisible(const CBaseCamera*) override { return false; }
    bool addToInstancing() override { return false; }

    void clearAll() override;
    // Null unless the type is "AdvancedSystem" and the definition loads.
    AdvParticleSystem* createParticleSystem(
        const std::string& type, const std::string& name, const std::string& unused) override;
    // The identity.
    virtual void getWorldMatrix(Matrix4& out) const;
    int update(float dt) override;
    void clear() override;

    // A new effect of the definition, copied from its prototype (read from
    // the file each time while "d_particleDebug" is on); null when it fails.
    std::unique_ptr<AdvParticleSystemContainer> loadContainer(const std::string& name);
    // The packed atlas cell of the texture (row code in byte 0, column code
    // in byte 1), placing it on first use; 0 when the atlas is full or the
    // image cannot be had.
    uint32_t getAtlasCell(const std::string& textureName);

    int getPassMask() const { return m_drawMode; }
    const std::vector<std::unique_ptr<AdvParticleSystemContainer>>& getLiveEffects() const { return m_live; }
    size_t getSystemCount() const { return m_live.size(); }
    const std::list<ParticleBatch>& getBatches() const { return m_batches; }
    int getParticleTotal() const { return m_particleTotal; }
    UINT getWriteOffset() const { return m_writeOffset; }
    UINT getFlushSize() const { return m_flushSize; }
    UINT getCapacity() const { return m_capacity; }
    int getAtlasDimension() const { return m_atlasDimension; }
    const SharedPtr<CTexture>& getAtlasTexture() const { return m_atlasTexture; }
    // Whether a prototype of the name is cached (null entries included).
    bool hasPrototypeEntry(const std::string& name) const { return m_prototypes.count(name) != 0; }

private:
    // The batch of the key, made (and the list sorted again) when missing.
    ParticleBatch& batchFor(int key);
    // Draws the collected batches; the particles processed.
    int drawBatches(Effect* effect);
    bool lockRing(float** data);
    // Unlocks and draws the quads written since the last lock.
    void flushQuads(int quads);
    // Copies the image into the next free cell; false when it cannot.
    bool copyIntoAtlas(const std::string& textureName, int slot);

    std::map<std::string, std::unique_ptr<AdvParticleSystemContainer>> m_prototypes;
    std::map<std::string, int> m_atlasSlots;
    int m_nextAtlasSlot = 0;
    int m_atlasDimension = 8;
    SharedPtr<CTexture> m_atlasTexture;
    std::vector<std::unique_ptr<AdvParticleSystemContainer>> m_live;
    std::list<ParticleBatch> m_batches;
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr;
    IDirect3DVertexBuffer9* m_texCoordBuffer = nullptr;
    IDirect3DIndexBuffer9* m_indexBuffer = nullptr;
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
    UINT m_writeOffset = 0;
    UINT m_flushSize = 2000;
    UINT m_capacity = 20000;
    int m_particleTotal = 0;
    std::vector<AdvParticleSystemContainer*> m_finished;
};

} // namespace Scene
