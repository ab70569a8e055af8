/*
 * Checks the emitter alone: how many particles each step asks for, with fractions carried over and
 * start delay, duration and repeat delay applied. It also covers how the direction and its
 * perpendicular are normalised, and how initParticle and the box kinds set position, speed,
 * direction and life. The key rule shared by the affectors is checked last.
 */
#include "scenery/particles/ParticleEmitter.h"

#include "foundation/math/RandomTables.h"
#include "scenery/particles/Particle.h"
#include "scenery/particles/ParticleAffectors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Calls particleCount steps times with the same step length; the emitter's state carries from call
// to call.
std::vector<int> counts(AdvParticleEmitter& emitter, float d, int steps)
{
    std::vector<int> result;
    for (int i = 0; i < steps; ++i) {
        result.push_back(emitter.particleCount(d));
    }
    return result;
}

// Turns degrees into radians.
float degrees(float value)
{
    return value * 3.14159265f / 180.0f;
}

TEST(AdvParticleEmitter, RateCarriesTheFractionFromStepToStep)
{
    AdvParticleEmitter perStep("simple");
    perStep.rateMin = perStep.rateMax = 2.5f;
    perStep.ratePerSecond = false;
    // 2.5 a step: 2 are emitted and 0.5 is kept, then 3.0 gives 3, and so on, so 2, 3, 2, 3.
    EXPECT_EQ(counts(perStep, 0.25f, 4), (std::vector<int> { 2, 3, 2, 3 }));

    AdvParticleEmitter perSecond("simple");
    perSecond.rateMin = perSecond.rateMax = 2.0f;
    // Rates are per second by default: 2 × 0.25 = 0.5 a step, emitted as 0, 1, 0, 1.
    EXPECT_EQ(counts(perSecond, 0.25f, 4), (std::vector<int> { 0, 1, 0, 1 }));
}

TEST(AdvParticleEmitter, StartDelayEmitsNothingUntilTheStepAfterItRunsOut)
{
    AdvParticleEmitter none("simple");
    none.setStartDelay(0.0f, 0.0f);
    EXPECT_TRUE(none.active);

    AdvParticleEmitter delayed("simple");
    delayed.rateMin = delayed.rateMax = 8.0f;
    delayed.setStartDelay(1.0f, 1.0f);
    EXPECT_FALSE(delayed.active);
    // 8 a second: four steps of 0.25 use up the one-second delay, and the fifth emits 8 × 0.25 =
    // 2.
    EXPECT_EQ(counts(delayed, 0.25f, 5), (std::vector<int> { 0, 0, 0, 0, 2 }));
    EXPECT_TRUE(delayed.canStillEmit());
}

TEST(AdvParticleEmitter, DurationEndsTheEmissionAndARepeatDelayStartsItAgain)
{
    AdvParticleEmitter once("simple");
    // 4 a second over 0.25 steps is 1 a step; the steps ending at 0.25 and 0.5 emit, and later
    // ones do not.
    once.rateMin = once.rateMax = 4.0f;
    once.setDuration(0.5f, 0.5f);
    // The step in which the duration ends still emits.
    EXPECT_EQ(counts(once, 0.25f, 4), (std::vector<int> { 1, 1, 0, 0 }));
    EXPECT_FALSE(once.canStillEmit());

    AdvParticleEmitter repeating("simple");
    repeating.rateMin = repeating.rateMax = 4.0f;
    repeating.setDuration(0.25f, 0.25f);
    repeating.setRepeatDelay(0.5f, 0.5f);
    // The 0.25 duration ends in the first step, the 0.5 repeat delay covers the next two, and the
    // fourth step starts a new duration: 1, 0, 0, 1, 0.
    EXPECT_EQ(counts(repeating, 0.25f, 5), (std::vector<int> { 1, 0, 0, 1, 0 }));
    EXPECT_TRUE(repeating.canStillEmit());

    AdvParticleEmitter stopped("simple");
    stopped.stopped = true;
    // A stopped emitter asks for nothing, whatever the step.
    EXPECT_EQ(counts(stopped, 1.0f, 2), (std::vector<int> { 0, 0 }));
}

TEST(AdvParticleEmitter, DirectionIsNormalisedWithItsPerpendicular)
{
    AdvParticleEmitter emitter("simple");
    EXPECT_EQ(emitter.direction, Vector3(0, 1, 0));
    emitter.setDirection(Vector3(0, 0, 5));
    EXPECT_EQ(emitter.direction, Vector3(0, 0, 1));
    EXPECT_NEAR(emitter.perpendicular.length(), 1.0f, 1e-6f);
    EXPECT_NEAR(Vector3::dot(emitter.perpendicular, emitter.direction), 0.0f, 1e-6f);
    // A zero vector is left at zero, and so is the perpendicular.
    emitter.setDirection(Vector3(0, 0, 0));
    EXPECT_EQ(emitter.direction, Vector3(0, 0, 0));
    EXPECT_EQ(emitter.perpendicular, Vector3(0, 0, 0));
}

