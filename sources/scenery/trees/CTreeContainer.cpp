/*
 * Every tree is kept twice. It sits in one of three pointer lists by kind, which own the trees and
 * let each tree know its slot (listIndex) for swap removal. When the scene has an octree, it is
 * also entered there with the tree's position and a radius of 160. update runs down a refresh
 * timer and, when the timer expires, refills m_visible from a camera frustum query; every removal
 * sets the timer to -1 because m_visible holds plain pointers. Explosions, tanks and the eraser
 * search with findTrees, then knock trees down through knockDown or delete them through
 * removeTree.
 */
#include "scenery/trees/CTreeContainer.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/BoxTests.h"
#include "foundation/math/RandomTables.h"
#include "foundation/profiler/Profiler.h"
#include "physics/PhysicObject.h"
#include "render/camera/CGameCamera.h"
#include "render/octree/LOctree.h"
#include "render/scene/CSceneManager.h"
#include "scenery/landscape/CLandscapeGrid.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeManager.h"

#include <cmath>
#include <memory>

Vector3 CTreeContainer::cursorMapPoint;

namespace {

// What the searches of explosions, tanks and the eraser find; kept for the
// process so that a search allocates nothing.
Scene::VisibleQueryResult& treeSearchResult()
{
    static auto result = std::make_unique<Scene::VisibleQueryResult>();
    return *result;
}

std::vector<CTacticTree*>& explosionTrees()
{
    // These vectors keep their capacity between calls; findTrees clears them before filling them.
    static std::vector<CTacticTree*> trees;
    return trees;
}

std::vector<CTacticTree*>& tankTrees()
{
    static std::vector<CTacticTree*> trees;
    return trees;
}

Scene::VisibiltyMgr* octreeOf(const CSceneManager* scene)
{
    return scene != nullptr ? scene->getVisibilityManager() : nullptr;
}

bool isFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool standing(const CTacticTree& tree)
{
    return (tree.getState() & CTacticTree::kStanding) != 0;
}

// The leaves of the tree's type fall with a chance of one in five.
void maybeEmitLeaves(const CTacticTree& tree)
{
    const CTreeManager* manager = CTreeManager::getInstance();
    if (0.2f > frand() && manager != nullptr && tree.getType() != nullptr) {
        manager->emitLeaves(*tree.getType(), tree.getPosition());
    }
}

} // namespace

CTreeContainer::CTreeContainer(CSceneManager* scene)
    : m_scene(scene)
    , m_visible(std::make_unique<Scene::VisibleQueryResult>())
{
    // Each list reserves 50000 pointers up front. The variable's callback keeps m_enabled in step;
    // without the variable the container stays enabled.
    for (std::vector<CTacticTree*>& list : m_lists) {
        list.reserve(kListReserve);
    }
    if (cv_tl_setVisibleAllTrees != nullptr) {
        cv_tl_setVisibleAllTrees->setCallback(onEnabledChanged);
        m_enabled = cv_tl_setVisibleAllTrees->boolValue();
    }
}

CTreeContainer::~CTreeContainer()
{
    clear();
    for (std::vector<CTacticTree*>& list : m_lists) {
        // Gives back the reserved capacity that clear leaves behind.
        list.shrink_to_fit();
    }
}

void CTreeContainer::onEnabledChanged(CVar* variable)
{
    // Only the registered singleton follows the variable; with none, the change is ignored.
    if (CTreeContainer* container = getInstance()) {
        container->m_enabled = variable->boolValue();
    }
}

std::function<void(const CTacticTree&)>& CTreeContainer::pathBlockingCleared()
{
    static std::function<void(const CTacticTree&)> hook;
    return hook;
}

void CTreeContainer::clearPathBlocking(const CTacticTree& tree)
{
    // Nothing happens while no hook is set.
    if (pathBlockingCleared()) {
        pathBlockingCleared()(tree);
    }
}

CTacticTree* CTreeContainer::createTree(MapDataReader* reader, const Vector3& position, int32_t typeId)
{
    auto tree = std::make_unique<CTacticTree>(reader, position, typeId);
    // The unique_ptr deletes the tree on every early return. Only a NaN or infinite position or
    // yaw is logged; a missing type or a refused add returns null silently.
    if (!isFinite(tree->getPosition()) || !std::isfinite(tree->getYaw())) {
        logWarning("Trees: a tree of the map data has no sound position or yaw; it is left out");
        return nullptr;
    }
    if (tree->getType() == nullptr || !addTree(tree.get())) {
        return nullptr;
    }
    // The lists own the tree from here.
    return tree.release();
}

