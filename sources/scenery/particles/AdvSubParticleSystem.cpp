/*
 * Runs one layer: each update emits new particles at the node, moves and ages the live ones,
 * recolours their scene lights and lays ground decals, in that order. Records come from a doubly
 * linked list of pool blocks, where each block's cursor marks the end of its used records.
 * allocParticle appends at the last block's cursor, and releaseRecord removes by copying the last
 * record over the freed one. The shot code goes through spawnParticle, findParticleByOwner,
 * freeParticle and firstParticles, which use the same pool, so the rules of releaseRecord hold for
 * its pointers too.
 */
#include "scenery/particles/AdvSubParticleSystem.h"

#include "foundation/log/Log.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/RandomTables.h"
#include "foundation/profiler/Profiler.h"
#include "render/camera/CBoundingSphere.h"
#include "render/decals/CDecalManager.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "scenery/particles/ParticleAffectors.h"
#include "scenery/particles/ParticleEmitter.h"
#include "scenery/particles/ParticleManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Serials of emitted particles, and of particles the shot code spawns.
uint16_t g_emittedSerial = 0;
// Both counters wrap at 65536. atlasWord picks a texture by serial modulo the texture count, so
// successive particles cycle through the textures: with three textures, serials 7, 8 and 9 take
// codes 1, 2 and 0.
uint16_t g_spawnedSerial = 0;

// Scene lights are kept in the 16-bit light field of the record.
constexpr int32_t kMaxParticleLight = 32767;

// Gives the copy an affector object of its own, or null when the source has none, so changes such
// as the alpha colour written while drawing never reach the prototype.
template <class T> std::unique_ptr<T> copyOf(const std::unique_ptr<T>& source)
{
    return source ? std::make_unique<T>(*source) : nullptr;
}

// Maps 0..1 to 0..255 with rounding: 0.5 gives 127.5 + 0.5, which truncates to 128. NaN and
// negative values fail the test `value > 0` and give 0.
uint32_t colourByte(float value)
{
    if (value >= 1.0f) {
        return 255;
    }
    if (!(value > 0.0f)) {
        return 0;
    }
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

Particle* recordAt(uint8_t* address)
{
    return reinterpret_cast<Particle*>(address);
}

} // namespace

AdvSubParticleSystem::AdvSubParticleSystem(Scene::ParticleManager* particleManager)
    : AdvParticleSystem(particleManager)
    , m_boundingSphere(std::make_unique<CBoundingSphere>())
{
}

// The emitter is cloned so that its derived type is kept. The pool pointers, live count, node,
// keep-alive flag and last emission position keep their defaults, so the copy starts with no
// particles.
AdvSubParticleSystem::AdvSubParticleSystem(const AdvSubParticleSystem& other)
    : AdvParticleSystem(other)
    , type(other.type)
    , decalsLeft(other.decalsLeft)
    , decalFadeTime(other.decalFadeTime)
    , decalRandomSize(other.decalRandomSize)
    , decalSizeMin(other.decalSizeMin)
    , decalSizeMax(other.decalSizeMax)
    , lightMode(other.lightMode)
    , lightColourKeys(other.lightColourKeys)
    , quota(other.quota)
    , emissionOffset(other.emissionOffset)
    , cullIndividual(other.cullIndividual)
    , speed(other.speed)
    , sourceBlend(other.sourceBlend)
    , destinationBlend(other.destinationBlend)
    , lifeInSeconds(other.lifeInSeconds)
    , stretch(other.stretch)
    , m_emitter(other.m_emitter ? other.m_emitter->clone() : nullptr)
    , m_scale(copyOf(other.m_scale))
    , m_alpha(copyOf(other.m_alpha))
    , m_friction(copyOf(other.m_friction))
    , m_rotate(copyOf(other.m_rotate))
    , m_force(copyOf(other.m_force))
    , m_boundingSphere(
          std::make_unique<CBoundingSphere>(other.m_boundingSphere->centre, other.m_boundingSphere->radius))
    , m_textures(other.m_textures)
    , m_atlasCodes(other.m_atlasCodes)
{
    // The raw arrays cannot be copied in the initializer list, so they are copied here.
    std::copy(std::begin(other.lightDiffuse), std::end(other.lightDiffuse), lightDiffuse);
    std::copy(std::begin(other.lightAmbient), std::end(other.lightAmbient), lightAmbient);
}

AdvSubParticleSystem::~AdvSubParticleSystem()
{
    // Freeing from the back means releaseRecord never has to copy a record. Each block goes back
    // to the pool as it empties, and the loop ends when no block is left.
    while (m_lastBlock != nullptr) {
        Particle* last = recordAt(m_lastBlock->cursor - m_stride);
        releaseLight(*last);
        releaseRecord(last);
    }
}

