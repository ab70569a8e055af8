/*
 * Keeps a scene's particle effect containers, updates them and draws every visible particle as a
 * quad built around the camera's axes. Containers are copies of prototypes cached by definition
 * name, and update drops any that report no live particles. Render culls containers by bounding
 * sphere and gathers their particles into batches ordered by drawOrder. drawBatches then writes
 * four vertices per particle into a dynamic ring buffer and issues a draw each time a flush-sized
 * chunk fills. Static texture coordinate and index buffers match the ring quad for quad, and
 * particle textures are copied into the cells of one atlas whose cell code rides in each vertex.
 */
#include "scenery/particles/ParticleManager.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/Frustum.h"
#include "foundation/profiler/Profiler.h"
#include "render/RenderMath.h"
#include "render/camera/CBoundingSphere.h"
#include "render/camera/CGameCamera.h"
#include "render/fx/EffectManager.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"
#include "scenery/particles/AdvParticleSystem.h"
#include "scenery/particles/AdvSubParticleSystem.h"
#include "scenery/particles/Particle.h"

#include <algorithm>
#include <cstring>

namespace Scene {

namespace {

// Counts are in vertices: 2000 is 500 quads per flush, and 20000 makes a ring of ten flushes.
constexpr UINT kDefaultFlush = 2000;
constexpr UINT kDefaultCapacity = 20000;
constexpr int kDefaultAtlasDimension = 8;
// 16-bit indices reach no further.
constexpr UINT kMaxCapacity = 65536;
// Texture coordinates sit this far inside a cell's edges.
constexpr float kCellInset = 0.0035f;

std::unique_ptr<SceneParticles> makeParticleManager(CSceneManager* sceneManager)
{
    return std::make_unique<ParticleManager>(sceneManager);
}

// Every scene made after start-up gets one.
[[maybe_unused]] const bool g_installed = (setParticleManagerMaker(makeParticleManager), true);

// A missing variable gives the fallback.
int intSetting(CVar* variable, int fallback)
{
    return variable != nullptr ? variable->intValue() : fallback;
}

bool setting(CVar* variable, bool fallback)
{
    return variable != nullptr ? variable->boolValue() : fallback;
}

// Releases a COM object and nulls the pointer, so a second call does nothing.
template <class T> void release(T*& resource)
{
    if (resource != nullptr) {
        resource->Release();
        resource = nullptr;
    }
}

// Stream 0 takes 20 bytes per vertex: position, then the colour as COLOR0 and the atlas word as
// COLOR1.
struct ParticleVertex {
    float x, y, z;
    uint32_t colour;
    uint32_t atlas;
};
static_assert(sizeof(ParticleVertex) == ParticleManager::kVertexStride);

// Stream 0 is rewritten every frame; stream 1 holds the fixed texture coordinates that
// onResetDevice fills.
const D3DVERTEXELEMENT9 kParticleElements[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0 },
    { 0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 1 },
    { 1, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    D3DDECL_END,
};

} // namespace

// An atlas of dimension n holds n × n cells of kCellSize and must stay within 8192 texels across.
// Example: flush 2000 and ring 20000 pass, since 2000 % 4 = 0, 20000 % 2000 = 0 and 20000 ≤ 65536.
// A flush of 2002 fails the test and resets both values to their defaults.
ParticleManager::ParticleManager(CSceneManager* sceneManager)
    : SceneParticles(sceneManager)
{
    const int dimension = intSetting(cv_r_particlesTexturesNum, kDefaultAtlasDimension);
    const int flush = intSetting(cv_r_particlesFlush, static_cast<int>(kDefaultFlush));
    const int capacity = intSetting(cv_r_particlesDiscard, static_cast<int>(kDefaultCapacity));
    m_atlasDimension = dimension;
    if (dimension < 1 || dimension * kCellSize > 8192) {
        logWarning("ParticleManager: r_particlesTexturesNum %d gives no usable atlas; %d is used", dimension,
            kDefaultAtlasDimension);
        m_atlasDimension = kDefaultAtlasDimension;
    }
    // The ring flushes exactly when the quads written fill the flush size.
    if (flush <= 0 || flush % 4 != 0 || capacity < flush || capacity % flush != 0
        || static_cast<UINT>(capacity) > kMaxCapacity) {
        logWarning("ParticleManager: r_particlesFlush %d and r_particlesDiscard %d do not fit (the flush a "
                   "multiple of 4, the ring a multiple of the flush, at most %u); %u and %u are used",
            flush, capacity, kMaxCapacity, kDefaultFlush, kDefaultCapacity);
        m_flushSize = kDefaultFlush;
        m_capacity = kDefaultCapacity;
    } else {
        m_flushSize = static_cast<UINT>(flush);
        m_capacity = static_cast<UINT>(capacity);
    }
    // Either effect stays null when the manager or the name is missing.
    if (sceneManager != nullptr && sceneManager->getEffectManager() != nullptr) {
        m_effect = sceneManager->getEffectManager()->findEffect("ParticleRenderObject");
        m_alternativeEffect = sceneManager->getEffectManager()->findEffect("ParticleBump");
    }
    m_drawMode = 1;
    if (sceneManager != nullptr) {
        // Buffers are created at once. Any that fail stay null and Render returns before drawing.
        onResetDevice(sceneManager->getDevice());
    }
}

// Containers go first, then the device objects and the atlas.
ParticleManager::~ParticleManager()
{
    clearAll();
    onLostDevice();
    m_batches.clear();
    m_atlasTexture = SharedPtr<CTexture>();
}

void ParticleManager::Render_cam(CBaseCamera*)
{
}

void ParticleManager::getWorldMatrix(Matrix4& out) const
{
    out = Matrix4::identity();
}

// The third argument is ignored. The container is owned by m_live, and the returned pointer is
// valid only until update, clear or clearAll removes it.
AdvParticleSystem* ParticleManager::createParticleSystem(
    const std::string& type, const std::string& name, const std::string&)
{
    if (type != "AdvancedSystem") {
        logWarning("ParticleManager: no particle systems of type \"%s\"", type.c_str());
        return nullptr;
    }
    std::unique_ptr<AdvParticleSystemContainer> container = loadContainer(name);
    if (!container) {
        return nullptr;
    }
    m_live.push_back(std::move(container));
    return m_live.back().get();
}

// A cached prototype is copied. A failed load stores null, which the find test treats as absent,
// so the name is loaded and warned about again on every call. In debug mode each call loads fresh
// and caches nothing.
std::unique_ptr<AdvParticleSystemContainer> ParticleManager::loadContainer(const std::string& name)
{
    if (name.empty()) {
        return nullptr;
    }
    auto cached = m_prototypes.find(name);
    if (cached != m_prototypes.end() && cached->second) {
        return std::make_unique<AdvParticleSystemContainer>(*cached->second);
    }
    if (setting(cv_d_particleDebug, false)) {
        return AdvParticleSystemContainer::fromDefinition(this, name);
    }
    std::unique_ptr<AdvParticleSystemContainer> prototype
        = AdvParticleSystemContainer::fromDefinition(this, name);
    if (!prototype) {
        m_prototypes[name] = nullptr;
        logWarning("cant load effect from file: %s", name.c_str());
        return nullptr;
    }
    auto copy = std::make_unique<AdvParticleSystemContainer>(*prototype);
    m_prototypes[name] = std::move(prototype);
    return copy;
}

// New particles are allowed only while the running total is below kMaxLiveParticles. The test
// comes before each container, so the last container admitted can push the total past the cap.
int ParticleManager::update(float dt)
{
    PROFILE_SCOPE("particles update");
    if (!setting(cv_d_particleUpdate, true)) {
        return 0;
    }
    m_particleTotal = 0;
    m_finished.clear();
    for (const std::unique_ptr<AdvParticleSystemContainer>& effect : m_live) {
        const int live = effect->update(dt, m_particleTotal < kMaxLiveParticles);
        m_particleTotal += live;
        // A container with no live particles is dropped, even on its first update.
        if (live == 0) {
            m_finished.push_back(effect.get());
        }
    }
    if (!m_finished.empty()) {
        // Removal waits until the loop ends, because erasing from m_live during the range-for
        // would invalidate it.
        std::erase_if(m_live, [this](const std::unique_ptr<AdvParticleSystemContainer>& effect) {
            return std::find(m_finished.begin(), m_finished.end(), effect.get()) != m_finished.end();
        });
        m_finished.clear();
    }
    return m_particleTotal;
}

void ParticleManager::clear()
{
    m_live.clear();
}

void ParticleManager::clearAll()
{
    // Script objects made while a definition ran point into its prototype:
    // deleting it makes them stale (ScriptBound), so scripts cannot reach it.
    m_prototypes.clear();
    clear();
}

// m_batches is a list kept sorted by key. The search finds an existing batch, otherwise a new one
// is appended and the list re-sorted. List nodes do not move on sort, so the reference to the new
// batch stays valid. Batches are never removed; Render resets their counts each frame.
ParticleBatch& ParticleManager::batchFor(int key)
{
    auto after = std::upper_bound(m_batches.begin(), m_batches.end(), key,
        [](int value, const ParticleBatch& batch) { return value < batch.key; });
    if (after != m_batches.begin()) {
        auto found = std::prev(after);
        if (found->key == key) {
            return *found;
        }
    }
    ParticleBatch batch;
    batch.key = key;
    batch.particles.assign(kBatchReserve, nullptr);
    m_batches.push_back(std::move(batch));
    ParticleBatch* made = &m_batches.back();
    m_batches.sort([](const ParticleBatch& a, const ParticleBatch& b) { return a.key < b.key; });
    return *made;
}

void ParticleManager::Render(Effect* effect)
{
    PROFILE_SCOPE("ParticleManager::Render");
    if (!setting(cv_d_particleRender, true) || effect == nullptr) {
        return;
    }
    // Particle pointers from earlier frames stay in the vectors but count 0 hides them.
    for (ParticleBatch& batch : m_batches) {
        batch.count = 0;
    }
    CGameCamera* camera = m_sceneManager != nullptr ? m_sceneManager->getCamera() : nullptr;
    // The material and world matrix are sent only when there is something to draw.
    if (!m_live.empty()) {
        const D3DXVECTOR4 diffuse { parameters[0], parameters[1], parameters[2], parameters[3] };
        const D3DXVECTOR4 ambient { parameters[4], parameters[5], parameters[6], parameters[7] };
        effect->setVector(SemanticMatDiffuse, diffuse);
        effect->setVector(SemanticMatAmbient, ambient);
        Matrix4 world;
        getWorldMatrix(world);
        effect->setMatrix(SemanticWorld, toD3DMatrix(world));
        effect->worldChanged = true;
        effect->commitChanges();
    }
    for (const std::unique_ptr<AdvParticleSystemContainer>& live : m_live) {
        if (!live->enabled || camera == nullptr) {
            continue;
        }
        const CBoundingSphere* sphere = live->getBoundingSphere();
        if (!isSphereInFrustum(camera->getFrustum(), sphere->centre, sphere->radius)) {
            continue;
        }
        // Batches are drawn in ascending key order, so drawOrder sets which effects come first.
        ParticleBatch& batch = batchFor(live->drawOrder);
        live->collectParticles(camera, batch.particles, batch.count);
    }
    // Buffers may be null after a failed reset or a lost device.
    if (m_batches.empty() || m_vertexBuffer == nullptr || m_texCoordBuffer == nullptr
        || m_indexBuffer == nullptr || m_declaration == nullptr) {
        return;
    }
    IDirect3DDevice9* device = m_sceneManager->getDevice();
    if (device == nullptr || FAILED(device->SetVertexDeclaration(m_declaration))
        || FAILED(device->SetStreamSource(0, m_vertexBuffer, 0, kVertexStride))
        || FAILED(device->SetStreamSource(1, m_texCoordBuffer, 0, kTexCoordStride))
        || FAILED(device->SetIndices(m_indexBuffer))) {
        return;
    }
    drawBatches(effect);
}

// The first chunk of a ring pass discards the whole buffer. Later chunks promise not to overwrite
// vertices already in use. Each lock covers exactly one flush chunk from m_writeOffset.
bool ParticleManager::lockRing(float** data)
{
    const DWORD flags = m_writeOffset != 0 ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD;
    void* locked = nullptr;
    if (FAILED(
            m_vertexBuffer->Lock(m_writeOffset * kVertexStride, m_flushSize * kVertexStride, &locked, flags))
        || locked == nullptr) {
        return false;
    }
    *data = static_cast<float*>(locked);
    return true;
}

// The unlock runs even with nothing to draw. Index values are absolute (quad × 4), so base vertex
// 0 works and the start index is offset / 4 × 6; for example, offset 2000 starts at index 3000.
void ParticleManager::flushQuads(int quads)
{
    m_vertexBuffer->Unlock();
    if (quads == 0) {
        return;
    }
    const UINT vertices = static_cast<UINT>(quads) * 4;
    m_sceneManager->getDevice()->DrawIndexedPrimitive(
        D3DPT_TRIANGLELIST, 0, m_writeOffset, vertices, m_writeOffset / 4 * 6, static_cast<UINT>(quads) * 2);
    // A partial chunk advances the offset by its own size only. The wrap test keeps every later
    // full-chunk lock inside the buffer.
    m_writeOffset += vertices;
    m_sceneManager->particlesThisFrame += quads;
    if (m_capacity <= m_writeOffset + m_flushSize) {
        m_writeOffset = 0;
    }
}

// Returns the number of particles written. It stops early if a relock fails.
int ParticleManager::drawBatches(Effect* effect)
{
    PROFILE_SCOPE("particles LetsDrawWithFX_Blend");
    effect->setModelTexture(m_atlasTexture);
    effect->commitChanges();
    float* out = nullptr;
    if (!lockRing(&out)) {
        return 0;
    }
    CGameCamera* camera = m_sceneManager->getCamera();
    const Vector3 direction = camera != nullptr ? camera->getDirection() : Vector3(0.0f, 0.0f, 1.0f);
    const Vector3 up = camera != nullptr ? camera->getUp() : Vector3(0.0f, 1.0f, 0.0f);
    // right is up × direction and up2 is direction × right, which gives a camera-facing pair of
    // axes.
    const Vector3 right = Vector3::cross(up, direction).normalisedCopy();
    const Vector3 up2 = Vector3::cross(direction, right).normalisedCopy();
    const int quadsPerFlush = static_cast<int>(m_flushSize / 4);
    auto* vertex = reinterpret_cast<ParticleVertex*>(out);
    int quads = 0;
    int processed = 0;
    for (ParticleBatch& batch : m_batches) {
        for (int i = 0; i < batch.count; ++i) {
            // The copy lets the visual affectors change size, colour and the like for drawing
            // without touching the live particle.
            Particle scratch = *batch.particles[static_cast<size_t>(i)];
            AdvSubParticleSystem* owner = scratch.subSystem;
            const uint32_t colour = owner->applyVisualAffectors(scratch);
            const uint32_t atlas = owner->atlasWord(scratch);
            Vector3 x = up2;
            Vector3 y = right;
            // Tracers align the quad with their motion. velocity is used unnormalised, so the
            // quad's extent along it grows with speed.
            if (owner->type == AdvSubParticleSystem::Tracer) {
                y = scratch.velocity;
                x = Vector3::cross(scratch.velocity, direction);
                x.normalize();
            }
            const float c = std::cos(scratch.angle);
            const float s = std::sin(scratch.angle);
            const float half = scratch.size * 0.5f;
            // a is the half extent on the turned x axis, widened by stretch, and b is the half
            // extent on the turned y axis. The corner order matches the texture coordinate corners
            // that onResetDevice writes for each quad.
            const Vector3 a = (x * c + y * s) * (scratch.stretch * half);
            const Vector3 b = (y * c - x * s) * half;
            const Vector3& p = scratch.position;
            const Vector3 corners[4] = { p - a + b, p + a + b, p + a - b, p - a - b };
            for (const Vector3& corner : corners) {
                *vertex++ = ParticleVertex { corner.x, corner.y, corner.z, colour, atlas };
            }
            ++processed;
            // A full chunk is drawn and the next one locked before more vertices are written.
            if (++quads == quadsPerFlush) {
                flushQuads(quads);
                quads = 0;
                if (!lockRing(&out)) {
                    return processed;
                }
                vertex = reinterpret_cast<ParticleVertex*>(out);
            }
        }
    }
    // Draws the remainder and releases the last lock, even when it holds 0 quads.
    flushQuads(quads);
    return processed;
}

// Creates only the objects that are missing. The ring is dynamic in the default pool, so it must
// be released on a lost device. The other buffers are managed and are filled once on creation.
HRESULT ParticleManager::onResetDevice(IDirect3DDevice9* device)
{
    if (device == nullptr) {
        return E_FAIL;
    }
    if (m_vertexBuffer == nullptr
        && FAILED(device->CreateVertexBuffer(m_capacity * kVertexStride,
            D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &m_vertexBuffer, nullptr))) {
        m_vertexBuffer = nullptr;
        return E_FAIL;
    }
    if (m_texCoordBuffer == nullptr) {
        if (FAILED(device->CreateVertexBuffer(m_capacity * kTexCoordStride, D3DUSAGE_WRITEONLY, 0,
                D3DPOOL_MANAGED, &m_texCoordBuffer, nullptr))) {
            m_texCoordBuffer = nullptr;
            return E_FAIL;
        }
        void* data = nullptr;
        if (SUCCEEDED(m_texCoordBuffer->Lock(0, 0, &data, 0)) && data != nullptr) {
            const float a = 1.0f / static_cast<float>(m_atlasDimension) - kCellInset;
            const float e = kCellInset;
            const float corners[8] = { a, a, a, e, e, e, e, a };
            auto* out = static_cast<float*>(data);
            // Every quad gets the same corners, (a, a), (a, e), (e, e), (e, a).
            for (UINT quad = 0; quad < m_capacity / 4; ++quad) {
                std::memcpy(out, corners, sizeof corners);
                out += 8;
            }
            m_texCoordBuffer->Unlock();
        }
    }
    if (m_indexBuffer == nullptr) {
        // 6 indices of 2 bytes per quad. With at most 65536 vertices, the highest index, 65535,
        // fits 16 bits.
        if (FAILED(device->CreateIndexBuffer(m_capacity / 4 * 12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                D3DPOOL_MANAGED, &m_indexBuffer, nullptr))) {
            m_indexBuffer = nullptr;
            return E_FAIL;
        }
        void* data = nullptr;
        if (SUCCEEDED(m_indexBuffer->Lock(0, 0, &data, 0)) && data != nullptr) {
            auto* out = static_cast<uint16_t*>(data);
            for (UINT quad = 0; quad < m_capacity / 4; ++quad) {
                const auto c = static_cast<uint16_t>(quad * 4);
                // Two triangles per quad, (c, c+1, c+2) and (c, c+2, c+3).
                const uint16_t indices[6] = { c, static_cast<uint16_t>(c + 1), static_cast<uint16_t>(c + 2),
                    c, static_cast<uint16_t>(c + 2), static_cast<uint16_t>(c + 3) };
                std::memcpy(out, indices, sizeof indices);
                out += 6;
            }
            m_indexBuffer->Unlock();
        }
    }
    if (m_declaration == nullptr
        && FAILED(device->CreateVertexDeclaration(kParticleElements, &m_declaration))) {
        m_declaration = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

// The managed buffers are released too; onResetDevice recreates and refills them.
HRESULT ParticleManager::onLostDevice()
{
    release(m_vertexBuffer);
    release(m_declaration);
    release(m_texCoordBuffer);
    release(m_indexBuffer);
    return S_OK;
}

// Cells are given out in order, and each name is placed once. A full atlas or a failed copy
// returns 0 and caches nothing.
uint32_t ParticleManager::getAtlasCell(const std::string& textureName)
{
    auto placed = m_atlasSlots.find(textureName);
    if (placed != m_atlasSlots.end()) {
        return static_cast<uint32_t>(placed->second);
    }
    const int n = m_atlasDimension;
    if (m_nextAtlasSlot >= n * n) {
        return 0;
    }
    const int slot = m_nextAtlasSlot;
    if (!copyIntoAtlas(textureName, slot)) {
        return 0;
    }
    // The row goes in the low byte and the column in the next, each scaled to 0–255. Example: n =
    // 8 and slot 10 give row 1 → 31 and column 2 → 63, so the code is 31 | 63 << 8 = 16159.
    const auto code = static_cast<uint32_t>((slot / n) * 255 / n | ((slot % n) * 255 / n) << 8);
    m_atlasSlots[textureName] = static_cast<int>(code);
    ++m_nextAtlasSlot;
    return code;
}

bool ParticleManager::copyIntoAtlas(const std::string& textureName, int slot)
{
    CTextureContainer* textures = CTextureContainer::getInstance();
    if (textures == nullptr) {
        return false;
    }
    const int n = m_atlasDimension;
    // The atlas is created on first use, n × kCellSize texels square.
    if (!m_atlasTexture) {
        m_atlasTexture = textures->CreateTexture(
            "VolumeParticleTexture", n * kCellSize, n * kCellSize, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    }
    IDirect3DTexture9* atlas = m_atlasTexture ? m_atlasTexture->getTexture2D() : nullptr;
    if (atlas == nullptr) {
        return false;
    }
    // Every image arrives at cell size.
    const int32_t savedDivisor = textureSizeDivisor;
    const int32_t savedMinimum = textureMinSize;
    textureSizeDivisor = 1024;
    textureMinSize = kCellSize;
    SharedPtr<CTexture> source = textures->GetTexture(textureName, D3DFMT_A8R8G8B8);
    textureSizeDivisor = savedDivisor;
    textureMinSize = savedMinimum;
    IDirect3DTexture9* image = source ? source->getTexture2D() : nullptr;
    D3DSURFACE_DESC description {};
    if (image == nullptr || FAILED(image->GetLevelDesc(0, &description))
        || description.Width < static_cast<UINT>(kCellSize)
        || description.Height < static_cast<UINT>(kCellSize) || description.Format != D3DFMT_A8R8G8B8) {
        logWarning("ParticleManager: the particle texture \"%s\" cannot be placed in the atlas",
            textureName.c_str());
        textures->ReleaseTexture(textureName);
        return false;
    }
    bool copied = false;
    D3DLOCKED_RECT from {};
    if (SUCCEEDED(image->LockRect(0, &from, nullptr, D3DLOCK_READONLY))) {
        // Column slot % n and row slot / n, each kCellSize texels wide.
        const RECT cell { kCellSize * (slot % n), kCellSize * (slot / n), kCellSize * (slot % n + 1),
            kCellSize * (slot / n + 1) };
        D3DLOCKED_RECT to {};
        if (SUCCEEDED(atlas->LockRect(0, &to, &cell, 0))) {
            const auto* source = static_cast<const uint8_t*>(from.pBits);
            auto* target = static_cast<uint8_t*>(to.pBits);
            for (int row = 0; row < kCellSize; ++row) {
                // Copies the top-left kCellSize square of level 0 at 4 bytes per texel, stepping
                // each side by its own pitch.
                std::memcpy(target, source, static_cast<size_t>(kCellSize) * 4);
                source += from.Pitch;
                target += to.Pitch;
            }
            atlas->UnlockRect(0);
            copied = true;
        }
        image->UnlockRect(0);
    }
    // The source is released whether or not the copy succeeded.
    textures->ReleaseTexture(textureName);
    if (!copied) {
        logWarning("ParticleManager: the particle texture \"%s\" cannot be locked", textureName.c_str());
    }
    return copied;
}

} // namespace Scene
