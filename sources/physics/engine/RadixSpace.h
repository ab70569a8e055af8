// RadixSpace: the space every world uses. For the step it finds the pairs
// of shapes whose simulation boxes overlap by sorting their minimum x and
// sweeping along x; for the game thread it answers ray casts and overlap
// queries from a loose octree of game boxes. The step moves shapes in one
// octree while the game queries the other; the synchronisation swaps them.
#pragma once

#include "physics/engine/Box.h"
#include "physics/engine/Octree.h"
#include "physics/engine/RadixSorter.h"
#include "physics/engine/Space.h"
#include "physics/engine/Sphere.h"

#include <memory>
#include <vector>

namespace Phisics {

// Takes a candidate of a box query when its group is in the group mask, it
// shares a collision bit and its game box overlaps or touches the query box.
class OverlapHelper : public OctreeListener {
public:
    OverlapHelper(int32_t groups, uint32_t collisions, const float* box);
    bool visit(Shape* shape) override;

    int32_t groupMask;
    uint32_t collisionMask;
    float queryBox[6];
};

// Also asks the candidate's own test against a box of the query's size.
class AABBOverlapHelper : public OverlapHelper {
public:
    AABBOverlapHelper(int32_t groups, uint32_t collisions, const float* box, std::vector<Contact>& scratch);
    bool visit(Shape* shape) override;

    Box box;
    std::vector<Contact>& contacts;
};

// Also asks the candidate's own test against the query's sphere, then the filter.
class SphereOverlapHelper : public OverlapHelper {
public:
    SphereOverlapHelper(int32_t groups, uint32_t collisions, const float* box, const Vector3& centre,
        float radius, OverlapFilter* overlapFilter, std::vector<Contact>& scratch);
    bool visit(Shape* shape) override;

    Sphere sphere;
    OverlapFilter* filter;
    std::vector<Contact>& contacts;
};

class RadixSpace : public Space {
public:
    explicit RadixSpace(World* owner);
    ~RadixSpace() override;

    Shape* rayCastClosest(Ray& ray, RayCastHit& hit, int32_t groupMask, uint32_t collisionMask,
        RayCastListener* listener) override;
    bool overlapAABB(
        const float* box, std::vector<Shape*>& out, int32_t groupMask, uint32_t collisionMask) override;
    bool overlapSphere(const Vector3& centre, float radius, std::vector<Shape*>& out, int32_t groupMask,
        uint32_t collisionMask, OverlapFilter* filter) override;
    void setBounds(const float* box, int32_t depthX, int32_t depthY, int32_t depthZ) override;
    int collide(std::vector<Contact>& contacts, float dt) override;
    void updateFromBodies() override;
    void clear() override;
    void sync() override;
    void remove(Shape* shape) override;

    // The pair search with `test` (first, second) in place of the narrow
    // test: every pair of shapes of different bodies whose simulation boxes
    // overlap or touch, not both passive, not filtered, once.
    template <class PairTest> void searchPairs(PairTest&& test);

    Octree* simulationTree() const { return m_simulationTree.get(); }
    Octree* queryTree() const { return m_queryTree.get(); }

    RadixSorter passiveSorter;
    RadixSorter activeSorter;
    int32_t depthX = 10;
    int32_t depthY = 10;
    int32_t depthZ = 10;
    int32_t numSphereOverlap = 0;
    int32_t numAABBOverlap = 0;
    int32_t numRaycastClosest = 0;

private:
    // Classes the live shapes and sorts their keys; the number of active shapes.
    size_t prepareSearch();
    bool pairAllowed(Shape* a, Shape* b) const;

    std::unique_ptr<Octree> m_simulationTree;
    std::unique_ptr<Octree> m_queryTree;
    // A step moved the shapes in the simulation tree since the last swap.
    bool m_simulationTreeStepped = false;
    // Kept per space, so two worlds never share them.
    std::vector<float> m_passiveKeys;
    std::vector<Shape*> m_passiveShapes;
    std::vector<float> m_activeKeys;
    std::vector<Shape*> m_activeShapes;
    std::vector<Contact> m_pairContacts;
    std::vector<Shape*> m_candidates;
    std::vector<Contact> m_rayContacts;
    std::vector<Contact> m_boxContacts;
    std::vector<Contact> m_sphereContacts;
};

template <class PairTest> void RadixSpace::searchPairs(PairTest&& test)
{
    const size_t activeCount = prepareSearch();
    if (activeCount == 0) {
        return;
    }
    const size_t passiveCount = m_passiveShapes.size();
    const uint32_t* passiveOrder = passiveSorter.getRanks();
    const uint32_t* activeOrder = activeSorter.getRanks();

    // Active against passive, passive shape first.
    size_t cursor = 0;
    for (size_t p = 0; p < passiveCount && cursor < activeCount; ++p) {
        const uint32_t pi = passiveOrder[p];
        const float key = m_passiveKeys[pi];
        while (cursor < activeCount && m_activeKeys[activeOrder[cursor]] < key) {
            ++cursor;
        }
        Shape* passive = m_passiveShapes[pi];
        const float maxX = passive->simulationPlacement.aabb[AABB_MAX_X];
        for (size_t a = cursor; a < activeCount && m_activeKeys[activeOrder[a]] <= maxX; ++a) {
            Shape* active = m_activeShapes[activeOrder[a]];
            if (pairAllowed(passive, active)) {
                test(passive, active);
            }
        }
    }
    // Active first; a passive shape of the same key was met above.
    cursor = 0;
    for (size_t a = 0; a < activeCount && cursor < passiveCount; ++a) {
        const uint32_t ai = activeOrder[a];
        const float key = m_activeKeys[ai];
        while (cursor < passiveCount && m_passiveKeys[passiveOrder[cursor]] < key) {
            ++cursor;
        }
        Shape* active = m_activeShapes[ai];
        const float maxX = active->simulationPlacement.aabb[AABB_MAX_X];
        for (size_t p = cursor; p < passiveCount && m_passiveKeys[passiveOrder[p]] <= maxX; ++p) {
            const uint32_t pi = passiveOrder[p];
            if (m_passiveKeys[pi] == key) {
                continue;
            }
            Shape* passive = m_passiveShapes[pi];
            if (pairAllowed(active, passive)) {
                test(active, passive);
            }
        }
    }
    // Active against active; the sentinel key ends every run.
    for (size_t a = 0; a < activeCount; ++a) {
        Shape* first = m_activeShapes[activeOrder[a]];
        const float maxX = first->simulationPlacement.aabb[AABB_MAX_X];
        for (size_t b = a + 1; b < activeCount && m_activeKeys[activeOrder[b]] <= maxX; ++b) {
            Shape* second = m_activeShapes[activeOrder[b]];
            if (pairAllowed(first, second)) {
                test(first, second);
            }
        }
    }
}

} // namespace Phisics
