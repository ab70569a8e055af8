/*
 * Owns every shape of a space: shapes come from one pool per kind, are rebuilt in place by make
 * and wait in pendingAdds. sync then moves pending adds into liveShapes, runs saveTransform for
 * each queued shape and finally removes those passed to queueRemove, so adds, placement
 * synchronisation and removals happen at one point. The queries scan liveShapes linearly on the
 * game placements, filtered by collision group bits; updateFromBodies refreshes the simulation
 * side.
 */
#include "physics/engine/Space.h"

#include "physics/engine/Body.h"
#include "physics/engine/Box.h"
#include "physics/engine/Mesh.h"
#include "physics/engine/Plane.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Terrain.h"
#include "physics/engine/Transform.h"
#include "physics/engine/WaterPlane.h"

#include "foundation/log/Log.h"

#include <cmath>

namespace Phisics {

namespace {

template <class T> std::unique_ptr<BaseShapePool> makePool(int32_t kind, typename ShapePool<T>::Maker maker)
{
    // Each kind's pool takes its block size from kPoolBlockSizes and a maker that builds a default
    // object in each slot.
    return std::make_unique<ShapePool<T>>(kPoolBlockSizes[kind], maker);
}

// A ray cast against the shapes' contacts writes at most this many.
constexpr size_t kSpaceRayContacts = 100;

} // namespace

Space::Space(World* owner)
    : world(owner)
{
    liveShapes.reserve(10000);
    queuedShapes.reserve(1024);
    pools[SK_BOX] = makePool<Box>(SK_BOX, [](Box* p) { std::construct_at(p, 1.0f, 1.0f, 1.0f); });
    pools[SK_TRANSFORM] = makePool<Transform>(SK_TRANSFORM, [](Transform* p) { std::construct_at(p); });
    pools[SK_RAY] = makePool<Ray>(SK_RAY, [](Ray* p) { std::construct_at(p, Vector3(), Vector3()); });
    pools[SK_PLANE]
        = makePool<Plane>(SK_PLANE, [](Plane* p) { std::construct_at(p, Vector3(0.0f, 1.0f, 0.0f), 0.0f); });
    pools[SK_TERRAIN] = makePool<Terrain>(SK_TERRAIN, [](Terrain* p) { std::construct_at(p); });
    pools[SK_SPHERE] = makePool<Sphere>(SK_SPHERE, [](Sphere* p) { std::construct_at(p, 1.0f); });
    pools[SK_MESH] = makePool<Mesh>(SK_MESH, [](Mesh* p) { std::construct_at(p); });
    pools[SK_WATER_PLANE] = makePool<WaterPlane>(SK_WATER_PLANE, [](WaterPlane* p) { std::construct_at(p); });
}

Space::~Space()
{
    // Live shapes go back to their pools before the pools are freed.
    Space::clear();
    for (std::unique_ptr<BaseShapePool>& p : pools) {
        p.reset();
    }
}

template <class T, class... Args> T* Space::make(int32_t kind, Args&&... args)
{
    T* shape = static_cast<T*>(pools[static_cast<size_t>(kind)]->acquire());
    // The shape joins liveShapes only at the next sync; until then no query sees it.
    pendingAdds.push_back(shape);
    // A fresh shape in the old one's place: a transform lets go of the child
    // it held at its last use.
    std::destroy_at(shape);
    std::construct_at(shape, std::forward<Args>(args)...);
    initShape(shape);
    return shape;
}

Box* Space::createBox(float sizeX, float sizeY, float sizeZ)
{
    return make<Box>(SK_BOX, sizeX, sizeY, sizeZ);
}

Sphere* Space::createSphere(float radius)
{
    return make<Sphere>(SK_SPHERE, radius);
}

Ray* Space::createRay(const Vector3& origin, const Vector3& direction)
{
    // Ray's constructor takes direction first, origin second.
    return make<Ray>(SK_RAY, direction, origin);
}

Transform* Space::createTransform(
    std::unique_ptr<Shape> child, const Vector3& position, const Matrix3& rotation)
{
    return make<Transform>(SK_TRANSFORM, std::move(child), position, rotation);
}

Mesh* Space::createMesh()
{
    // Built from the space's staging vertices and indices as they are at this call.
    return make<Mesh>(SK_MESH, meshStagingVertices, meshStagingIndices);
}

Terrain* Space::createTerrain(const std::vector<float>& heights, int32_t cellSize, const Vector3& position)
{
    return make<Terrain>(SK_TERRAIN, heights, cellSize, position);
}

WaterPlane* Space::createWaterPlane(const Vector3& normal, float d)
{
    return make<WaterPlane>(SK_WATER_PLANE, normal, d);
}

void Space::initShape(Shape* shape)
{
    // space is set first; the shape is queued directly, so its first saveTransform runs at the
    // next sync.
    shape->space = this;
    if (!shape->queuedForSync) {
        shape->queuedForSync = true;
        queuedShapes.push_back(shape);
    }
    if (shape->getUserData() == nullptr) {
        shape->setUserData(&defaultSurface);
    }
    // Game bounds from the initial placement, copied to the simulation side so both are valid
    // before the first sync.
    shape->updateAABB(false);
    std::copy(std::begin(shape->gamePlacement.aabb), std::end(shape->gamePlacement.aabb),
        std::begin(shape->simulationPlacement.aabb));
}

void Space::registerSurface(const std::string& name, const SurfaceParameters& record)
{
    // operator[] makes an empty entry for a new name; an existing record is overwritten in place,
    // so pointers to it stay valid.
    std::unique_ptr<SurfaceParameters>& stored = namedSurfaces[name];
    if (stored) {
        *stored = record;
    } else {
        stored = std::make_unique<SurfaceParameters>(record);
    }
}

void Space::queueRemove(Shape* shape)
{
    pendingRemovals.push_back(shape);
}

void Space::sync()
{
    // Adds run first, so a shape created and queued for removal before one sync is live, with an
    // index, when removal runs; the queued saveTransform calls then include every new shape.
    for (Shape* shape : pendingAdds) {
        shape->spaceIndex = static_cast<int32_t>(liveShapes.size());
        // The index is the slot it is about to take; its game placement follows its body, and
        // restoreTransform copies it to the simulation side.
        shape->copyBodyTransform(false);
        shape->updateAABB(false);
        shape->restoreTransform();
        liveShapes.push_back(shape);
        shape->setUserValue(false);
    }
    pendingAdds.clear();
    for (Shape* shape : queuedShapes) {
        shape->saveTransform();
    }
    queuedShapes.clear();
    for (Shape* shape : pendingRemovals) {
        remove(shape);
    }
    pendingRemovals.clear();
}

void Space::unlinkFromBody(Shape* shape)
{
    if (shape->body == nullptr) {
        return;
    }
    // Walking pointers to links removes the shape from the body's list whether it is the head or
    // further down.
    for (Shape** link = &shape->body->firstShape; *link != nullptr; link = &(*link)->nextInBody) {
        if (*link == shape) {
            *link = shape->nextInBody;
            shape->nextInBody = nullptr;
            return;
        }
    }
}

void Space::remove(Shape* shape)
{
    if (liveShapes.empty()) {
        return;
    }
    // A shape queued twice, or never live, would take the last shape's place
    // and go back to its pool twice.
    const int32_t index = shape->spaceIndex;
    if (index < 0 || static_cast<size_t>(index) >= liveShapes.size()
        || liveShapes[static_cast<size_t>(index)] != shape) {
        logWarning("physics: a shape of kind %d that is not in the space was to be removed; left alone",
            static_cast<int>(shape->kind));
        return;
    }
    unlinkFromBody(shape);
    // Swap with the last: [A, B, C] removing A puts C at 0 with spaceIndex 0, leaving [C, B]; the
    // shape's own index is cleared after last's is set, so removing the last shape still leaves it
    // at -1.
    Shape* last = liveShapes.back();
    liveShapes[static_cast<size_t>(index)] = last;
    last->spaceIndex = index;
    liveShapes.pop_back();
    shape->spaceIndex = -1;
    pools[static_cast<size_t>(shape->kind)]->release(shape);
    shape->setUserValue(true);
}

void Space::clear()
{
    for (Shape* shape : liveShapes) {
        unlinkFromBody(shape);
        shape->spaceIndex = -1;
        pools[static_cast<size_t>(shape->kind)]->release(shape);
    }
    liveShapes.clear();
    queuedShapes.clear();
}

void Space::updateFromBodies()
{
    for (Shape* shape : liveShapes) {
        // Each shape follows its body's simulation state, and its bounds are rebuilt from it.
        shape->copyBodyTransform(true);
        shape->updateAABB(true);
    }
}

int Space::collide(std::vector<Contact>&, float)
{
    return 0;
}

void Space::setBounds(const float*, int32_t, int32_t, int32_t)
{
}

Shape* Space::rayCastAABB(Ray& ray, AABBRayHit& hit, int32_t groupMask)
{
    const Vector3 origin = ray.gamePlacement.position;
    const Vector3 segment = ray.gameDirection;
    // best starts at the squared segment length, so only boxes entered within the segment count,
    // though rayHitsAABB itself is unbounded. Example: direction (0, 0, 10) gives best 100; a box
    // entered 4 along gives 16 and distance 4. Ties go to the later shape.
    float best = segment.lengthSquared();
    Shape* found = nullptr;
    for (Shape* shape : liveShapes) {
        if ((groupMask & (1 << shape->collisionGroup)) == 0) {
            continue;
        }
        Vector3 point;
        if (!rayHitsAABB(shape->gamePlacement.aabb, origin, segment, point)) {
            continue;
        }
        const float distance = (point - origin).lengthSquared();
        if (distance <= best) {
            best = distance;
            hit.point = point;
            found = shape;
        }
    }
    // With no hit, distance is the segment's length and point is left as it was.
    hit.distance = std::sqrt(best);
    return found;
}

Shape* Space::rayCastClosest(Ray& ray, RayCastHit& hit, int32_t groupMask, uint32_t, RayCastListener*)
{
    const Vector3 origin = ray.gamePlacement.position;
    const Vector3 segment = ray.gameDirection;
    // A contact updates hit only if nearer than the segment's length and than the best so far;
    // ties keep the earlier shape.
    hit.distance = segment.length();
    Shape* found = nullptr;
    std::array<Contact, kSpaceRayContacts> contacts;
    for (Shape* shape : liveShapes) {
        Vector3 point;
        if ((groupMask & (1 << shape->collisionGroup)) == 0
            || !rayHitsAABB(shape->gamePlacement.aabb, origin, segment, point)) {
            continue;
        }
        // Past the box prefilter, the shape's own ray slot on the game placement gives the exact
        // contact, of which only the first is used.
        if (shape->collideRay(&ray, contacts, false) == 0) {
            continue;
        }
        const float distance = (contacts[0].position - origin).length();
        if (distance < hit.distance) {
            hit.distance = distance;
            hit.point = contacts[0].position;
            hit.normal = contacts[0].normal;
            hit.shape = shape;
            found = shape;
        }
    }
    return found;
}

bool Space::overlapAABB(const float* box, std::vector<Shape*>& out, int32_t groupMask, uint32_t collisionMask)
{
    bool any = false;
    for (Shape* shape : liveShapes) {
        // Group and collision mask both have to match; matches are appended to out, which is not
        // cleared.
        if ((groupMask & (1 << shape->collisionGroup)) != 0 && (shape->collisionMask & collisionMask) != 0
            && Phisics::overlapAABB(shape->gamePlacement.aabb, box)) {
            out.push_back(shape);
            any = true;
        }
    }
    return any;
}

} // namespace Phisics
