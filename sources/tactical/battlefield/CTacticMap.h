// CTacticMap: the map of a battle, made with the battle level. It brings
// the scenery together: the tree catalogue (from "TreesTypes" of the game
// parameters), the tree container and the one drawable of the trees over the
// battle's scene, and it builds the battle's terrain, new or from the map
// data, with the scene's octree around it. After every build the battle's
// light is set up again.
//
// The map data it reads and writes is the landscape block followed by the
// trees: a count (int32), then one record per tree. Main thread only.
#pragma once

#include "foundation/attr/Attribute.h"
#include "foundation/math/Color.h"

#include <cstdint>
#include <memory>
#include <string>

class CLandscape;
class CTacticSceneManager;
class CTreeContainer;
class CTreeManager;
class MapDataReader;
class MemoryBuffer;
class TreesRenderObject;

class CTacticMap {
public:
    static constexpr int32_t kTreesLayer = 3;
    // Room above and below the terrain's heights in the scene's octree.
    static constexpr float kOctreeBelow = -1000.0f;
    static constexpr float kOctreeAbove = 3000.0f;

    // The catalogue is read from the node "TreesTypes" of `gameParams` (an
    // empty handle: no types). `land` belongs to the level; both may be null
    // in tools that need no terrain.
    CTacticMap(CTacticSceneManager* scene, CLandscape* land, const Attr::AttributeHandle& gameParams);
    ~CTacticMap();
    CTacticMap(const CTacticMap&) = delete;
    CTacticMap& operator=(const CTacticMap&) = delete;

    // A flat terrain of the playable size with the texture set, no trees.
    // False (logged) without a terrain or when the set does not load.
    bool create(int32_t playableWidth, int32_t playableHeight, const std::string& textureSet);
    // The terrain block, then the trees. False (logged, the terrain
    // cleared) when the terrain is refused; trees past the data are left out.
    bool load(MapDataReader& reader, const std::string& source);
    // The terrain block and the trees, as load reads them.
    bool save(MemoryBuffer& buffer) const;

    void SetMaterialTreesDiffuse(const Color& colour);
    void SetMaterialTreesAmbient(const Color& colour);

    CTreeManager* getTreeManager() const { return m_treeManager.get(); }
    CTreeContainer* getTreeContainer() const { return m_trees.get(); }
    TreesRenderObject* getTreesRenderObject() const { return m_treesObject; }

private:
    // A new octree around the terrain, then its patches.
    void buildScene();
    void readTrees(MapDataReader& reader, const std::string& source);

    CTacticSceneManager* m_scene;
    CLandscape* m_land;
    std::unique_ptr<CTreeManager> m_treeManager;
    std::unique_ptr<CTreeContainer> m_trees;
    TreesRenderObject* m_treesObject = nullptr; // the scene's
};
