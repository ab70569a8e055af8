// CTreeContainer: the trees, bushes and grass of a map, in three lists by
// kind (0 swaying trees, 1 still trees, 2 grass; it owns them) and in the
// scene's loose octree (category 3). A few times a second it asks the
// octree which trees the camera sees (at most 4096) and steps those every
// update; explosions, tanks and the editor's eraser knock down or remove
// trees through it.
//
// The visible array holds plain pointers into the lists: every removal
// forces a new query before the array is used again. While
// "tl_setVisibleAllTrees" is off the container neither steps trees nor
// reacts to explosions, tanks or the eraser. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/math/Vector3.h"
#include "render/octree/Visible.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CLandscapeGrid;
class CSceneManager;
class CTacticTree;
class MapDataReader;
struct CVar;
class PhysicObject;

class CTreeContainer : public QCC::Singleton<CTreeContainer> {
public:
    static constexpr size_t kListReserve = 50000;
    static constexpr float kTreeRadius = 160.0f;
    static constexpr float kCursorDistance = 15.0f;

    // Works in the scene's octree and camera (not owned; may be null).
    explicit CTreeContainer(CSceneManager* scene);
    ~CTreeContainer() override;
    CTreeContainer(const CTreeContainer&) = delete;
    CTreeContainer& operator=(const CTreeContainer&) = delete;

    // A tree of the map data (or of the type at the position) added to the
    // container; null (the tree deleted) when its type is unknown or refused.
    CTacticTree* createTree(MapDataReader* reader, const Vector3& position, int32_t typeId);
    // False for a tree without a type or of a kind outside 0..2; else the
    // container owns it, the type's models are loaded and it enters the octree.
    bool addTree(CTacticTree* tree);
    // Takes the tree out of the octree and its list, and deletes it.
    void removeTree(CTacticTree* tree);
    // Deletes every tree.
    void clear();
    // The visible set renewed when its timer runs out, then one step of
    // every visible tree that is not grass. Nothing while disabled.
    void update(float dt);
    // Appends the trees of kind 0, then 1, then 2.
    void getAllTrees(std::vector<CTacticTree*>& out) const;
    // The trees whose sphere meets the sphere, of the kinds asked, in the
    // octree's order (at most 4096).
    void findTrees(std::vector<CTacticTree*>& out, const Vector3& centre, float radius, bool treeKinds,
        bool grass) const;
    // Removes the grass (and the trees with the flag) within the radius; 1,
    // or 0 while disabled.
    int32_t removeTreesInRadius(const Vector3& centre, float radius, bool treeKinds);
    // Knocks standing trees down with a chance falling off with the
    // distance, then removes as removeTreesInRadius; false while disabled.
    bool explosion(const Vector3& centre, float radius, bool treeKinds);
    // Knocks down the standing trees of types "DamagedByTank" that lie in
    // the tank's box (its physics box, 100 deeper and higher).
    void crushByTank(const Vector3& tankPosition, const PhysicObject& tankBody);
    // Every tree's height becomes the ground's under it; matrices stay.
    void dropTreesToGround(const CLandscapeGrid& grid);
    // Appends the trees closer than 15 units to the cursor's map point.
    void findTreesNearCursor(std::vector<CTacticTree*>& out) const;

    const std::vector<CTacticTree*>& getList(int32_t kind) const
    {
        return m_lists[static_cast<size_t>(kind)];
    }
    size_t treeCount() const;
    CSceneManager* getSceneManager() const { return m_scene; }
    const Scene::VisibleQueryResult& getVisible() const { return *m_visible; }
    bool isEnabled() const { return m_enabled; }
    float getRefreshTimer() const { return m_refreshTimer; }

    // The map point under the mouse, kept by the levels as the mouse moves.
    static Vector3 cursorMapPoint;
    // Frees the path cells a fallen tree blocked; the tactical level sets
    // the hook while it has a path map.
    static std::function<void(const CTacticTree&)>& pathBlockingCleared();
    static void clearPathBlocking(const CTacticTree& tree);

private:
    static void onEnabledChanged(CVar* variable);

    CSceneManager* m_scene;
    std::array<std::vector<CTacticTree*>, 3> m_lists;
    float m_refreshTimer = 0.0f;
    std::unique_ptr<Scene::VisibleQueryResult> m_visible;
    bool m_enabled = true;
};

// The ground's height at the map point, as trees stand on it.
float treeGroundHeight(const CLandscapeGrid& grid, float x, float z);