// Across 500 draws, every velocity lies within 30 degrees of the normalised (1, 1, 0), at a speed
// from 2 to 4. The widest angle seen must pass 20 degrees, so the whole cone is sampled. Position
// stays at the origin, and both lives take the fixed 3.
TEST(AdvParticleEmitter, ParticlesLeaveWithinTheConeAtTheirSpeed)
{
    AdvParticleEmitter emitter("simple");
    emitter.setDirection(Vector3(1, 1, 0));
    emitter.coneAngle = degrees(30.0f);
    emitter.speedMin = 2.0f;
    emitter.speedMax = 4.0f;
    emitter.lifeMin = emitter.lifeMax = 3.0f;
    float widest = 0.0f;
    for (int i = 0; i < 500; ++i) {
        Particle p {};
        emitter.initParticle(p);
        EXPECT_EQ(p.position, Vector3());
        const float speed = p.velocity.length();
        EXPECT_GE(speed, 2.0f - 1e-4f);
        EXPECT_LE(speed, 4.0f + 1e-4f);
        const float angle = Vector3::angleBetween(p.velocity, emitter.direction);
        EXPECT_LE(angle, degrees(30.0f) + 1e-3f);
        widest = std::max(widest, angle);
        EXPECT_EQ(p.lifeLeft, 3.0f);
        EXPECT_EQ(p.lifeTotal, 3.0f);
    }
    EXPECT_GT(widest, degrees(20.0f)) << "the whole cone is used";
}

TEST(AdvParticleEmitter, BoxKindsPlaceParticlesInTheirBoxAndExtBoxKeepsOutOfItsInnerCone)
{
    AdvBoxParticleEmitter box("box");
    box.setSize(Vector3(2, 4, 6));
    box.setDirection(Vector3(0, 1, 0));
    AdvExtBoxParticleEmitter ext("extbox");
    ext.setAngles(degrees(20.0f), degrees(40.0f));
    for (int i = 0; i < 300; ++i) {
        Particle p {};
        box.initParticle(p);
        // Along the direction (y) half of x, across it halves of y and z.
        EXPECT_LE(std::abs(p.position.y), 1.0f + 1e-4f);
        EXPECT_LE(std::abs(p.position.x) + std::abs(p.position.z), 2.0f + 3.0f + 1e-4f);
        // The extended box's random directions lie between its inner 20 and outer 40 degrees from
        // its direction.
        const float tilt = Vector3::angleBetween(ext.randomDirection(), ext.direction);
        EXPECT_GE(tilt, degrees(20.0f) - 1e-3f);
        EXPECT_LE(tilt, degrees(40.0f) + 1e-3f);
    }
    // Before "setAngles" the outer angle is the inner one.
    AdvExtBoxParticleEmitter fresh("extbox");
    fresh.coneAngle = degrees(10.0f);
    EXPECT_EQ(fresh.getOuterAngle(), fresh.coneAngle);
    // A clone keeps its kind and its outer angle.
    const std::unique_ptr<AdvParticleEmitter> copy = ext.clone();
    EXPECT_EQ(copy->kind(), AdvParticleEmitter::KindExtBox);
    EXPECT_EQ(static_cast<AdvExtBoxParticleEmitter&>(*copy).outerAngle, degrees(40.0f));
}

// Values are clamped to the first key before it and the last key after it, and interpolated
// linearly between keys: 0.5 is halfway from 2 at 0.25 to 4 at 0.75, so 3. A single key gives its
// value everywhere.
TEST(ParticleAffectors, KeysAreReadByOneRule)
{
    const std::map<float, float> keys { { 0.25f, 2.0f }, { 0.75f, 4.0f } };
    struct Case {
        float t;
        float expected;
    };
    for (const Case& c : { Case { 0.0f, 2.0f }, Case { 0.25f, 2.0f }, Case { 0.5f, 3.0f },
             Case { 0.75f, 4.0f }, Case { 1.0f, 4.0f } }) {
        EXPECT_FLOAT_EQ(particleKeyValue(keys, c.t), c.expected) << "at " << c.t;
    }
    EXPECT_FLOAT_EQ(particleKeyValue(std::map<float, float> { { 0.5f, 2.0f } }, 0.9f), 2.0f);
}

} // namespace