bool CTreeContainer::addTree(CTacticTree* tree)
{
    if (tree == nullptr || tree->getType() == nullptr) {
        return false;
    }
    const int32_t kind = tree->getType()->kind;
    if (kind < 0 || kind > 2) {
        return false;
    }
    std::vector<CTacticTree*>& list = m_lists[static_cast<size_t>(kind)];
    // The slot before push_back, which removeTree uses to remove the tree in constant time.
    tree->listIndex = static_cast<int32_t>(list.size());
    list.push_back(tree);
    if (CTreeManager* manager = CTreeManager::getInstance()) {
        manager->loadModels(*tree->getType());
    }
    // Centre copies the position at this moment; setPosition and setGroundHeight do not update it.
    tree->centre = tree->getPosition();
    tree->radius = kTreeRadius;
    if (Scene::VisibiltyMgr* octree = octreeOf(m_scene)) {
        octree->insert(tree);
    }
    return true;
}

void CTreeContainer::removeTree(CTacticTree* tree)
{
    if (tree == nullptr) {
        return;
    }
    if (Scene::VisibiltyMgr* octree = octreeOf(m_scene)) {
        octree->remove(tree);
    }
    const int32_t kind = tree->getKind();
    if (kind >= 0 && kind <= 2) {
        std::vector<CTacticTree*>& list = m_lists[static_cast<size_t>(kind)];
        const auto index = static_cast<size_t>(tree->listIndex);
        // Swap removal: [A, B, C] without A becomes [C, B] with C's index 0. Removing the last
        // element writes it onto itself before pop_back. The pointer check guards against a stale
        // index.
        if (tree->listIndex >= 0 && index < list.size() && list[index] == tree) {
            list[index] = list.back();
            list[index]->listIndex = tree->listIndex;
            list.pop_back();
        }
    }
    delete tree;
    // m_visible may still point at the deleted tree, so the next update must query again.
    m_refreshTimer = -1.0f;
}

void CTreeContainer::clear()
{
    Scene::VisibiltyMgr* octree = octreeOf(m_scene);
    for (std::vector<CTacticTree*>& list : m_lists) {
        for (CTacticTree* tree : list) {
            if (octree != nullptr) {
                octree->remove(tree);
            }
            delete tree;
        }
        list.clear();
    }
    m_visible->clear();
    m_refreshTimer = -1.0f;
}

size_t CTreeContainer::treeCount() const
{
    return m_lists[0].size() + m_lists[1].size() + m_lists[2].size();
}

void CTreeContainer::update(float dt)
{
    if (!m_enabled) {
        return;
    }
    PROFILE_SCOPE("CTreeContainer::update");
    // With a refresh time of 0.25 and dt of 0.1 the timer reads 0.15, 0.05, then -0.05, so the set
    // is renewed every third update; removals set -1 to force the next update to renew it.
    m_refreshTimer -= dt;
    if (m_refreshTimer <= 0.0f) {
        m_refreshTimer = cv_tl_timeUpdateVisibleTrees->floatValue();
        m_visible->clear();
        const Scene::VisibiltyMgr* octree = octreeOf(m_scene);
        const CGameCamera* camera = m_scene != nullptr ? m_scene->getCamera() : nullptr;
        // Without an octree or a camera the visible set stays empty and no tree steps.
        if (octree != nullptr && camera != nullptr) {
            const Frustum frustum = camera->getFrustum();
            octree->queryFrustum(frustum, CTacticTree::kOctreeMask, *m_visible);
        }
    }
    for (int32_t i = 0; i < m_visible->count; ++i) {
        auto* tree = static_cast<CTacticTree*>(m_visible->entries[i]);
        // Grass is never stepped; kind 1 returns inside the tree's own update.
        if (tree->getKind() != 2) {
            PROFILE_SCOPE("CTacticTree::update");
            tree->update(dt);
        }
    }
}

void CTreeContainer::getAllTrees(std::vector<CTacticTree*>& out) const
{
    for (const std::vector<CTacticTree*>& list : m_lists) {
        out.insert(out.end(), list.begin(), list.end());
    }
}

