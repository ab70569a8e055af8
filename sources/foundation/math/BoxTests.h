// Tests of axis-aligned boxes (BoxRanges with x0 < x1, y0 < y1, z0 < z1)
// against points, spheres and other boxes: what the octree, the physics'
// broad phase and the scenery ask of a box. Classifications answer
// 0 outside, 1 wholly inside, 2 intersecting.
#pragma once

#include "foundation/math/Frustum.h"
#include "foundation/math/Vector3.h"

// Strictly inside on all three axes.
bool pointInBox(const Vector3& point, const BoxRanges& box);
// 0 when the boxes are apart on some axis (the query's minimum above the
// node's maximum or its maximum below the node's minimum); 1 when the query
// box strictly contains the node box on all six faces; 2 otherwise.
int classifyBoxInBox(const BoxRanges& nodeBox, const BoxRanges& queryBox);
// False when the sphere's bounding cube misses the box on some axis; true
// otherwise (so a sphere near a box corner may count as touching).
bool sphereOverlapsBox(const BoxRanges& box, const Vector3& centre, float radius);
// 0 by the cube test of sphereOverlapsBox; 1 when all eight corners lie
// within the radius (squared distances, inclusive); 2 otherwise.
int classifyBoxInSphere(const BoxRanges& box, const Vector3& centre, float radius);
