// The emitters of particle sub-systems: how many particles are born in a
// step (rate, duration, start and repeat delays) and how each looks at
// birth (place in a shape, direction in a cone, speed, life, size, angle).
// Every random value comes from the shared frand table, one draw per use in
// a fixed order, so an effect costs no random-number generation.
//
// Kinds: "simple" (AdvParticleEmitter), "box" (AdvBoxParticleEmitter: born
// anywhere in a box aligned with the direction) and "extbox"
// (AdvExtBoxParticleEmitter: a box whose directions keep between an inner
// and an outer cone angle). Main thread only.
#pragma once

#include "foundation/math/Vector3.h"
#include "foundation/script/ScriptClass.h"

#include <memory>
#include <string>

struct Particle;

class AdvParticleEmitter : public ScriptMgr::ScriptBound {
public:
    enum Kind { KindSimple, KindBox, KindExtBox };

    // Defaults, then setDirection((0, 1, 0)).
    explicit AdvParticleEmitter(std::string typeName);
    AdvParticleEmitter(const AdvParticleEmitter&) = default;

    // A unit vector within the cone around the direction.
    virtual Vector3 randomDirection();
    virtual ~AdvParticleEmitter() = default;
    // A new emitter of the same kind with every member copied.
    virtual std::unique_ptr<AdvParticleEmitter> clone() const;
    // Fills a fresh particle relative to the emitter: position, velocity,
    // life, size, angle.
    virtual void initParticle(Particle& particle);
    // The direction normalised and its perpendicular.
    virtual void setDirection(const Vector3& newDirection);
    virtual Kind kind() const { return KindSimple; }

    // Particles to be born in a step of length d (seconds, or 1 per step).
    int particleCount(float d);
    // Store the range, then pick the length of the current phase. The
    // start delay also draws the delay left; the emitter is active exactly
    // when that is 0.
    void setStartDelay(float minimum, float maximum);
    void setDuration(float minimum, float maximum);
    void setRepeatDelay(float minimum, float maximum);
    // Active, or waiting for its start, or pausing before a repeat.
    bool canStillEmit() const { return active || startDelayLeft != 0.0f || repeatDelayMax != 0.0f; }

    Vector3 direction { 0.0f, 1.0f, 0.0f };
    Vector3 perpendicular;
    float coneAngle = 0.0f; // radians; the inner angle of "extbox"
    std::string name;
    bool active = true;
    bool stopped = false;
    float rateMin = 10.0f;
    float rateMax = 10.0f;
    float speedMin = 10.0f;
    float speedMax = 10.0f;
    float lifeMin = 5.0f;
    float lifeMax = 5.0f;
    float startDelayLeft = 0.0f;
    float startDelayMax = 0.0f;
    float startDelayMin = 0.0f;
    float durationMin = 0.0f;
    float durationMax = 0.0f; // 0: no end
    float durationLeft = 0.0f;
    float repeatDelayMin = 0.0f;
    float repeatDelayMax = 0.0f; // 0: no repeat
    float repeatDelayLeft = 0.0f;
    float fraction = 0.0f; // the part of a particle carried to the next step
    float sizeMin = 10.0f;
    float sizeMax = 10.0f;
    bool ratePerSecond = true;
    float angleMin = 0.0f;
    float angleMax = 0.0f;

protected:
    // One frand draw: a duration while active, else a repeat delay.
    void pickPhase();
};

class AdvBoxParticleEmitter : public AdvParticleEmitter {
public:
    explicit AdvBoxParticleEmitter(std::string typeName);
    AdvBoxParticleEmitter(const AdvBoxParticleEmitter&) = default;

    std::unique_ptr<AdvParticleEmitter> clone() const override;
    // The simple form, then a point uniform in the box.
    void initParticle(Particle& particle) override;
    void setDirection(const Vector3& newDirection) override;
    Kind kind() const override { return KindBox; }

    // Box size, then the half axes again.
    void setSize(const Vector3& size);

    Vector3 boxSize { 10.0f, 10.0f, 10.0f };
    Vector3 halfAxisA; // along the direction
    Vector3 halfAxisB; // against the perpendicular
    Vector3 halfAxisC; // perpendicular x direction

protected:
    void computeHalfAxes();
};

class AdvExtBoxParticleEmitter : public AdvBoxParticleEmitter {
public:
    explicit AdvExtBoxParticleEmitter(std::string typeName);
    AdvExtBoxParticleEmitter(const AdvExtBoxParticleEmitter&) = default;

    // Tilted between the inner and the outer angle.
    Vector3 randomDirection() override;
    std::unique_ptr<AdvParticleEmitter> clone() const override;
    Kind kind() const override { return KindExtBox; }

    void setAngles(float inner, float outer);
    // The inner angle until setAngles gives one of its own.
    float getOuterAngle() const { return outerAngleSet ? outerAngle : coneAngle; }

    float outerAngle = 0.0f;
    bool outerAngleSet = false;
};
