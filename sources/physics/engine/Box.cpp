/*
 * Implements the box shape: its mass from density or total mass, its eight corners, debug edges,
 * volume and axis-aligned bounds, and its contacts. Most pair tests are sent back to the other
 * shape's collideBox with this box, so each pairing is written once; box against box and box
 * against plane are computed here. The box test checks the 15 separating axes of the two boxes. On
 * the axis of least penetration it builds a single edge contact or clips one box's face against
 * the other's. The flag argument picks which stored placement of a shape is read and is passed on
 * unchanged.
 */
#include "physics/engine/Box.h"

#include "physics/engine/Plane.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Terrain.h"
#include "physics/engine/WaterPlane.h"

#include <cmath>

namespace Phisics {

namespace {

// An edge axis has to be this much better than a face axis to win, or
// resting boxes would flicker between edge and face contacts.
constexpr float kEdgeAxisFudge = 1.05f;

// Corner signs of (a0, a1, a2), in the order the terrain and water read them.
constexpr float kCornerSigns[8][3] = { { -1, -1, -1 }, { 1, -1, -1 }, { 1, -1, 1 }, { -1, -1, 1 },
    { -1, 1, -1 }, { 1, 1, -1 }, { 1, 1, 1 }, { -1, 1, 1 } };

float component(const Vector3& v, int i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// The separation of the boxes along the best axis found so far.
struct SeparatingAxis {
    // Starts at the lowest float, so any finite separation replaces it.
    float separation = -kMaxFloat;
    // Codes 1 to 3 are box 1's face axes and 4 to 6 box 2's. Codes 7 to 15 are the edge pairs,
    // numbered 7 + 3i + j for box 1 axis i and box 2 axis j; 0 means no axis was recorded.
    int code = 0;
    Vector3 normal;
    // Set when the centre offset projects negatively on the axis, so that the normal is flipped to
    // point from box 1 toward box 2.
    bool invert = false;
};

// A box's centre, rotation and half-extents, read from one placement.
struct BoxFrame {
    Vector3 centre;
    Matrix3 rotation;
    float half[3];
};

BoxFrame frameOf(const Box& box, bool flag)
{
    const ShapePlacement& placement = box.placement(flag);
    return { placement.position, placement.rotation,
        { 0.5f * box.size[0], 0.5f * box.size[1], 0.5f * box.size[2] } };
}

// One edge-against-edge contact in the middle of the closest points.
int edgeContact(const BoxFrame& one, const BoxFrame& two, const SeparatingAxis& axis, const Vector3& normal,
    Box* box1, Box* box2, ContactSpan contacts)
{
    // pa is box 1's corner furthest along the normal and pb is box 2's corner furthest against it;
    // these are the starting points on the two edges.
    Vector3 pa = one.centre;
    for (int j = 0; j < 3; ++j) {
        const Vector3 column = one.rotation.column(j);
        const float sign = Vector3::dot(normal, column) > 0.0f ? 1.0f : -1.0f;
        pa += (sign * one.half[j]) * column;
    }
    Vector3 pb = two.centre;
    for (int j = 0; j < 3; ++j) {
        const Vector3 column = two.rotation.column(j);
        const float sign = Vector3::dot(normal, column) > 0.0f ? -1.0f : 1.0f;
        pb += (sign * two.half[j]) * column;
    }
    // The edge directions come back out of the code: for code 11, (11-7)/3 = 1 picks box 1's axis
    // 1 and (11-7)%3 = 1 picks box 2's axis 1.
    const Vector3 ua = one.rotation.column((axis.code - 7) / 3);
    const Vector3 ub = two.rotation.column((axis.code - 7) % 3);
    float alpha = 0.0f;
    float beta = 0.0f;
    // Both points slide along their edges to the closest approach. The contact is their midpoint,
    // and its depth is the negated, non-positive separation.
    lineClosestApproach(pa, ua, pb, ub, alpha, beta);
    pa += alpha * ua;
    pb += beta * ub;
    int count = 0;
    addContact(contacts, count, 0.5f * (pa + pb), -normal, -axis.separation, box1, box2);
    return count;
}

// A face of the reference box against the incident box: the incident face
// clipped to the reference face, the points that reach under it.
int faceContacts(const BoxFrame& one, const BoxFrame& two, const SeparatingAxis& axis, const Vector3& normal,
    Box* box1, Box* box2, ContactSpan contacts)
{
    // Codes 1 to 3 make box 1 the reference box and codes 4 to 6 make it box 2; normal2 then
    // points from the reference toward the incident box.
    const bool firstIsReference = axis.code <= 3;
    const BoxFrame& reference = firstIsReference ? one : two;
    const BoxFrame& incident = firstIsReference ? two : one;
    const Vector3 normal2 = firstIsReference ? normal : -normal;

    const Vector3 nr = incident.rotation.transpose() * normal2;
    const float anr[3] = { std::fabs(nr.x), std::fabs(nr.y), std::fabs(nr.z) };
    int lanr;
    int a1;
    int a2;
    // lanr is the incident axis most parallel to the normal; a1 and a2 are its other two axes, in
    // increasing order.
    if (anr[1] > anr[0]) {
        lanr = anr[1] > anr[2] ? 1 : 2;
    } else {
        lanr = anr[0] > anr[2] ? 0 : 2;
    }
    a1 = lanr == 0 ? 1 : 0;
    a2 = lanr == 2 ? 1 : 2;

    const Vector3 faceAxis = incident.rotation.column(lanr);
    Vector3 c = incident.centre - reference.centre;
    // c is the centre of the incident face that faces the reference box, relative to the reference
    // centre. The side is chosen against the sign of the normal in the incident frame.
    if (component(nr, lanr) < 0.0f) {
        c += incident.half[lanr] * faceAxis;
    } else {
        c -= incident.half[lanr] * faceAxis;
    }

    // codeN is the reference face's normal axis, and code1 and code2 are the two axes spanning
    // that face.
    const int codeN = firstIsReference ? axis.code - 1 : axis.code - 4;
    const int code1 = codeN == 0 ? 1 : 0;
    const int code2 = codeN == 2 ? 1 : 2;
    const Vector3 ref1 = reference.rotation.column(code1);
    const Vector3 ref2 = reference.rotation.column(code2);
    const Vector3 inc1 = incident.rotation.column(a1);
    const Vector3 inc2 = incident.rotation.column(a2);
    const float c1 = Vector3::dot(c, ref1);
    const float c2 = Vector3::dot(c, ref2);
    float m11 = Vector3::dot(ref1, inc1);
    float m12 = Vector3::dot(ref1, inc2);
    float m21 = Vector3::dot(ref2, inc1);
    float m22 = Vector3::dot(ref2, inc2);
    const float k1 = m11 * incident.half[a1];
    const float k2 = m21 * incident.half[a1];
    const float k3 = m12 * incident.half[a2];
    const float k4 = m22 * incident.half[a2];
    // quad holds the incident face's four corners projected into the reference face's 2D frame, as
    // (along ref1, along ref2) pairs going round the face.
    const float quad[8] = { c1 - k1 - k3, c2 - k2 - k4, c1 - k1 + k3, c2 - k2 + k4, c1 + k1 + k3,
        c2 + k2 + k4, c1 + k1 - k3, c2 + k2 - k4 };
    const float rect[2] = { reference.half[code1], reference.half[code2] };
    float clipped[16];
    const int points = clipQuadToRect(rect, quad, clipped);
    if (points < 1) {
        return 0;
    }

    // A degenerate face makes this 1 / 0; the points it spoils are not
    // finite and addContact drops them.
    const float det = 1.0f / (m11 * m22 - m12 * m21);
    m11 *= det;
    m12 *= det;
    m21 *= det;
    m22 *= det;
    int count = 0;
    // Each clipped 2D point is mapped back onto the incident face by the inverse of the 2x2
    // projection m, giving along1 and along2 offsets from the face centre.
    for (int i = 0; i < points; ++i) {
        const float x = clipped[2 * i] - c1;
        const float y = clipped[2 * i + 1] - c2;
        const float along1 = m22 * x - m12 * y;
        const float along2 = -m21 * x + m11 * y;
        const Vector3 point = c + along1 * inc1 + along2 * inc2;
        // Depth is how far the point lies inside the reference face along normal2. For example, a
        // reference half-extent of 1 and a point 0.9 along normal2 give depth 0.1; points above
        // the face are dropped.
        const float depth = reference.half[codeN] - Vector3::dot(normal2, point);
        if (depth >= 0.0f) {
            addContact(contacts, count, point + reference.centre, -normal, depth, box1, box2);
        }
    }
    return count;
}

} // namespace

Box::Box(float sizeX, float sizeY, float sizeZ)
    : Shape(SK_BOX)
    , size { sizeX, sizeY, sizeZ }
{
}

void Box::computeMass(float density, float mass, Mass& out)
{
    // A nonzero total mass takes precedence over density.
    if (mass != 0.0f) {
        out.setBoxTotal(mass, size[0], size[1], size[2]);
    } else {
        out.setBox(density, size[0], size[1], size[2]);
    }
}

// Each output is a world-space vector from the centre to the middle of a face, along one box axis.
void boxHalfEdges(const Matrix3& rotation, const Vector3& halfSizes, Vector3 out[3])
{
    out[0] = halfSizes.x * rotation.column(0);
    out[1] = halfSizes.y * rotation.column(1);
    out[2] = halfSizes.z * rotation.column(2);
}

void Box::corners(bool flag, Vector3 out[8]) const
{
    const ShapePlacement& where = placement(flag);
    Vector3 edges[3];
    boxHalfEdges(where.rotation, halfSizes(), edges);
    // Corner i adds or subtracts each half-edge according to kCornerSigns, so corners 0 to 3 lie
    // on the -a1 side and corners 4 to 7 on the +a1 side.
    for (int i = 0; i < 8; ++i) {
        out[i] = where.position + kCornerSigns[i][0] * edges[0] + kCornerSigns[i][1] * edges[1]
            + kCornerSigns[i][2] * edges[2];
    }
}

void Box::debugDraw(std::vector<Vector3>& lines)
{
    Vector3 corner[8];
    corners(false, corner);
    // The bottom ring, the top ring, and the four uprights.
    static constexpr int kEdges[12][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 },
        { 6, 7 }, { 7, 4 }, { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };
    for (const auto& edge : kEdges) {
        lines.push_back(corner[edge[0]]);
        lines.push_back(corner[edge[1]]);
    }
}

float Box::getVolume()
{
    // The product of the full edge lengths, not of the half-extents.
    return size[0] * size[1] * size[2];
}

int Box::collideWaterPlane(WaterPlane* other, ContactSpan contacts, bool flag)
{
    // The water plane builds the contacts for this pair; the same forwarding serves rays, terrain
    // and spheres below.
    return other->collideBox(this, contacts, flag);
}

int Box::collideRay(Ray* other, ContactSpan contacts, bool flag)
{
    return other->collideBox(this, contacts, flag);
}

int Box::collideTerrain(Terrain* other, ContactSpan contacts, bool flag)
{
    return other->collideBox(this, contacts, flag);
}

int Box::collideSphere(Sphere* other, ContactSpan contacts, bool flag)
{
    return other->collideBox(this, contacts, flag);
}

int Box::collide(Shape* other, ContactSpan contacts, bool flag)
{
    // For shape kinds without their own overload here, the other shape's collideBox handles the
    // pair.
    return other->collideBox(this, contacts, flag);
}

// The half-extent along world axis i is half the sum of abs(r[i][j] * size[j]); for example, an
// unrotated box of size (2, 4, 6) at the origin spans -1 to 1 in x. aabb holds min and max per
// axis in x, y, z order.
void Box::updateAABB(bool flag)
{
    ShapePlacement& where = placement(flag);
    const Matrix3& r = where.rotation;
    const float pos[3] = { where.position.x, where.position.y, where.position.z };
    for (int i = 0; i < 3; ++i) {
        const float half = 0.5f
            * (std::fabs(r.m[i][0] * size[0]) + std::fabs(r.m[i][1] * size[1])
                + std::fabs(r.m[i][2] * size[2]));
        where.aabb[2 * i] = pos[i] - half;
        where.aabb[2 * i + 1] = pos[i] + half;
    }
}

int Box::collideBox(Box* other, ContactSpan contacts, bool flag)
{
    const BoxFrame one = frameOf(*this, flag);
    const BoxFrame two = frameOf(*other, flag);
    const float* A = one.half;
    const float* B = two.half;
    const Vector3 d = two.centre - one.centre;
    // pp is the centre offset in box 1's frame. C[i][j] is the cosine between box 1 axis i and box
    // 2 axis j, and Q is its absolute value, used for projected radii.
    const float pp[3] = { Vector3::dot(one.rotation.column(0), d), Vector3::dot(one.rotation.column(1), d),
        Vector3::dot(one.rotation.column(2), d) };
    float C[3][3];
    float Q[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            C[i][j] = Vector3::dot(one.rotation.column(i), two.rotation.column(j));
            Q[i][j] = std::fabs(C[i][j]);
        }
    }

