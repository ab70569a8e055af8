// A decal: a textured patch of geometry laid over the ground (scorches and
// tracks), drawn by the scene's decal manager. It owns its vertices, holds
// its texture and knows its bounding sphere; it fades in after it appears
// and out before it expires by rewriting the alpha byte of its vertex
// colours, in steps of at least 5. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Vector3.h"
#include "render/mesh/Mesh.h"
#include "render/objects/CNamedObject.h"

#include <vector>

class CTexture;

class CDecal : public CObjectWithUnikalNumber {
public:
    // Takes the vertices (the static mesh layout, alpha in the colour's high
    // byte) and a reference to the texture. A fade time of 0 skips that
    // phase; with a fade-out time of 0 the decal never expires. The sphere
    // is the centre and half diagonal of the vertices' box.
    CDecal(
        float fadeOutTime, float fadeInTime, std::vector<MeshVertex> vertices, SharedPtr<CTexture> texture);
    ~CDecal() override;

    // Advances the fades by `dt` seconds; false once the decal has expired
    // and must be removed.
    bool update(float dt);

    // Remaining seconds of the fade-out phase; 0: never expires.
    float fadeOutTime;
    // Remaining seconds of the fade-in phase.
    float fadeInTime;
    // While false the alpha is never rewritten.
    bool fading = true;
    // Alpha change collected but not yet written.
    float alphaStep;
    float fadeInRate;
    float fadeOutRate;
    Vector3 centre;
    float radius;
    SharedPtr<CTexture> texture;
    std::vector<MeshVertex> vertices;
};
