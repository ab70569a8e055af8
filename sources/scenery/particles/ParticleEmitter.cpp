/*
 * Implements the emitters. particleCount runs a small cycle of start delay, active duration and
 * repeat delay, with pickPhase drawing each phase length, and turns a rate into a whole count
 * while carrying the remainder in fraction. initParticle fills a newborn particle from frand draws
 * in a fixed order. The box kinds add a point spread over three half axes, which computeHalfAxes
 * rebuilds whenever the direction or the size changes. tiltedDirection spins the perpendicular
 * around the direction, then tilts the direction around that spun axis.
 */
#include "scenery/particles/ParticleEmitter.h"

#include "foundation/math/Quaternion.h"
#include "foundation/math/RandomTables.h"
#include "scenery/particles/Particle.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Two turns: the spin of a direction around the cone's axis.
constexpr float kSpinRange = 12.566371f;

// Truncated toward zero and clamped, so absurd rates cannot overflow.
int truncateCount(double value)
{
    // A NaN would make the cast undefined, so it yields no particles.
    if (std::isnan(value)) {
        return 0;
    }
    // The limits are compared as doubles, where every int converts exactly, so the final cast only
    // sees values in range.
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// Expects direction and perpendicular to be unit and at right angles, as setDirection leaves them.
// The spun axis stays at right angles to the direction, so the result lies exactly tilt radians
// off the direction at a random bearing.
Vector3 tiltedDirection(const Vector3& direction, const Vector3& perpendicular, float tilt)
{
    const float spin = frand() * kSpinRange;
    Quaternion aroundDirection;
    Quaternion::fromAxisAngle(direction, spin, aroundDirection);
    const Vector3 axis = aroundDirection.rotate(perpendicular);
    Quaternion aroundAxis;
    Quaternion::fromAxisAngle(axis, tilt, aroundAxis);
    return aroundAxis.rotate(direction);
}

} // namespace

AdvParticleEmitter::AdvParticleEmitter(std::string typeName)
    : name(std::move(typeName))
{
    // Qualified so that the base version runs. The box constructor then builds its half axes
    // itself.
    AdvParticleEmitter::setDirection(Vector3(0.0f, 1.0f, 0.0f));
}

Vector3 AdvParticleEmitter::randomDirection()
{
    // A zero cone skips the spin and tilt draws, so later draws in initParticle take earlier
    // values from the table.
    if (coneAngle == 0.0f) {
        return direction;
    }
    const float tilt = frand() * coneAngle;
    return tiltedDirection(direction, perpendicular, tilt);
}

std::unique_ptr<AdvParticleEmitter> AdvParticleEmitter::clone() const
{
    return std::make_unique<AdvParticleEmitter>(*this);
}

// Draws in this order: direction (unless the cone is 0), speed, life, size, angle. lifeTotal
// copies lifeLeft so ageFraction starts at 0. The position is relative to the emitter.
void AdvParticleEmitter::initParticle(Particle& particle)
{
    particle.position = Vector3();
    const Vector3 heading = randomDirection();
    const float speed = frandRange(speedMin, speedMax);
    particle.velocity = heading * speed;
    particle.lifeLeft = frandRange(lifeMin, lifeMax);
    particle.lifeTotal = particle.lifeLeft;
    particle.size = frandRange(sizeMin, sizeMax);
    particle.angle = frandRange(angleMin, angleMax);
}

void AdvParticleEmitter::setDirection(const Vector3& newDirection)
{
    direction = newDirection;
    direction.normalize();
    perpendicular = Vector3::perpendicular(direction);
    perpendicular.normalize();
}

// Takes exactly one draw whichever phase it picks.
void AdvParticleEmitter::pickPhase()
{
    const float value = frand();
    if (active) {
        durationLeft = durationMin + (durationMax - durationMin) * value;
    } else {
        repeatDelayLeft = repeatDelayMin + (repeatDelayMax - repeatDelayMin) * value;
    }
}

void AdvParticleEmitter::setStartDelay(float minimum, float maximum)
{
    startDelayMin = minimum;
    startDelayMax = maximum;
    startDelayLeft = frandRange(minimum, maximum);
    // Only a drawn delay of exactly 0 starts active. While the start delay runs, pickPhase fills
    // repeatDelayLeft, which is not read until the start delay is over. At that point
    // particleCount draws a duration.
    active = startDelayLeft == 0.0f;
    pickPhase();
}

void AdvParticleEmitter::setDuration(float minimum, float maximum)
{
    durationMin = minimum;
    durationMax = maximum;
    pickPhase();
}