CSceneManager* AdvSubParticleSystem::scene() const
{
    return manager != nullptr ? manager->getSceneManager() : nullptr;
}

void AdvSubParticleSystem::setEmitting(bool emitting)
{
    // A layer without an emitter ignores the call.
    if (m_emitter) {
        m_emitter->stopped = !emitting;
    }
}

AdvParticleEmitter* AdvSubParticleSystem::createEmitter(const std::string& typeName)
{
    // An existing emitter is returned unchanged, whatever name is passed.
    if (!m_emitter) {
        if (typeName == "simple") {
            m_emitter = std::make_unique<AdvParticleEmitter>(typeName);
        } else if (typeName == "box") {
            m_emitter = std::make_unique<AdvBoxParticleEmitter>(typeName);
        } else if (typeName == "extbox") {
            m_emitter = std::make_unique<AdvExtBoxParticleEmitter>(typeName);
        }
    }
    return m_emitter.get();
}

AdvParticleAffector* AdvSubParticleSystem::createAffector(const std::string& typeName)
{
    // Creates an affector of the slot's exact type on the first request, then returns the same
    // object on later requests.
    auto make = [](auto& slot) -> AdvParticleAffector* {
        if (!slot) {
            slot = std::make_unique<typename std::remove_reference_t<decltype(slot)>::element_type>();
        }
        return slot.get();
    };
    if (typeName == "scale") {
        return make(m_scale);
    }
    if (typeName == "alpha") {
        return make(m_alpha);
    }
    if (typeName == "rotate") {
        return make(m_rotate);
    }
    if (typeName == "friction") {
        return make(m_friction);
    }
    if (typeName == "force") {
        return make(m_force);
    }
    return nullptr;
}

bool AdvSubParticleSystem::addTexture(const std::string& textureName)
{
    // The cap keeps the index below the size of the fixed m_atlasCodes array.
    if (m_textures.size() >= static_cast<size_t>(kMaxTextures)) {
        logWarning("particles: a layer takes at most %d textures; \"%s\" is left out", kMaxTextures,
            textureName.c_str());
        return false;
    }
    // The code is stored at the texture's own index before the push. Without a manager the code is
    // 0.
    m_atlasCodes[m_textures.size()] = manager != nullptr ? manager->getAtlasCell(textureName) : 0;
    m_textures.push_back(textureName);
    return true;
}

// Zeroes only sizeof(Particle) bytes of the record. A light of -1 means no light, and the back
// pointer lets drawing code reach its layer.
Particle* AdvSubParticleSystem::allocParticle(uint16_t serial)
{
    Particle* particle = nullptr;
    // The whole stride must fit before the end of the payload. With a 4096-byte capacity and a
    // 64-byte stride, the 64th record ends exactly at the limit and the 65th opens a new block.
    if (m_lastBlock != nullptr
        && m_lastBlock->cursor + m_stride <= m_lastBlock->payloadStart + m_lastBlock->capacity) {
        particle = recordAt(m_lastBlock->cursor);
    } else {
        PoolBlock* block = blockPoolAcquire();
        if (block == nullptr) {
            return nullptr;
        }
        // A block too small for even one record goes straight back to the pool.
        if (block->capacity < static_cast<uint32_t>(m_stride)) {
            blockPoolRelease(block);
            return nullptr;
        }
        block->previous = m_lastBlock;
        block->next = nullptr;
        block->cursor = block->payloadStart;
        if (m_lastBlock != nullptr) {
            m_lastBlock->next = block;
        } else {
            m_firstBlock = block;
        }
        m_lastBlock = block;
        particle = recordAt(block->cursor);
    }
    m_lastBlock->cursor += m_stride;
    ++m_liveCount;
    std::memset(static_cast<void*>(particle), 0, sizeof(Particle));
    particle->light = -1;
    particle->serial = serial;
    particle->subSystem = this;
    return particle;
}

// Requires a non-empty pool. The last record, together with its light index, is moved into the
// freed slot, so callers must release the dead particle's light first. Any pointer held to the
// moved particle no longer points at it.
bool AdvSubParticleSystem::releaseRecord(Particle* particle)
{
    Particle* last = recordAt(m_lastBlock->cursor - m_stride);
    if (particle != last) {
        std::memcpy(static_cast<void*>(particle), last, sizeof(Particle));
    }
    m_lastBlock->cursor -= m_stride;
    --m_liveCount;
    // Only an emptied last block is returned to the pool, which keeps every earlier block full.
    if (m_lastBlock->cursor != m_lastBlock->payloadStart) {
        return false;
    }
    PoolBlock* empty = m_lastBlock;
    m_lastBlock = empty->previous;
    if (m_lastBlock != nullptr) {
        m_lastBlock->next = nullptr;
    } else {
        m_firstBlock = nullptr;
    }
    blockPoolRelease(empty);
    return true;
}

