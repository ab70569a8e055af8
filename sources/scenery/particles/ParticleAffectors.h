// The affectors of particle effects: force, friction and rotation act in
// the simulation step, scale and alpha when a particle is drawn, and the
// container's wind only keeps its keys. Keyed affectors read their keys at
// a particle's age fraction by one rule (particleKeyValue).
#pragma once

#include "foundation/math/Vector3.h"
#include "foundation/script/ScriptClass.h"

#include <map>
#include <string>

struct Particle;

// The value of keyed affectors at age fraction t: the first value before the
// first key, the last at or after the last key, linear in between. The map
// must not be empty.
template <class V> V particleKeyValue(const std::map<float, V>& keys, float t)
{
    auto next = keys.upper_bound(t);
    if (next == keys.begin()) {
        return next->second;
    }
    if (next == keys.end()) {
        return keys.rbegin()->second;
    }
    auto previous = std::prev(next);
    const float span = next->first - previous->first;
    return previous->second + (next->second - previous->second) * ((t - previous->first) / span);
}

class AdvParticleAffector : public ScriptMgr::ScriptBound {
public:
    explicit AdvParticleAffector(std::string typeName)
        : name(std::move(typeName))
    {
    }
    virtual ~AdvParticleAffector() = default;
    // Hooks for affectors that act on one particle; none of ours does.
    virtual void affect(Particle&) { }
    virtual void affect(Particle&, float) { }

    std::string name;
};

class ScaleAffector : public AdvParticleAffector {
public:
    ScaleAffector()
        : AdvParticleAffector("scale")
    {
    }
    std::map<float, float> keys;
};

// Colour keys for scripts; no particle operation makes or reads one.
class ColourAffector : public AdvParticleAffector {
public:
    struct Colour {
        float r, g, b, a;
    };
    ColourAffector()
        : AdvParticleAffector("colour")
    {
    }
    std::map<float, Colour> keys;
};

class AlphaAffector : public AdvParticleAffector {
public:
    AlphaAffector()
        : AdvParticleAffector("alpha")
    {
    }
    std::map<float, float> keys;
    // The drawn colour; its alpha is overwritten by the key value of the
    // last particle drawn.
    float colour[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
};

class FrictionAffector : public AdvParticleAffector {
public:
    FrictionAffector()
        : AdvParticleAffector("friction")
    {
    }
    float linear = 1.0f;
    float angular = 1.0f;
};

class RotateAffector : public AdvParticleAffector {
public:
    RotateAffector()
        : AdvParticleAffector("rotate")
    {
    }
    // Radians per unit of time; no turn until "setRotate" says otherwise.
    float minimum = 0.0f;
    float maximum = 0.0f;
};

class ForceAffector : public AdvParticleAffector {
public:
    ForceAffector()
        : AdvParticleAffector("force")
    {
    }
    Vector3 force { 0.0f, 100.0f, 0.0f };
};

// Only its keys: nothing blows the particles yet.
class WindAffector : public AdvParticleAffector {
public:
    WindAffector()
        : AdvParticleAffector("wind")
    {
    }
    std::map<float, Vector3> keys;
};
