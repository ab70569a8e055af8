/*
 * Reads plant types from an attribute node into a map keyed by game id, and loads their meshes
 * only when first asked. load passes each child node to readTreeType. readTreeType reads every key
 * as text through keyText and converts it, and reads the bird points from an XML file through
 * readBirdPoints and readBirdPointRoot. loadModels builds mesh paths from the model folder that
 * load stores, so load has to run first. emitLeaves hands leaf parameters to one hook held in a
 * function-local static, and the emission carries a pointer to the type's own leaf names rather
 * than a copy.
 */
#include "scenery/trees/CTreeManager.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "foundation/xml/XmlValues.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/MeshContainer.h"

namespace {

// The value text of the type's key, whatever type the node was given; the
// default when the key is missing.
std::string keyText(const Attr::AttributeHandle& node, const char* key, const char* defaultText)
{
    // A present key gives its value as a string whatever type it was stored as, so stringToInt and
    // stringToFloat can parse numbers held as either.
    const Attr::AttributeHandle& child = Attr::findChild(node, key);
    if (!child) {
        return defaultText;
    }
    std::string text;
    child->getValueString(text);
    return text;
}

// The first three numbers of the key; 0 for those the text lacks.
Vector3 keyVector(const Attr::AttributeHandle& node, const char* key, const std::string& typeName)
{
    // For example, "1 2" gives {1, 2}, so a warning is logged and the result is (1, 2, 0). Numbers
    // past the third are ignored without a warning.
    const std::vector<float> numbers = splitToFloats(keyText(node, key, ""), " ");
    if (numbers.size() < 3) {
        logWarning("Trees: \"%s\" of the tree type \"%s\" holds %zu numbers, not 3; the missing ones are 0",
            key, typeName.c_str(), numbers.size());
    }
    Vector3 result;
    result.x = numbers.size() > 0 ? numbers[0] : 0.0f;
    result.y = numbers.size() > 1 ? numbers[1] : 0.0f;
    result.z = numbers.size() > 2 ? numbers[2] : 0.0f;
    return result;
}

// The file name of a model path without its folder and extension.
std::string modelNameOf(const std::string& path)
{
    std::string name;
    splitPath(path, nullptr, &name, nullptr);
    return name;
}

bool readBirdPointRoot(const TiXmlElement* root, std::vector<Vector3>& points)
{
    // A null root means the document did not load or parse; the result is false and `points` is
    // left as it was.
    if (root == nullptr) {
        return false;
    }
    for (const TiXmlElement* point = xmlFindChild(root, "BirdPos"); point != nullptr;
         point = xmlNextSibling(point, "BirdPos")) {
        // A point without "Translate" takes the default Vector3().
        Vector3 position = xmlReadChildVector3(point, "Translate", Vector3());
        position.z = -position.z;
        // Points are appended to what the vector already holds, so a file value of z = 5 is stored
        // as -5 after the existing entries.
        points.push_back(position);
    }
    return true;
}

} // namespace

CTreeManager::CTreeManager() = default;

CTreeManager::~CTreeManager()
{
    m_types.clear();
    m_birdPointFolder.clear();
    m_modelFolder.clear();
}

std::function<void(const LeavesEmission&)>& CTreeManager::leavesEmitter()
{
    // Only one hook exists, shared by every manager; it stays empty until a caller assigns through
    // the returned reference.
    static std::function<void(const LeavesEmission&)> emitter;
    return emitter;
}

void CTreeManager::load(const Attr::AttributeHandle& treesTypes, const std::string& birdPointFolder,
    const std::string& modelFolder)
{
    // The folders are stored even for an empty handle, so the old types then load their models
    // from the new folder.
    m_birdPointFolder = birdPointFolder;
    m_modelFolder = modelFolder;
    if (!treesTypes) {
        return;
    }
    m_types.clear();
    for (auto it = Attr::childrenBegin(treesTypes); it != Attr::childrenEnd(treesTypes); ++it) {
        // This reads m_birdPointFolder after it was assigned above, so the new folder is the one
        // used.
        std::unique_ptr<CTreeType> type = readTreeType(it->second, m_birdPointFolder);
        // Kind 2 is grass, and a skipped type leaves its id unmapped.
        if (cv_g_DisableAllGrass->boolValue() && type->kind == 2) {
            continue;
        }
        // The id is read before the move because `type` is empty afterwards. When an id repeats,
        // the assignment destroys the earlier type, and pointers that getType returned for it no
        // longer point at a live object.
        const int32_t id = type->gameId;
        m_types[id] = std::move(type);
    }
}

