// CTreeManager: the catalogue of the kinds of plant a map can hold, read
// from the node "TreesTypes" of the game parameters. Each type has its
// models for three levels of detail (loaded the first time a tree of the
// type enters the container), its kind (0 swaying tree, 1 still tree, 2
// grass), whether tanks knock it down, the leaves that fall from it and the
// perching points of birds.
//
// Types are found by their "GameId"; a later type of the same id replaces
// an earlier one. Bad descriptions load as far as they are sound: a missing
// key takes its default, a bird-point file that does not load adds no
// points, a vector of fewer than three numbers takes 0 for the missing ones.
// Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Mesh;

// One kind of plant.
struct CTreeType {
    int32_t kind = 3; // 3 until "type" is read: refused by the container
    int32_t gameId = -1;
    std::string name;
    std::string modelLod[3];
    float distLod12 = 0.5f;
    float distLod23 = 0.5f;
    int32_t unPathForTank = 0;
    bool damagedByTank = false;
    std::vector<std::string> leaves;
    float minLeafSizeX = -1.0f;
    float minLeafSizeY = -1.0f;
    float maxLeafSizeX = -1.0f;
    float maxLeafSizeY = -1.0f;
    Vector3 emitterBoxSize;
    Vector3 emitterOffset;
    std::vector<Vector3> birdPoints;
    SharedPtr<Mesh> meshLod[3];
    // The level-1 model's file name without folder and extension.
    std::string modelName;
};

// What falls from a hit tree: sizes, box and names, at a world position.
struct LeavesEmission {
    float minSizeX;
    float minSizeY;
    float maxSizeX;
    float maxSizeY;
    Vector3 boxSize;
    const std::vector<std::string>* names;
    Vector3 position;
};

class CTreeManager : public QCC::Singleton<CTreeManager> {
public:
    static constexpr const char* kBirdPointFolder = "Data\\Objects\\Trees\\";
    static constexpr const char* kModelFolder = "Data\\Objects\\Trees\\Models\\";

    CTreeManager();
    ~CTreeManager() override;
    CTreeManager(const CTreeManager&) = delete;
    CTreeManager& operator=(const CTreeManager&) = delete;

    // Keeps the folders; with a node, every type is replaced by the node's
    // children, in the node's order (grass is left out while
    // "g_DisableAllGrass" is set). An empty handle keeps the old types.
    void load(const Attr::AttributeHandle& treesTypes, const std::string& birdPointFolder,
        const std::string& modelFolder);
    // Null for an unknown id.
    CTreeType* getType(int32_t gameId) const;
    // The type's meshes, unless its level-1 mesh is there already; true.
    bool loadModels(CTreeType& type);
    // Hands the type's leaves to the emitter hook at the position plus the
    // type's offset; nothing for a type without leaves or without a hook.
    void emitLeaves(const CTreeType& type, const Vector3& position) const;

    const std::map<int32_t, std::unique_ptr<CTreeType>>& getTypes() const { return m_types; }
    const std::string& getBirdPointFolder() const { return m_birdPointFolder; }
    const std::string& getModelFolder() const { return m_modelFolder; }

    // The falling leaves of the battle's petty objects, set by the tactical
    // level while it lives.
    static std::function<void(const LeavesEmission&)>& leavesEmitter();

private:
    std::string m_birdPointFolder;
    std::string m_modelFolder;
    std::map<int32_t, std::unique_ptr<CTreeType>> m_types;
};

// Reads one type from its description node (its name is the type's name).
std::unique_ptr<CTreeType> readTreeType(
    const Attr::AttributeHandle& node, const std::string& birdPointFolder);
// Appends the points of a bird-point file ("All" of "BirdPos" elements,
// each with a vector "Translate"), z negated; false (logged) when the file
// does not load.
bool readBirdPoints(const std::string& fileName, std::vector<Vector3>& points);
// The same from a document's text, `source` naming it in the log.
bool readBirdPointsText(
    const char* text, size_t length, const std::string& source, std::vector<Vector3>& points);