void CTreeContainer::findTrees(
    std::vector<CTacticTree*>& out, const Vector3& centre, float radius, bool treeKinds, bool grass) const
{
    out.clear();
    const Scene::VisibiltyMgr* octree = octreeOf(m_scene);
    if (octree == nullptr) {
        return;
    }
    Scene::VisibleQueryResult& found = treeSearchResult();
    found.clear();
    octree->querySphere(centre, radius, CTacticTree::kOctreeMask, found);
    for (int32_t i = 0; i < found.count; ++i) {
        auto* tree = static_cast<CTacticTree*>(found.entries[i]);
        // A tree without a type has kind -1 and counts as a tree kind.
        const bool isGrass = tree->getKind() == 2;
        if (isGrass ? grass : treeKinds) {
            out.push_back(tree);
        }
    }
}

int32_t CTreeContainer::removeTreesInRadius(const Vector3& centre, float radius, bool treeKinds)
{
    if (!m_enabled) {
        return 0;
    }
    std::vector<CTacticTree*> doomed;
    findTrees(doomed, centre, radius, treeKinds, true);
    for (CTacticTree* tree : doomed) {
        removeTree(tree);
    }
    // 1 whatever was removed, even nothing.
    return 1;
}

bool CTreeContainer::explosion(const Vector3& centre, float radius, bool treeKinds)
{
    if (!m_enabled) {
        return false;
    }
    std::vector<CTacticTree*>& trees = explosionTrees();
    // Reserved for every tree of kind 0, so the shared vector rarely grows.
    trees.reserve(m_lists[0].size());
    findTrees(trees, centre, radius, true, false);
    for (CTacticTree* tree : trees) {
        // setState clears the standing bit, so falling and fallen trees are left alone by a second
        // blast.
        if (!standing(*tree)) {
            continue;
        }
        const float distance = (centre - tree->getPosition()).length();
        // A tree 30 from the centre of a blast of radius 100 has a ratio of 0.3 and falls when
        // frand returns more than 0.3.
        if (distance / radius < frand()) {
            maybeEmitLeaves(*tree);
            // The cross product with the up axis is horizontal and square to the line to the
            // blast; the tree tips about it.
            tree->knockDown(Vector3::cross(centre - tree->getPosition(), Vector3(0.0f, 1.0f, 0.0f)));
        }
    }
    // Runs after the knock-downs: grass in the radius is always deleted, and with treeKinds so are
    // the trees, knocked down or not.
    removeTreesInRadius(centre, radius, treeKinds);
    return true;
}

void CTreeContainer::crushByTank(const Vector3& tankPosition, const PhysicObject& tankBody)
{
    if (!m_enabled) {
        return;
    }
    Vector3 low;
    Vector3 high;
    if (!tankBody.getAABB(low, high)) {
        return;
    }
    const float dx = high.x - low.x;
    const float dz = high.z - low.z;
    // Half the box's horizontal diagonal: a box 6 wide and 8 long gives a reach of 5.
    const float reach = std::sqrt(dx * dx + dz * dz) * 0.5f;
    // Height is widened by 100 each way, so mostly the x and z extents narrow the test.
    const BoxRanges box { low.x, high.x, low.y - 100.0f, high.y + 100.0f, low.z, high.z };
    std::vector<CTacticTree*>& trees = tankTrees();
    trees.reserve(10);
    findTrees(trees, tankPosition, reach, true, false);
    for (CTacticTree* tree : trees) {
        if (!standing(*tree) || tree->getType() == nullptr || !tree->getType()->damagedByTank
            || !pointInBox(tree->getPosition(), box)) {
            continue;
        }
        maybeEmitLeaves(*tree);
        tree->knockDown(Vector3::cross(tankPosition - tree->getPosition(), Vector3(0.0f, 1.0f, 0.0f)));
    }
}

void CTreeContainer::dropTreesToGround(const CLandscapeGrid& grid)
{
    for (std::vector<CTacticTree*>& list : m_lists) {
        for (CTacticTree* tree : list) {
            const Vector3& position = tree->getPosition();
            tree->setGroundHeight(treeGroundHeight(grid, position.x, position.z));
        }
    }
}

void CTreeContainer::findTreesNearCursor(std::vector<CTacticTree*>& out) const
{
    // A linear scan of all lists rather than an octree query; squared distances are compared with
    // 15 squared, 225. out is not cleared.
    for (const std::vector<CTacticTree*>& list : m_lists) {
        for (CTacticTree* tree : list) {
            const Vector3 d = tree->getPosition() - cursorMapPoint;
            if (d.x * d.x + d.y * d.y + d.z * d.z < kCursorDistance * kCursorDistance) {
                out.push_back(tree);
            }
        }
    }
}

float treeGroundHeight(const CLandscapeGrid& grid, float x, float z)
{
    return grid.heightAt(x, z);
}