    SeparatingAxis best;
    // The face axes; a separation above 0 on any axis parts the boxes.
    for (int code = 1; code <= 6; ++code) {
        float e;
        float r;
        Vector3 axisNormal;
        if (code <= 3) {
            const int i = code - 1;
            e = pp[i];
            r = A[i] + B[0] * Q[i][0] + B[1] * Q[i][1] + B[2] * Q[i][2];
            axisNormal = one.rotation.column(i);
        } else {
            const int j = code - 4;
            axisNormal = two.rotation.column(j);
            e = Vector3::dot(d, axisNormal);
            r = A[0] * Q[0][j] + A[1] * Q[1][j] + A[2] * Q[2][j] + B[j];
        }
        // s2 = abs(e) - r is the gap between the projections. For example, unrotated boxes of
        // half-extent 1 with centres 2.5 apart on x give e = 2.5, r = 2 and s2 = 0.5, so there is
        // no contact.
        const float s2 = std::fabs(e) - r;
        if (s2 > 0.0f) {
            return 0;
        }
        if (s2 > best.separation) {
            best = { s2, code, axisNormal, e < 0.0f };
        }
    }
    // The edge-pair axes, in box 1's frame.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Each edge axis is box 1 axis i crossed with box 2 axis j, in box 1's frame; k and l
            // are box 2's other two axes.
            const int k = j == 0 ? 1 : 0;
            const int l = j == 2 ? 1 : 2;
            float e;
            float r;
            Vector3 n;
            if (i == 0) {
                e = pp[2] * C[1][j] - pp[1] * C[2][j];
                r = A[1] * Q[2][j] + A[2] * Q[1][j] + B[k] * Q[0][l] + B[l] * Q[0][k];
                n = Vector3(0.0f, -C[2][j], C[1][j]);
            } else if (i == 1) {
                e = pp[0] * C[2][j] - pp[2] * C[0][j];
                r = A[0] * Q[2][j] + A[2] * Q[0][j] + B[k] * Q[1][l] + B[l] * Q[1][k];
                n = Vector3(C[2][j], 0.0f, -C[0][j]);
            } else {
                e = pp[1] * C[0][j] - pp[0] * C[1][j];
                r = A[0] * Q[1][j] + A[1] * Q[0][j] + B[k] * Q[2][l] + B[l] * Q[2][k];
                n = Vector3(-C[1][j], C[0][j], 0.0f);
            }
            // The gap sign is tested before normalising, because dividing by the positive length
            // cannot change it. Parallel edges give a zero-length axis and are skipped.
            float s2 = std::fabs(e) - r;
            if (s2 > 0.0f) {
                return 0;
            }
            const float length = n.length();
            if (length > 0.0f) {
                s2 /= length;
                if (kEdgeAxisFudge * s2 > best.separation) {
                    best = { s2, 7 + 3 * i + j, n * (1.0f / length), e < 0.0f };
                }
            }
        }
    }
    // The code stays 0 only when no comparison succeeded, which non-finite inputs can cause.
    if (best.code == 0) {
        return 0;
    }

    // Edge normals are in box 1's frame and are rotated to world. invert makes the normal point
    // from box 1 toward box 2, and the contacts carry its negation.
    Vector3 normal = best.code >= 7 ? one.rotation * best.normal : best.normal;
    if (best.invert) {
        normal = -normal;
    }
    if (best.code >= 7) {
        return edgeContact(one, two, best, normal, this, other, contacts);
    }
    return faceContacts(one, two, best, normal, this, other, contacts);
}

