/*
 * Builds decals and runs their fades. The constructor takes the vertices and computes a bounding
 * sphere from their box, and update advances fade-in and then fade-out. Alpha changes are
 * collected in alphaStep and written into every vertex colour only once they reach 5 in size.
 */
#include "render/decals/CDecal.h"

#include "render/texture/CTexture.h"

#include <algorithm>
#include <cmath>

namespace {

// Changes smaller than this wait until they add up.
constexpr float kAlphaWriteStep = 5.0f;

} // namespace

// alphaStep starts at -255 when there is a fade-in. The first write therefore drops opaque
// vertices to almost transparent. For example, with fadeIn 2 (rate 127.5) and dt 0.1, the first
// step gives alphaStep -242.25, and alpha 255 becomes trunc(12.75) = 12.
CDecal::CDecal(float fadeOut, float fadeIn, std::vector<MeshVertex> patch, SharedPtr<CTexture> decalTexture)
    : fadeOutTime(fadeOut)
    , fadeInTime(fadeIn)
    , alphaStep(fadeIn != 0.0f ? -255.0f : 0.0f)
    , fadeInRate(fadeIn != 0.0f ? 255.0f / fadeIn : 0.0f)
    , fadeOutRate(fadeOut != 0.0f ? -255.0f / fadeOut : 0.0f)
    , texture(std::move(decalTexture))
    , vertices(std::move(patch))
{
    // With no vertices, the box stays inverted. The centre is then 0 and the radius is half the
    // diagonal of that inverted box.
    Vector3 minimum(100000.0f, 100000.0f, 100000.0f);
    Vector3 maximum(-100000.0f, -100000.0f, -100000.0f);
    for (const MeshVertex& v : vertices) {
        minimum = Vector3(std::min(minimum.x, v.position[0]), std::min(minimum.y, v.position[1]),
            std::min(minimum.z, v.position[2]));
        maximum = Vector3(std::max(maximum.x, v.position[0]), std::max(maximum.y, v.position[1]),
            std::max(maximum.z, v.position[2]));
    }
    centre = (minimum + maximum) * 0.5f;
    radius = 0.5f * (maximum - minimum).length();
}

CDecal::~CDecal() = default;

bool CDecal::update(float dt)
{
    float change = 0.0f;
    if (fadeInTime > 0.0f) {
        fadeInTime -= dt;
        change = dt * fadeInRate;
    } else {
        // Without a fade-out time, the decal lives until it is removed.
        if (fadeOutTime == 0.0f) {
            return true;
        }
        fadeOutTime -= dt;
        // The fade-out starts right after the fade-in, and the decal expires once it has run out.
        if (fadeOutTime < 0.0f) {
            return false;
        }
        change = dt * fadeOutRate;
    }
    alphaStep += change;
    if (fading && std::fabs(alphaStep) >= kAlphaWriteStep) {
        if (!vertices.empty()) {
            const uint32_t first = vertices.front().colour;
            const float written = std::trunc(static_cast<float>(first >> 24) + alphaStep);
            const auto alpha = static_cast<uint32_t>(std::clamp(written, 0.0f, 255.0f));
            // Every vertex takes the first vertex's RGB along with the new alpha.
            const uint32_t colour = (first & 0x00FFFFFFu) | (alpha << 24);
            for (MeshVertex& v : vertices) {
                v.colour = colour;
            }
        }
        alphaStep = 0.0f;
    }
    return true;
}
