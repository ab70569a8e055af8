// Particle effect definitions: "<name>.lua", found by bare file name, run in
// the game's Lua state; then the global table <name> with its function
// "init", or else the global function "ps_init", is called with the new
// effect's object and builds it through the particle script classes
// (emitters, sub-systems, the effect, the affectors). Lengths given after
// "setGlobalSizeKoef" are scaled by it; it is 1 again before each "init".
//
// The twelve script classes register themselves with CScriptClasses, which
// makes them at start-up in its fixed order. Failure is a false result and
// one log line naming the definition and the reason; a Lua error inside a
// definition fails its load and never leaves it. Main thread only.
#pragma once

#include <string>

class AdvParticleSystemContainer;

// Degrees to radians as the definitions were tuned with (3.14 / 180).
constexpr float kParticleDegreeFactor = 0.0174444f;
// The most particles one layer may keep ("setQuota").
constexpr int kMaxParticleQuota = 100000;

// Runs the definition on the container; false when the file is missing,
// does not run, has no initialisation function, or that function fails.
bool loadParticleDefinition(const std::string& name, AdvParticleSystemContainer& container);

// The global size coefficient ("setGlobalSizeKoef").
float particleSizeCoefficient();
void setParticleSizeCoefficient(float coefficient);
