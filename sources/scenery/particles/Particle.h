// The particle record: 64 bytes, carved 64 to a 4096-byte block of the
// block pool. The emitters fill it, the sub-system moves it, the renderer
// draws a copy of it and the shot code drives one per shot in flight.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>

class AdvSubParticleSystem;

struct Particle {
    float size; // edge of the quad before the scale affector
    float lifeLeft; // seconds (or steps) until it dies
    float lifeTotal; // the life it was born with
    float angularVelocity; // radians per second (or per step)
    Vector3 position; // world
    Vector3 velocity; // world units per second (or per step)
    float angle; // turn of the quad in its plane, radians
    float stretch; // factor on the quad's first axis
    // The shot code keeps its shot's key here; 0 when nobody drives it.
    // 32 bits, so that the record keeps its 64 bytes with 64-bit pointers.
    uint32_t ownerKey;
    // Scene light index, -1 when none.
    int16_t light;
    // Texture choice: serial modulo the number of textures. The counter
    // wraps at 65536, which a choice among at most four hardly notices.
    uint16_t serial;
    AdvSubParticleSystem* subSystem; // the owner

    // 0 at birth, 1 at death.
    float ageFraction() const { return lifeTotal != 0.0f ? 1.0f - lifeLeft / lifeTotal : 1.0f; }
};

static_assert(sizeof(Particle) == 64, "the pool and the renderer count on 64-byte records");

constexpr int32_t kParticleStride = 64;
constexpr int32_t kParticlesPerBlock = 4096 / kParticleStride;
