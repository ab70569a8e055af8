/*
 * Compares each range end against coordinates as given, strict for points and nesting, while the
 * sphere classification first uses the cube overlap test and then compares squared distances.
 */
#include "foundation/math/BoxTests.h"

bool pointInBox(const Vector3& point, const BoxRanges& box)
{
    return box.x0 < point.x && point.x < box.x1 && box.y0 < point.y && point.y < box.y1 && box.z0 < point.z
        && point.z < box.z1;
}

int classifyBoxInBox(const BoxRanges& nodeBox, const BoxRanges& queryBox)
{
    // Faces that only touch count as overlapping: a query x0 equal to the node's x1 is not
    // greater, so the test falls through.
    if (queryBox.x0 > nodeBox.x1 || queryBox.x1 < nodeBox.x0 || queryBox.y0 > nodeBox.y1
        || queryBox.y1 < nodeBox.y0 || queryBox.z0 > nodeBox.z1 || queryBox.z1 < nodeBox.z0) {
        return 0;
    }
    if (queryBox.x0 < nodeBox.x0 && nodeBox.x1 < queryBox.x1 && queryBox.y0 < nodeBox.y0
        && nodeBox.y1 < queryBox.y1 && queryBox.z0 < nodeBox.z0 && nodeBox.z1 < queryBox.z1) {
        return 1;
    }
    return 2;
}

bool sphereOverlapsBox(const BoxRanges& box, const Vector3& centre, float radius)
{
    return !(box.x0 - centre.x > radius || centre.x - box.x1 > radius || box.y0 - centre.y > radius
        || centre.y - box.y1 > radius || box.z0 - centre.z > radius || centre.z - box.z1 > radius);
}

int classifyBoxInSphere(const BoxRanges& box, const Vector3& centre, float radius)
{
    if (!sphereOverlapsBox(box, centre, radius)) {
        return 0;
    }
    // The farthest corner decides: each axis contributes its larger distance.
    auto farther = [](float low, float high, float c) {
        const float a = low - c;
        const float b = high - c;
        // For the range 0..4 with centre 1, a is -1 and b is 3, so 9 is kept.
        return a * a > b * b ? a * a : b * b;
    };
    const float farthest = farther(box.x0, box.x1, centre.x) + farther(box.y0, box.y1, centre.y)
        + farther(box.z0, box.z1, centre.z);
    // Equality counts as inside: box 0..1, 0..2, 0..2 with centre at the origin gives 1 + 4 + 4 =
    // 9, so radius 3 returns 1.
    return farthest <= radius * radius ? 1 : 2;
}
