// Flat textured squares lying on the strategic map: the dots of a path and
// the pieces of a radius ring. A quad is two triangles of six vertices of
// position and one texture pair (20 bytes a vertex), handed to the device
// as they stand. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Matrix4.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CSceneManager;
class CTexture;
class Effect;

struct SLQuadVertex {
    float x, y, z, u, v;
};
static_assert(sizeof(SLQuadVertex) == 20);

using SLGroundQuad = std::array<SLQuadVertex, 6>;

// The quad of half width hx (along x) and half depth hz (along z) around
// (cx, y, cz).
SLGroundQuad makeGroundQuad(float cx, float y, float cz, float hx, float hz);
// The mean of the x and z of its first, second, third and fifth vertex (its centre).
void groundQuadCentre(const SLGroundQuad& quad, float& x, float& z);

// The container's texture of that name, the previous one given back when
// the name changes; `held` is the name now held.
void holdGroundTexture(const std::string& name, std::string& held, SharedPtr<CTexture>& texture);
// Draws `count` quads from `first` through the effect: its model texture,
// the world matrix when it has one, then the triangle list.
void drawGroundQuads(CSceneManager* scene, Effect* effect, const SharedPtr<CTexture>& texture,
    const Matrix4& world, const SLGroundQuad* first, size_t count);