int Box::collidePlane(Plane* other, ContactSpan contacts, bool flag)
{
    const ShapePlacement& where = placement(flag);
    const Vector3& n = other->normal;
    const float d = other->distance;
    Vector3 a[3];
    boxHalfEdges(where.rotation, halfSizes(), a);
    const float s[3] = { Vector3::dot(n, a[0]), Vector3::dot(n, a[1]), Vector3::dot(n, a[2]) };
    // depth is how far the lowest corner lies past the plane n·x = d. For example, unit
    // half-edges, n pointing up along y, d = 0 and a centre at y = 0.5 give depth 0.5.
    const float depth
        = std::fabs(s[0]) + std::fabs(s[1]) + std::fabs(s[2]) + d - Vector3::dot(n, where.position);
    if (depth < 0.0f) {
        return 0;
    }

    // The deepest corner steps against the normal along each half-edge; a half-edge parallel to
    // the plane (s = 0) is added.
    Vector3 deepest = where.position;
    for (int i = 0; i < 3; ++i) {
        if (s[i] > 0.0f) {
            deepest -= a[i];
        } else {
            deepest += a[i];
        }
    }
    int count = 0;
    addContact(contacts, count, deepest, n, depth, this, other);

    Vector3 neighbour[3];
    float neighbourDepth[3];
    // The neighbours are the three corners one edge away from the deepest. In the example above,
    // the two level edges give neighbours at depth 0.5 and the vertical one -1.5, so three
    // contacts result.
    for (int i = 0; i < 3; ++i) {
        neighbour[i] = s[i] > 0.0f ? deepest + 2.0f * a[i] : deepest - 2.0f * a[i];
        neighbourDepth[i] = d - Vector3::dot(n, neighbour[i]);
    }
    // Deepest first; equal depths keep the axis order.
    int order[3] = { 0, 1, 2 };
    for (int i = 1; i < 3; ++i) {
        for (int j = i; j > 0 && neighbourDepth[order[j - 1]] < neighbourDepth[order[j]]; --j) {
            std::swap(order[j - 1], order[j]);
        }
    }
    // At most two neighbours are added, deepest first, stopping at the first one above the plane.
    for (int i = 0; i < 2; ++i) {
        const int corner = order[i];
        if (neighbourDepth[corner] < 0.0f) {
            break;
        }
        addContact(contacts, count, neighbour[corner], n, neighbourDepth[corner], this, other);
    }
    return count;
}