void AdvSubParticleSystem::freeParticle(Particle* particle)
{
    // A null particle, or a layer with no particles, is ignored. The light is not touched here.
    if (particle != nullptr && m_lastBlock != nullptr) {
        releaseRecord(particle);
    }
}

void AdvSubParticleSystem::releaseLight(Particle& particle)
{
    // Resetting the index to -1 makes a second call do nothing.
    if (particle.light >= 0) {
        if (CSceneManager* owner = scene()) {
            owner->freeLight(particle.light);
        }
        particle.light = -1;
    }
}

void AdvSubParticleSystem::attachLight(Particle& particle)
{
    CSceneManager* owner = scene();
    if (owner == nullptr) {
        return;
    }
    // Any index outside 0..32767 does not fit the 16-bit field, so it is handed back and the
    // particle stays unlit.
    const int32_t index = owner->allocLight();
    if (index < 0 || index > kMaxParticleLight) {
        owner->freeLight(index);
        return;
    }
    owner->setLightDiffuse(index, D3DCOLORVALUE { lightDiffuse[0], lightDiffuse[1], lightDiffuse[2], 1.0f });
    owner->setLightAmbient(index, D3DCOLORVALUE { lightAmbient[0], lightAmbient[1], lightAmbient[2], 1.0f });
    owner->setLightPosition(particle.position, index);
    particle.light = static_cast<int16_t>(index);
}

// With lifeInSeconds, d is the scaled time: speed 2 and dt 0.016 give 0.032. Without it, d is 1
// for each update, whatever the speed. New particles are emitted before stepping, so they move in
// the same update, and stepping frees dead lights before the recolouring.
int AdvSubParticleSystem::update(float dt, bool permission)
{
    PROFILE_SCOPE("AdvSubParticleSystem update");
    const float scaled = speed * dt;
    const float d = lifeInSeconds ? scaled : 1.0f;
    if (permission) {
        emit(d);
    }
    step(d);
    colourLights();
    placeDecals();
    if (m_keepAlive) {
        return 1;
    }
    if (m_liveCount != 0) {
        return m_liveCount;
    }
    // A stopped emitter never starts again: without particles its layer is done.
    const bool mayEmit = m_emitter && !m_emitter->stopped && m_emitter->canStillEmit() && m_node != nullptr;
    // A layer with no particles is kept while its emitter may still emit and it has a node.
    return mayEmit ? 1 : 0;
}

void AdvSubParticleSystem::emit(float d)
{
    if (!m_emitter || m_node == nullptr) {
        return;
    }
    // The quota caps the live count, so a full layer emits nothing in this step.
    const int count = std::min(m_emitter->particleCount(d), quota - m_liveCount);
    if (count == 0) {
        return;
    }
    m_node->updateWorldTransform();
    const Vector3 here = m_node->getWorldPosition();
    const Quaternion turn = m_node->getWorldOrientation();
    // A zero last position counts as no earlier emission, so the first burst has no trail.
    if (m_lastEmissionPosition == Vector3()) {
        m_lastEmissionPosition = here;
    }
    const Vector3 from = m_lastEmissionPosition;
    const Vector3 path = here - from;
    for (int i = 0; i < count; ++i) {
        Particle* particle = allocParticle(++g_emittedSerial);
        if (particle == nullptr) {
            break;
        }
        m_emitter->initParticle(*particle);
        // With four particles, along is 0.25, 0.5, 0.75 and 1: the last particle sits at the node,
        // and the first sits a quarter of the way from the previous emission point.
        const float along = static_cast<float>(i + 1) / static_cast<float>(count);
        particle->position = turn.rotate(particle->position + emissionOffset) + from + along * path;
        particle->velocity = turn.rotate(particle->velocity);
        particle->stretch = stretch;
        if (m_rotate) {
            particle->angularVelocity = m_rotate->minimum + (m_rotate->maximum - m_rotate->minimum) * frand();
        }
        // Particle i moves on by i/count of a step's travel; with count 4, particle 3 moves on by
        // 0.75 d of its velocity.
        particle->position += particle->velocity * (static_cast<float>(i) * d / static_cast<float>(count));
        if (lightMode) {
            attachLight(*particle);
        }
    }
    m_lastEmissionPosition = here;
}

