/*
 * Owns the tree catalogue and the tree container, borrows the scene and the terrain, and drives
 * building the terrain. Both create and load clear the trees, build the terrain and then call
 * buildScene; buildScene makes the octree before the patches enter it. load reads the trees after
 * that, from the same reader, and the lights are set up last. save writes the landscape block and
 * then the trees, count first, matching load. The drawable belongs to the scene once added; the
 * destructor empties the container, then removes the drawable, then frees the container and the
 * catalogue.
 */
#include "tactical/battlefield/CTacticMap.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/files/MapDataReader.h"
#include "foundation/files/MemoryBuffer.h"
#include "foundation/log/Log.h"
#include "scenery/CTacticSceneManager.h"
#include "scenery/landscape/CLandTextureSet.h"
#include "scenery/landscape/CLandscape.h"
#include "scenery/objects/TreesRenderObject.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeContainer.h"
#include "scenery/trees/CTreeManager.h"

#include <algorithm>
#include <vector>

namespace {

// The smallest record a tree can have: version, type id and position.
constexpr size_t kSmallestTreeRecord = 1 + 2 + 12;

D3DCOLORVALUE colourValue(const Color& colour)
{
    return D3DCOLORVALUE { colour.r, colour.g, colour.b, colour.a };
}

} // namespace

CTacticMap::CTacticMap(CTacticSceneManager* scene, CLandscape* land, const Attr::AttributeHandle& gameParams)
    : m_scene(scene)
    , m_land(land)
    , m_treeManager(std::make_unique<CTreeManager>())
{
    // The manager is new here, so an empty "TreesTypes" handle leaves it with no types.
    m_treeManager->load(Attr::findChild(gameParams, "TreesTypes"), CTreeManager::kBirdPointFolder,
        CTreeManager::kModelFolder);
    m_trees = std::make_unique<CTreeContainer>(scene);
    if (scene != nullptr) {
        m_treesObject = new TreesRenderObject(scene);
        scene->addRenderable(kTreesLayer, m_treesObject);
    }
}

CTacticMap::~CTacticMap()
{
    // The trees leave the octree while it still stands; the drawable goes
    // before the container it reads.
    m_trees->clear();
    if (m_scene != nullptr && m_treesObject != nullptr) {
        m_scene->removeRenderable(m_treesObject, true);
    }
    m_trees.reset();
    m_treeManager.reset();
}

bool CTacticMap::create(int32_t playableWidth, int32_t playableHeight, const std::string& textureSet)
{
    // The trees are cleared first, so they are gone even when creation then fails.
    m_trees->clear();
    if (m_land == nullptr) {
        logWarning("tactical map: no terrain to create");
        return false;
    }
    m_land->create(playableWidth, playableHeight);
    if (!m_land->textureSet->load(textureSet)) {
        logWarning("tactical map: the texture set \"%s\" does not load; no terrain", textureSet.c_str());
        // The terrain is cleared so that a half-made terrain without textures does not stay.
        m_land->clear();
        return false;
    }
    buildScene();
    if (m_scene != nullptr) {
        m_scene->setupLights();
    }
    return true;
}

bool CTacticMap::load(MapDataReader& reader, const std::string& source)
{
    m_trees->clear();
    // The null check comes first, so a map without terrain never reaches load.
    if (m_land == nullptr || !m_land->load(reader, reader.version, source)) {
        logWarning("tactical map: \"%s\" has no terrain that loads", source.c_str());
        return false;
    }
    buildScene();
    // The trees come after buildScene because they go into the octree it has just made.
    readTrees(reader, source);
    if (m_scene != nullptr) {
        m_scene->setupLights();
    }
    return true;
}

bool CTacticMap::save(MemoryBuffer& buffer) const
{
    if (m_land == nullptr || !m_land->save(buffer)) {
        return false;
    }
    std::vector<CTacticTree*> trees;
    m_trees->getAllTrees(trees);
    // The count is written as an int32, the same type that readTrees reads back.
    const auto count = static_cast<int32_t>(trees.size());
    std::vector<uint8_t> records;
    records.reserve(trees.size() * CTacticTree::kRecordSize);
    for (const CTacticTree* tree : trees) {
        tree->write(records);
    }
    // Each write must report exactly the bytes asked for. The records are skipped when the count
    // fails, and with no trees the records write asks for 0 bytes.
    return buffer.write(&count, sizeof count) == static_cast<int32_t>(sizeof count)
        && buffer.write(records.data(), static_cast<int32_t>(records.size()))
        == static_cast<int32_t>(records.size());
}

void CTacticMap::buildScene()
{
    // buildScene dereferences m_land, so both callers check it for null first.
    if (m_scene != nullptr && m_land->grid) {
        // Patches and trees enter the octree: it comes first.
        const float width = static_cast<float>(m_land->cellCountX) * m_land->grid->tile();
        const float depth = static_cast<float>(m_land->cellCountZ) * m_land->grid->tile();
        m_scene->createOctree(BoxRanges { 0.0f, width, kOctreeBelow, kOctreeAbove, -depth, 0.0f });
    }
    m_land->buildPatches();
}

void CTacticMap::readTrees(MapDataReader& reader, const std::string& source)
{
    int32_t count = 0;
    if (!reader.readValue(count)) {
        return; // a map without trees
    }
    // This gives an upper bound on how many records fit. With 150 bytes left, room is 10; a count
    // of 12 logs a warning and reads 10, and a negative count reads none.
    const size_t room = reader.remaining() / kSmallestTreeRecord;
    if (count < 0 || static_cast<size_t>(count) > room) {
        logWarning("tactical map: \"%s\" counts %d trees, more than its data holds; the rest are left out",
            source.c_str(), count);
    }
    const size_t readable = count < 0 ? 0 : std::min(static_cast<size_t>(count), room);
    // The remaining check stops the loop early when records are longer than the smallest size.
    for (size_t i = 0; i < readable && reader.remaining() > 0; ++i) {
        m_trees->createTree(&reader, Vector3(0.0f, 0.0f, 0.0f), 0);
    }
}

void CTacticMap::SetMaterialTreesDiffuse(const Color& colour)
{
    if (m_treesObject != nullptr) {
        // Reading the material, changing one colour and writing it back keeps all the other
        // fields.
        D3DMATERIAL9 material = m_treesObject->getMaterial();
        material.Diffuse = colourValue(colour);
        m_treesObject->setMaterial(material);
    }
}

void CTacticMap::SetMaterialTreesAmbient(const Color& colour)
{
    if (m_treesObject != nullptr) {
        D3DMATERIAL9 material = m_treesObject->getMaterial();
        material.Ambient = colourValue(colour);
        m_treesObject->setMaterial(material);
    }
}