void AdvParticleEmitter::setRepeatDelay(float minimum, float maximum)
{
    repeatDelayMin = minimum;
    repeatDelayMax = maximum;
    pickPhase();
}

// Example: rate 10 per second and d = 0.016 give 0.16 per step. Steps 1 to 6 return 0 and bank
// fraction, and step 7 reaches 1.12, returns 1 and keeps 0.12. With ratePerSecond false, the rate
// is the count per step.
int AdvParticleEmitter::particleCount(float d)
{
    if (stopped) {
        return 0;
    }
    if (!active) {
        // No particle is born in the step in which the emitter wakes.
        if (startDelayLeft != 0.0f) {
            startDelayLeft -= d;
            if (startDelayLeft <= 0.0f) {
                active = true;
                pickPhase();
                startDelayLeft = 0.0f;
            }
        } else if (repeatDelayMax != 0.0f) {
            repeatDelayLeft -= d;
            if (repeatDelayLeft <= 0.0f) {
                active = true;
                pickPhase();
            }
        }
        return 0;
    }
    // Each active step draws a new rate.
    const float rate = frandRange(rateMin, rateMax);
    float expected = ratePerSecond ? rate * d : rate;
    expected += fraction;
    const int count = truncateCount(expected);
    fraction = expected - static_cast<float>(count);
    // Huge or infinite rates can leave a non-finite remainder; it is dropped so that later steps
    // stay finite.
    if (!std::isfinite(fraction)) {
        fraction = 0.0f;
    }
    // The count of the step in which the duration runs out is still returned; pickPhase then draws
    // the repeat delay.
    if (durationMax != 0.0f) {
        durationLeft -= d;
        if (durationLeft <= 0.0f) {
            active = false;
            pickPhase();
        }
    }
    return count;
}

AdvBoxParticleEmitter::AdvBoxParticleEmitter(std::string typeName)
    : AdvParticleEmitter(std::move(typeName))
{
    computeHalfAxes();
}

std::unique_ptr<AdvParticleEmitter> AdvBoxParticleEmitter::clone() const
{
    return std::make_unique<AdvBoxParticleEmitter>(*this);
}

// Three more draws after the base ones, paired with axes C, B, A in that order. 2r − 1 centres
// each draw on the emitter, so the point spreads both ways along each half axis.
void AdvBoxParticleEmitter::initParticle(Particle& particle)
{
    AdvParticleEmitter::initParticle(particle);
    const float r1 = frand();
    const float r2 = frand();
    const float r3 = frand();
    particle.position
        += (2.0f * r1 - 1.0f) * halfAxisC + (2.0f * r2 - 1.0f) * halfAxisB + (2.0f * r3 - 1.0f) * halfAxisA;
}

void AdvBoxParticleEmitter::setDirection(const Vector3& newDirection)
{
    AdvParticleEmitter::setDirection(newDirection);
    computeHalfAxes();
}

void AdvBoxParticleEmitter::setSize(const Vector3& size)
{
    boxSize = size;
    computeHalfAxes();
}

// Direction and perpendicular are unit vectors, so each half axis is half the box edge. For
// example, size (10, 10, 10) gives three half axes of length 5.
void AdvBoxParticleEmitter::computeHalfAxes()
{
    halfAxisA = direction * (0.5f * boxSize.x);
    halfAxisB = perpendicular * (-0.5f * boxSize.y);
    halfAxisC = Vector3::cross(perpendicular, direction) * (0.5f * boxSize.z);
}

AdvExtBoxParticleEmitter::AdvExtBoxParticleEmitter(std::string typeName)
    : AdvBoxParticleEmitter(std::move(typeName))
{
}

// Without setAngles the outer angle equals the inner one, so the tilt range collapses to
// coneAngle. Both at 0 skip the draws, as in the simple form.
Vector3 AdvExtBoxParticleEmitter::randomDirection()
{
    const float outer = getOuterAngle();
    if (coneAngle == 0.0f && outer == 0.0f) {
        return direction;
    }
    const float tilt = frandRange(coneAngle, outer);
    return tiltedDirection(direction, perpendicular, tilt);
}

std::unique_ptr<AdvParticleEmitter> AdvExtBoxParticleEmitter::clone() const
{
    return std::make_unique<AdvExtBoxParticleEmitter>(*this);
}

// Once set, the outer angle no longer follows later changes to coneAngle.
void AdvExtBoxParticleEmitter::setAngles(float inner, float outer)
{
    coneAngle = inner;
    outerAngle = outer;
    outerAngleSet = true;
}