// Clips the quad to the rectangle abs(x) < h[0], abs(y) < h[1] one bound at a time: x then y,
// lower bound then upper. Points inside are kept, and a crossing point is added where an edge
// passes a bound. Passes alternate between out and buffer; the result has at most 8 points and is
// copied to out when it ends in buffer.
int clipQuadToRect(const float h[2], const float quad[8], float out[16])
{
    float buffer[16];
    const float* points = quad;
    int count = 4;
    float* target = out;
    for (int axis = 0; axis <= 1; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            const int other = 1 - axis;
            int produced = 0;
            for (int i = 0; i < count; ++i) {
                const float* point = points + 2 * i;
                const float* next = points + 2 * ((i + 1) % count);
                const bool inside = static_cast<float>(sign) * point[axis] < h[axis];
                if (inside) {
                    target[2 * produced] = point[0];
                    target[2 * produced + 1] = point[1];
                    // Output is capped at 8 points, the room in out.
                    if (++produced == 8) {
                        break;
                    }
                }
                const bool nextInside = static_cast<float>(sign) * next[axis] < h[axis];
                if (inside != nextInside) {
                    const float bound = static_cast<float>(sign) * h[axis];
                    // Linear interpolation along the edge to where it meets the bound. The two
                    // ends differ in inside, so next[axis] - point[axis] is nonzero.
                    target[2 * produced + other] = point[other]
                        + (next[other] - point[other]) / (next[axis] - point[axis]) * (bound - point[axis]);
                    target[2 * produced + axis] = bound;
                    if (++produced == 8) {
                        break;
                    }
                }
            }
            points = target;
            count = produced;
            target = target == out ? buffer : out;
            // Reaching 8 points ends all passes; setting axis = 2 breaks the outer loop too.
            if (count == 8) {
                axis = 2;
                break;
            }
        }
    }
    if (points != out) {
        std::copy(points, points + 2 * count, out);
    }
    return count;
}

// Finds the alpha and beta that minimise the distance between pa + alpha·ua and pb + beta·ub, with
// ua and ub taken as unit vectors, so d is the squared sine of their angle. Nearly parallel lines
// (d at most 0.01) get 0 for both, so edgeContact keeps its starting points. For example, pa = 0,
// ua = x, pb = (3,0,5) and ub = y give alpha 3 and beta 0.
void lineClosestApproach(
    const Vector3& pa, const Vector3& ua, const Vector3& pb, const Vector3& ub, float& alpha, float& beta)
{
    const Vector3 p = pb - pa;
    const float uaub = Vector3::dot(ua, ub);
    const float q1 = Vector3::dot(ua, p);
    const float q2 = -Vector3::dot(ub, p);
    const float d = 1.0f - uaub * uaub;
    if (std::fabs(d) <= 0.01f) {
        alpha = 0.0f;
        beta = 0.0f;
        return;
    }
    alpha = (q1 + uaub * q2) / d;
    beta = (uaub * q1 + q2) / d;
}

} // namespace Phisics
