/*
 * Implements the space's broad phase and its game queries. For the step, prepareSearch splits
 * enabled shapes into active ones (on a non-static, awake body) and passive ones and sorts each
 * group by minimum x. The sweep then tests pairs whose x ranges meet, and pairAllowed checks body,
 * y, z and the group filter. Game queries read the query tree through helper listeners that add
 * group, collision-bit and per-shape tests, writing into scratch contact buffers the space owns.
 * updateFromBodies moves shapes in the simulation tree, and sync swaps it into the query tree only
 * after such a step.
 */
#include "physics/engine/RadixSpace.h"

#include "physics/engine/Body.h"
#include "physics/engine/Ray.h"

#include "foundation/dump/DebugStats.h"

#include <algorithm>

namespace Phisics {

namespace {

// Sizes of the pair contact buffer and of each query kind's own buffer; kScratchEntries is the
// reserve for the sort vectors.
constexpr size_t kPairContacts = 1024;
constexpr size_t kQueryContactCount = 100;
constexpr size_t kScratchEntries = 5000;
// Default tree bounds are plus and minus kWorldExtent on each axis, split up to 10 levels per
// axis.
constexpr float kWorldExtent = 100000.0f;

// Tests bit collisionGroup of the mask: group 3 needs bit value 8.
bool inGroupMask(const Shape* shape, int32_t groupMask)
{
    return ((static_cast<uint32_t>(groupMask) >> shape->collisionGroup) & 1u) != 0;
}

// A box query asks a candidate's own test for one contact through the size
// of the array: writing the shape's contact flag instead would race with a
// pair test of the same shape on the physics thread.
ContactSpan firstContactOnly(std::vector<Contact>& contacts)
{
    return ContactSpan(contacts.data(), 1);
}

} // namespace

OverlapHelper::OverlapHelper(int32_t groups, uint32_t collisions, const float* box)
    : groupMask(groups)
    , collisionMask(collisions)
{
    std::copy(box, box + 6, queryBox);
}

bool OverlapHelper::visit(Shape* shape)
{
    return inGroupMask(shape, groupMask) && (shape->collisionMask & collisionMask) != 0
        && Phisics::overlapAABB(shape->gamePlacement.aabb, queryBox);
}

// Builds a box with the query's extents, centred on the query's centre in its game placement:
// query x 0..4, y 2..6, z -1..1 gives extents 4, 4, 2 at centre (2, 4, 0).
AABBOverlapHelper::AABBOverlapHelper(
    int32_t groups, uint32_t collisions, const float* query, std::vector<Contact>& scratch)
    : OverlapHelper(groups, collisions, query)
    , box(query[1] - query[0], query[3] - query[2], query[5] - query[4])
    , contacts(scratch)
{
    box.gamePlacement.position
        = Vector3(0.5f * (query[0] + query[1]), 0.5f * (query[2] + query[3]), 0.5f * (query[4] + query[5]));
    box.updateAABB(false);
}

// A candidate is accepted only when its own box test yields at least one contact.
bool AABBOverlapHelper::visit(Shape* shape)
{
    return OverlapHelper::visit(shape) && shape->collideBox(&box, firstContactOnly(contacts), false) > 0;
}

SphereOverlapHelper::SphereOverlapHelper(int32_t groups, uint32_t collisions, const float* query,
    const Vector3& centre, float radius, OverlapFilter* overlapFilter, std::vector<Contact>& scratch)
    : OverlapHelper(groups, collisions, query)
    , sphere(radius)
    , filter(overlapFilter)
    , contacts(scratch)
{
    sphere.gamePlacement.position = centre;
    sphere.updateAABB(false);
}

bool SphereOverlapHelper::visit(Shape* shape)
{
    if (!OverlapHelper::visit(shape)
        || shape->collideSphere(&sphere, firstContactOnly(contacts), false) == 0) {
        return false;
    }
    // The filter sees the first contact of the sphere test; a filter without an accept function
    // lets every shape through.
    return filter == nullptr || filter->accept == nullptr || filter->accept(filter, shape, contacts[0]);
}

RadixSpace::RadixSpace(World* owner)
    : Space(owner)
    , passiveSorter(5000)
    , activeSorter(5000)
    , m_pairContacts(kPairContacts)
    , m_rayContacts(kQueryContactCount)
    , m_boxContacts(kQueryContactCount)
    , m_sphereContacts(kQueryContactCount)
{
    m_passiveKeys.reserve(kScratchEntries);
    m_passiveShapes.reserve(kScratchEntries);
    m_activeKeys.reserve(kScratchEntries);
    m_activeShapes.reserve(kScratchEntries);
    const float box[6]
        = { -kWorldExtent, kWorldExtent, -kWorldExtent, kWorldExtent, -kWorldExtent, kWorldExtent };
    RadixSpace::setBounds(box, 10, 10, 10);
}

// Both trees are cleared before Space::clear, so every shape's node entries are nulled first.
RadixSpace::~RadixSpace()
{
    for (Octree* tree : { m_simulationTree.get(), m_queryTree.get() }) {
        if (tree != nullptr) {
            tree->clear();
        }
    }
    Space::clear();
}

// Both new trees start empty. Shapes return through the next updateFromBodies into the simulation
// tree, and queries find nothing until a sync swaps that stepped tree in. Tree indices 0 and 1
// travel with the tree objects through swaps, so a shape's octreeNodes slots stay tied to the same
// tree.
void RadixSpace::setBounds(const float* box, int32_t dx, int32_t dy, int32_t dz)
{
    if (m_simulationTree) {
        m_simulationTree->clear();
        m_simulationTree.reset();
    }
    // Only the other tree exists while the pending work is done.
    sync();
    for (std::unique_ptr<Octree>* tree : { &m_simulationTree, &m_queryTree }) {
        if (*tree) {
            (*tree)->clear();
            tree->reset();
        }
    }
    depthX = dx;
    depthY = dy;
    depthZ = dz;
    m_simulationTree = std::make_unique<Octree>(box, dx, dy, dz, 0);
    m_queryTree = std::make_unique<Octree>(box, dx, dy, dz, 1);
    m_simulationTreeStepped = false;
}

// Indices 0 and 1 cover both trees, whichever one is currently the simulation tree or the query
// tree.
void RadixSpace::remove(Shape* shape)
{
    Octree::take(shape, 0);
    Octree::take(shape, 1);
    Space::remove(shape);
}

// Space::updateFromBodies runs first. Then every live shape's node in the simulation tree follows
// its simulation box, and the flag lets the next sync swap.
void RadixSpace::updateFromBodies()
{
    Space::updateFromBodies();
    for (Shape* shape : liveShapes) {
        m_simulationTree->update(shape);
    }
    m_simulationTreeStepped = true;
}

void RadixSpace::clear()
{
    for (Octree* tree : { m_simulationTree.get(), m_queryTree.get() }) {
        if (tree != nullptr) {
            tree->clear();
        }
    }
    Space::clear();
}

void RadixSpace::sync()
{
    Space::sync();
    // Only a tree a step brought up to date becomes the query tree: a second
    // synchronisation without a step would hand the game the stale one, and
    // a tree never stepped would stay the query tree for good.
    if (m_simulationTreeStepped || !m_simulationTree || !m_queryTree) {
        std::swap(m_simulationTree, m_queryTree);
        m_simulationTreeStepped = false;
    }
    DebugStats::PageScope page("physics");
    if (page.isShown()) {
        DebugStats::addLine("num shapes", static_cast<int32_t>(liveShapes.size()));
        DebugStats::addLine("numRaycastClosest", numRaycastClosest);
        DebugStats::addLine("numAABBOverlap", numAABBOverlap);
        DebugStats::addLine("numSphereOverlap", numSphereOverlap);
    }
    numRaycastClosest = 0;
    numAABBOverlap = 0;
    // The query counters cover the period between two syncs.
    numSphereOverlap = 0;
}

Shape* RadixSpace::rayCastClosest(
    Ray& ray, RayCastHit& hit, int32_t groupMask, uint32_t collisionMask, RayCastListener* listener)
{
    ++numRaycastClosest;
    // Candidates are tested against a copy, so whatever a test does with its Ray argument stays
    // off the caller's ray.
    Ray copy(ray);
    const Vector3 origin = ray.gamePlacement.position;
    // Because hit.distance starts at the segment's length, only hits nearer than its end count,
    // and the strict comparison keeps the first of equally near hits. With no hit the result is
    // null, and hit holds only this distance.
    hit.distance = ray.gameDirection.length();
    m_candidates.clear();
    if (m_queryTree) {
        m_queryTree->querySegment(origin, ray.gameDirection, m_candidates);
    }
    Shape* found = nullptr;
    for (Shape* candidate : m_candidates) {
        if (!inGroupMask(candidate, groupMask) || (candidate->collisionMask & collisionMask) == 0) {
            continue;
        }
        if (candidate->collideRay(&copy, m_rayContacts, false) == 0) {
            continue;
        }
        const Contact& first = m_rayContacts[0];
        if (listener != nullptr && !listener->accept(candidate, first)) {
            continue;
        }
        // The distance runs from the ray origin to the first contact.
        const float distance = (first.position - origin).length();
        if (distance < hit.distance) {
            hit.distance = distance;
            hit.point = first.position;
            hit.normal = first.normal;
            hit.shape = candidate;
            found = candidate;
        }
    }
    return found;
}

bool RadixSpace::overlapAABB(
    const float* box, std::vector<Shape*>& out, int32_t groupMask, uint32_t collisionMask)
{
    ++numAABBOverlap;
    AABBOverlapHelper helper(groupMask, collisionMask, box, m_boxContacts);
    if (m_queryTree) {
        m_queryTree->queryBox(box, out, &helper);
    }
    // out is appended to and never cleared, so the result tells whether it holds any shape
    // afterwards, including shapes it held before.
    return !out.empty();
}

bool RadixSpace::overlapSphere(const Vector3& centre, float radius, std::vector<Shape*>& out,
    int32_t groupMask, uint32_t collisionMask, OverlapFilter* filter)
{
    ++numSphereOverlap;
    // The sphere's bounding box drives the tree search; the helper then runs the sphere test
    // itself.
    const float box[6] = { centre.x - radius, centre.x + radius, centre.y - radius, centre.y + radius,
        centre.z - radius, centre.z + radius };
    SphereOverlapHelper helper(groupMask, collisionMask, box, centre, radius, filter, m_sphereContacts);
    if (m_queryTree) {
        m_queryTree->queryBox(box, out, &helper);
    }
    return !out.empty();
}

// x is left out because the sweep only pairs shapes whose x ranges already meet; y and z must
// overlap or touch. Shapes on one body never pair, two bodiless shapes pass this check, and a
// nonzero groupFilter entry rejects the pair.
bool RadixSpace::pairAllowed(Shape* a, Shape* b) const
{
    if (a->body != nullptr && a->body == b->body) {
        return false;
    }
    const float* boxA = a->simulationPlacement.aabb;
    const float* boxB = b->simulationPlacement.aabb;
    for (int axis = 1; axis < 3; ++axis) {
        if (boxA[2 * axis + 1] < boxB[2 * axis] || boxA[2 * axis] > boxB[2 * axis + 1]) {
            return false;
        }
    }
    return groupFilter[a->collisionGroup][b->collisionGroup] == 0;
}

size_t RadixSpace::prepareSearch()
{
    // Disabled shapes go into neither group. Shapes without a body, on a static body or asleep are
    // passive; pairs of passive shapes are never tested, so no active shape means no pairs.
    if (world == nullptr || liveShapes.empty()) {
        return 0;
    }
    m_passiveKeys.clear();
    m_passiveShapes.clear();
    m_activeKeys.clear();
    m_activeShapes.clear();
    for (Shape* shape : liveShapes) {
        if (shape->simulationPlacement.disabled) {
            continue;
        }
        const Body* body = shape->body;
        const bool active
            = body != nullptr && body->simulationState.mode != BODY_STATIC && !body->simulationState.sleeping;
        const float key = shape->simulationPlacement.aabb[AABB_MIN_X];
        (active ? m_activeKeys : m_passiveKeys).push_back(key);
        (active ? m_activeShapes : m_passiveShapes).push_back(shape);
    }
    const size_t activeCount = m_activeShapes.size();
    if (activeCount == 0) {
        return 0;
    }
    passiveSorter.sort(m_passiveKeys.data(), static_cast<uint32_t>(m_passiveKeys.size()));
    // Two sentinel keys are appended and activeCount + 1 keys are sorted, so the order holds one
    // sentinel after the real keys.
    m_activeKeys.push_back(kMaxFloat);
    m_activeKeys.push_back(kMaxFloat);
    activeSorter.sort(m_activeKeys.data(), static_cast<uint32_t>(activeCount + 1));
    return activeCount;
}

// Each allowed pair runs the first shape's collide against the second, with flag true, into the
// shared pair buffer, and that many contacts are appended. The return value is the vector's full
// size, including contacts it held before; the time step is unused.
int RadixSpace::collide(std::vector<Contact>& contacts, float)
{
    searchPairs([&](Shape* first, Shape* second) {
        const int count = first->collide(second, m_pairContacts, true);
        contacts.insert(contacts.end(), m_pairContacts.begin(), m_pairContacts.begin() + count);
    });
    return static_cast<int>(contacts.size());
}

} // namespace Phisics