void AdvSubParticleSystem::step(float d)
{
    // Friction multiplies velocity by 1 - d*linear once per step: linear 0.5 and d 0.1 keep 95
    // percent.
    const float linear = m_friction ? d * m_friction->linear : 0.0f;
    const float angular = m_friction ? d * m_friction->angular : 0.0f;
    const Vector3 force = m_force ? m_force->force * d : Vector3();
    CSceneManager* owner = lightMode ? scene() : nullptr;
    for (PoolBlock* block = m_firstBlock; block != nullptr; block = block->next) {
        uint8_t* record = block->payloadStart;
        while (record < block->cursor) {
            Particle& particle = *recordAt(record);
            // A particle whose remaining life equals d survives with zero life and dies in the
            // next step. Position moves with the velocity from before force and friction are
            // applied.
            if (d <= particle.lifeLeft) {
                particle.lifeLeft -= d;
                particle.position += particle.velocity * d;
                if (owner != nullptr && particle.light >= 0) {
                    owner->setLightPosition(particle.position, particle.light);
                }
                if (m_force) {
                    particle.velocity += force;
                }
                if (m_friction) {
                    particle.velocity -= particle.velocity * linear;
                    particle.angularVelocity -= particle.angularVelocity * angular;
                }
                if (m_rotate) {
                    particle.angle += d * particle.angularVelocity;
                }
                record += m_stride;
                continue;
            }
            releaseLight(particle);
            // The last particle takes this place and is walked next; when
            // this was the last of the last block, the walk is over.
            if (releaseRecord(&particle)) {
                return;
            }
        }
    }
}

void AdvSubParticleSystem::colourLights()
{
    CSceneManager* owner = scene();
    if (!lightMode || lightColourKeys.empty() || owner == nullptr) {
        return;
    }
    // The keyed colour is written to both diffuse and ambient, overriding the colours set at
    // birth.
    for (PoolBlock* block = m_firstBlock; block != nullptr; block = block->next) {
        for (uint8_t* record = block->payloadStart; record < block->cursor; record += m_stride) {
            const Particle& particle = *recordAt(record);
            if (particle.light < 0) {
                continue;
            }
            const Vector3 colour = particleKeyValue(lightColourKeys, particle.ageFraction());
            const D3DCOLORVALUE value { colour.x, colour.y, colour.z, 1.0f };
            owner->setLightDiffuse(particle.light, value);
            owner->setLightAmbient(particle.light, value);
        }
    }
}

// Lays one decal per live particle each step until decalsLeft runs out, across as many steps as
// that takes. The count drops even when no decal manager exists.
void AdvSubParticleSystem::placeDecals()
{
    if (decalsLeft <= 0 || m_liveCount == 0 || m_node == nullptr) {
        return;
    }
    CDecalManager* decals = CDecalManager::getInstance();
    if (m_textures.empty()) {
        // Nothing to lay: the decals of this layer are dropped once.
        logWarning("particles: a layer with decals but no texture lays none");
        decalsLeft = 0;
        return;
    }
    m_node->updateWorldTransform();
    // The node's forward axis is flattened onto the ground plane to orient each decal.
    Vector3 direction = m_node->getWorldOrientation().rotate(Vector3(0.0f, 0.0f, -1.0f));
    direction.y = 0.0f;
    direction.normalize();
    for (PoolBlock* block = m_firstBlock; block != nullptr && decalsLeft > 0; block = block->next) {
        for (uint8_t* record = block->payloadStart; record < block->cursor && decalsLeft > 0;
             record += m_stride) {
            const Particle& particle = *recordAt(record);
            const size_t texture = nextRandomTableValue() % m_textures.size();
            float first = decalSizeMin;
            float second = decalSizeMax;
            // A random size uses one value for both dimensions; otherwise the minimum and maximum
            // are the two dimensions.
            if (decalRandomSize) {
                first = decalSizeMin + (decalSizeMax - decalSizeMin) * frand();
                second = first;
            }
            // With sizes 10 and 15, 15*0.25 + 1 = 4.75 rounds to 5.
            const auto cellRadius = static_cast<int32_t>(std::lround(std::max(first, second) * 0.25f + 1.0f));
            if (decals != nullptr) {
                decals->addDecal(particle.position, Vector3(0.0f, -1.0f, 0.0f), direction, first, second,
                    m_textures[texture], decalFadeTime, 1.0f, cellRadius, 0.7f);
            }
            --decalsLeft;
        }
    }
}