CTreeType* CTreeManager::getType(int32_t gameId) const
{
    const auto found = m_types.find(gameId);
    // The map keeps ownership; the pointer stays valid until load replaces that id or clears the
    // map.
    return found != m_types.end() ? found->second.get() : nullptr;
}

bool CTreeManager::loadModels(CTreeType& type)
{
    // Only level 1 marks the models as loaded. If its mesh comes back empty, the next call tries
    // every level again.
    if (type.meshLod[0]) {
        return true;
    }
    MeshContainer* meshes = MeshContainer::getInstance();
    if (meshes == nullptr) {
        // With no mesh container nothing is loaded, yet the answer is still true, as it is on
        // every path.
        return true;
    }
    // Level 1 is requested even when its name is empty, while levels 2 and 3 are requested only
    // when they have a name.
    type.meshLod[0] = meshes->getMesh(m_modelFolder + type.modelLod[0], -1.0f);
    for (int level = 1; level < 3; ++level) {
        if (!type.modelLod[level].empty()) {
            type.meshLod[level] = meshes->getMesh(m_modelFolder + type.modelLod[level], -1.0f);
        }
    }
    return true;
}

void CTreeManager::emitLeaves(const CTreeType& type, const Vector3& position) const
{
    if (type.leaves.empty() || !leavesEmitter()) {
        return;
    }
    // For example, a position of (10, 0, 5) with an offset of (0, 3, 0) emits at (10, 3, 5).
    leavesEmitter()(LeavesEmission { type.minLeafSizeX, type.minLeafSizeY, type.maxLeafSizeX,
        type.maxLeafSizeY, type.emitterBoxSize, &type.leaves, position + type.emitterOffset });
}

std::unique_ptr<CTreeType> readTreeType(const Attr::AttributeHandle& node, const std::string& birdPointFolder)
{
    auto type = std::make_unique<CTreeType>();
    type->name = node ? node->name : std::string();
    // The defaults are given as text so that they go through the same converters: kind 3 and id -1
    // when the keys are missing.
    type->kind = stringToInt(keyText(node, "type", "3"));
    type->gameId = stringToInt(keyText(node, "GameId", "-1"));
    type->modelLod[0] = keyText(node, "ModelLod1", "");
    type->modelLod[1] = keyText(node, "ModelLod2", "");
    type->modelLod[2] = keyText(node, "ModelLod3", "");
    type->distLod12 = stringToFloat(keyText(node, "DistLod1_2", "0.5"));
    type->distLod23 = stringToFloat(keyText(node, "DistLod2_3", "0.5"));
    type->unPathForTank = stringToInt(keyText(node, "UnPathForTank", "0"));
    type->damagedByTank = stringToBool(keyText(node, "DamagedByTank", "false"));
    type->leaves = splitToWords(keyText(node, "Leaves", ""), " ");
    // The emitter keys are read only when leaves are listed, so a type without leaves keeps the
    // struct's sizes of -1.
    if (!type->leaves.empty()) {
        type->emitterBoxSize = keyVector(node, "EmiterBoxSize", type->name);
        type->emitterOffset = keyVector(node, "EmiterDeltaPos", type->name);
        type->minLeafSizeX = stringToFloat(keyText(node, "MinLeaveSizeX", "0.5"));
        type->minLeafSizeY = stringToFloat(keyText(node, "MinLeaveSizeY", "0.5"));
        type->maxLeafSizeX = stringToFloat(keyText(node, "MaxLeaveSizeX", "1.0"));
        type->maxLeafSizeY = stringToFloat(keyText(node, "MaxLeaveSizeY", "1.0"));
    }
    const std::string birdPointFile = keyText(node, "BirdPointFile", "");
    if (!birdPointFile.empty()) {
        // The path is a plain concatenation, so the folder has to end in a separator. A file that
        // fails leaves the type without bird points, and the false is ignored.
        readBirdPoints(birdPointFolder + birdPointFile, type->birdPoints);
    }
    type->modelName = modelNameOf(type->modelLod[0]);
    return type;
}

bool readBirdPoints(const std::string& fileName, std::vector<Vector3>& points)
{
    // The document is local, so its root is used only inside readBirdPointRoot, before the
    // document goes away.
    XmlDescription document;
    return readBirdPointRoot(document.load(fileName), points);
}

bool readBirdPointsText(
    const char* text, size_t length, const std::string& source, std::vector<Vector3>& points)
{
    XmlDescription document;
    return readBirdPointRoot(document.parse(text, length, source), points);
}
