// Shape: the base of every collision shape of the physics engine.
//
// A shape keeps two placements: the simulation one, which only the world step
// and the pair tests read and write (flag true), and the game one, which only
// the game thread writes and its queries read (flag false). Game-side changes
// queue the shape once in its space; the synchronisation (saveTransform)
// reconciles the two while no step runs, so nothing here locks.
//
// Pair tests are double dispatch: a.collide(b) calls b's test slot for a's
// kind. Each test writes into the caller's array only (Contact.h) and
// allocates nothing.
#pragma once

#include "physics/engine/Contact.h"
#include "physics/engine/Mass.h"

#include "foundation/math/Matrix3.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <vector>

class PhysicObject;

namespace Phisics {

class Body;
class Box;
class Mesh;
class Plane;
class Ray;
class Space;
class Sphere;
class Terrain;
class Transform;
class WaterPlane;
struct SurfaceParameters;

// Stored in Shape::kind and the index of the space's pools; 2 names no kind.
enum ShapeKind : int32_t {
    SK_BOX = 0,
    SK_TRANSFORM = 1,
    SK_RAY = 3,
    SK_PLANE = 4,
    SK_TERRAIN = 5,
    SK_SPHERE = 6,
    SK_MESH = 7,
    SK_WATER_PLANE = 8,
};

// Indices into ShapePlacement::aabb: minimum and maximum interleaved per axis.
enum AabbIndex : int { AABB_MIN_X = 0, AABB_MAX_X, AABB_MIN_Y, AABB_MAX_Y, AABB_MIN_Z, AABB_MAX_Z };

struct ShapePlacement {
    // minX, maxX, minY, maxY, minZ, maxZ.
    float aabb[6] = { 0, 0, 0, 0, 0, 0 };
    Vector3 position;
    Matrix3 rotation;
    // In the simulation placement: left out of the pair search.
    bool disabled = false;
};

// The value of a float that stands for "no bound" in the tests.
constexpr float kMaxFloat = 3.4028235e38f;

class Shape {
public:
    explicit Shape(ShapeKind shapeKind);
    Shape(const Shape&) = default;
    Shape& operator=(const Shape&) = default;
    virtual ~Shape();

    // Nothing in the base: only shapes with a volume have a mass.
    virtual void computeMass(float density, float mass, Mass& out);
    // Appends segments (two points each) of the game placement.
    virtual void debugDraw(std::vector<Vector3>& lines);
    virtual PhysicObject* getPhysicObject();
    virtual float getVolume();
    virtual void setUserFlags(int32_t value);

    // The test slots: `other` is of the kind the slot names; the count of
    // contacts written is returned (0 in the base).
    virtual int collideWaterPlane(WaterPlane* other, ContactSpan contacts, bool flag);
    virtual int collideMesh(Mesh* other, ContactSpan contacts, bool flag);
    virtual int collideRay(Ray* other, ContactSpan contacts, bool flag);
    virtual int collideTransform(Transform* other, ContactSpan contacts, bool flag);
    virtual int collideTerrain(Terrain* other, ContactSpan contacts, bool flag);
    virtual int collidePlane(Plane* other, ContactSpan contacts, bool flag);
    virtual int collideBox(Box* other, ContactSpan contacts, bool flag);
    virtual int collideSphere(Sphere* other, ContactSpan contacts, bool flag);
    // Calls other's slot for this shape's kind.
    virtual int collide(Shape* other, ContactSpan contacts, bool flag) = 0;

    // Clamped to 0..31; the stored value is returned.
    virtual int32_t setCollisionGroupID(int32_t group);
    virtual void setUserData(SurfaceParameters* data);
    virtual SurfaceParameters* getUserData();
    virtual void setPhysicObject(PhysicObject* object);
    // Queues the shape, then writes the game placement's disabled flag.
    virtual void setMode(bool disabled);
    // Game placement (not its disabled flag) into the simulation placement.
    virtual void restoreTransform();
    virtual void setBody(Body* newBody);
    virtual void updateAABB(bool flag);
    // The body's position and rotation (simulation or game side) into the
    // selected placement; nothing without a body.
    virtual void copyBodyTransform(bool flag);
    // The synchronisation: a shape on a body shows the game where the
    // simulation moved it, a static shape takes what the game wrote.
    virtual void saveTransform();
    virtual void setUserValue(bool removed);

    // Game-side placement changes; a shape on a body keeps the body's placement.
    void setPosition(const Vector3& position);
    void setRotation(const Matrix3& rotation);

    ShapePlacement& placement(bool flag) { return flag ? simulationPlacement : gamePlacement; }
    const ShapePlacement& placement(bool flag) const { return flag ? simulationPlacement : gamePlacement; }

    ShapePlacement simulationPlacement;
    ShapePlacement gamePlacement;
    // The octree nodes of the radix space's two trees holding the shape.
    void* octreeNodes[2] = { nullptr, nullptr };
    int32_t kind;
    Body* body = nullptr;
    SurfaceParameters* userData = nullptr;
    uint32_t collisionMask = 0xFFFFFFFFu;
    int32_t collisionGroup = 0;
    PhysicObject* physicObject = nullptr;
    int32_t spaceIndex = -1;
    bool removedFromSpace = false;
    // When 0 a test that can report many contacts reports one.
    int32_t multipleContacts = 1;
    bool queuedForSync = false;
    Space* space = nullptr;
    Shape* nextInBody = nullptr;

    // Into the space's list of shapes to synchronise, at most once between
    // two synchronisations; nothing without a space.
    void queueForSync();

protected:
    // Both placements' position, rotation and bounding box from one to the other.
    static void copyPlacement(const ShapePlacement& from, ShapePlacement& to);
};

// True when the boxes overlap or touch on all three axes.
bool overlapAABB(const float* a, const float* b);

} // namespace Phisics