// The camera is ignored. The vector grows by the live count only when it is short: size 100, count
// 90 and 20 live particles resize it to 120. Pointers are written in pool order.
void AdvSubParticleSystem::collectParticles(const CBaseCamera*, std::vector<Particle*>& particles, int& count)
{
    if (particles.size() < static_cast<size_t>(count) + static_cast<size_t>(m_liveCount)) {
        particles.resize(particles.size() + static_cast<size_t>(m_liveCount), nullptr);
    }
    for (PoolBlock* block = m_firstBlock; block != nullptr; block = block->next) {
        for (uint8_t* record = block->payloadStart; record < block->cursor; record += m_stride) {
            particles[static_cast<size_t>(count++)] = recordAt(record);
        }
    }
}

// Unlike emit, the quota is not checked, there is no spread along a path or over time, and the
// serial counter is separate.
Particle* AdvSubParticleSystem::spawnParticle()
{
    if (!m_emitter || m_node == nullptr) {
        return nullptr;
    }
    Particle* particle = allocParticle(++g_spawnedSerial);
    if (particle == nullptr) {
        return nullptr;
    }
    m_node->updateWorldTransform();
    m_emitter->initParticle(*particle);
    particle->position = m_node->getWorldOrientation().rotate(particle->position + emissionOffset)
        + m_node->getWorldPosition();
    particle->velocity = m_node->getWorldOrientation().rotate(particle->velocity);
    particle->stretch = stretch;
    if (m_rotate) {
        particle->angularVelocity = m_rotate->minimum + (m_rotate->maximum - m_rotate->minimum) * frand();
    }
    if (lightMode) {
        attachLight(*particle);
    }
    return particle;
}

Particle* AdvSubParticleSystem::findParticleByOwner(uint32_t key)
{
    // A linear scan in pool order, which changes whenever a particle is freed.
    for (PoolBlock* block = m_firstBlock; block != nullptr; block = block->next) {
        for (uint8_t* record = block->payloadStart; record < block->cursor; record += m_stride) {
            if (recordAt(record)->ownerKey == key) {
                return recordAt(record);
            }
        }
    }
    return nullptr;
}

ParticleIterator AdvSubParticleSystem::firstParticles()
{
    ParticleIterator iterator;
    // A listed block is never empty, so when a first block exists its first record is a live
    // particle.
    if (m_firstBlock != nullptr) {
        iterator.block = m_firstBlock;
        iterator.particle = recordAt(m_firstBlock->payloadStart);
        iterator.stride = m_stride;
    }
    return iterator;
}

D3DCOLOR AdvSubParticleSystem::applyVisualAffectors(Particle& particle) const
{
    // Opaque white when there is no alpha affector.
    D3DCOLOR colour = 0xFFFFFFFFu;
    if (m_alpha) {
        if (!m_alpha->keys.empty()) {
            // The alpha from the keys is stored in the affector's own colour, which every particle
            // of the layer shares.
            m_alpha->colour[3] = particleKeyValue(m_alpha->keys, particle.ageFraction());
        }
        // Packed as ARGB: colour (1, 0.5, 0, 0.5) gives 0x80FF8000.
        colour = colourByte(m_alpha->colour[3]) << 24 | colourByte(m_alpha->colour[0]) << 16
            | colourByte(m_alpha->colour[1]) << 8 | colourByte(m_alpha->colour[2]);
    }
    if (m_scale && !m_scale->keys.empty()) {
        // Multiplies the stored size, so each call scales it again.
        particle.size *= particleKeyValue(m_scale->keys, particle.ageFraction());
    }
    return colour;
}

uint32_t AdvSubParticleSystem::atlasWord(const Particle& particle) const
{
    // A layer without textures draws atlas cell 0.
    const uint32_t code = m_textures.empty() ? 0u : m_atlasCodes[particle.serial % m_textures.size()];
    // Serial 10 with four textures uses code index 2. The top byte is set only for the inverse
    // source alpha destination blend.
    return destinationBlend == D3DBLEND_INVSRCALPHA ? code | 0xFF000000u : code;
}

void ParticleIterator::next()
{
    if (!valid()) {
        return;
    }
    // Steps within the block while the next record is below the cursor.
    uint8_t* following = reinterpret_cast<uint8_t*>(particle) + stride;
    if (following < block->cursor) {
        particle = recordAt(following);
        return;
    }
    // Moves on to the next block's first record; past the last block the particle becomes null and
    // the iterator is invalid.
    block = block->next;
    particle
        = block != nullptr && block->payloadStart < block->cursor ? recordAt(block->payloadStart) : nullptr;
}
