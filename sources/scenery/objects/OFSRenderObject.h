// The static models of the game's render objects: OFSRenderObject draws one
// model file (units' parts, soldiers' kit, shots, physics fragments) with
// the baked animations of its base; OFSIRenderObject draws many copies of
// one instanced mesh in a few draw calls, each copy placed by its own 3x4
// matrix (falling fragments, gun parts); MiscRenderObject is the one
// drawable of all miscellaneous map objects, queued into an instanced
// renderer each frame from what the octree finds in view.
#pragma once

#include "platform/d3d9/D3DXMath.h"
#include "render/objects/CRenderObject.h"
#include "render/octree/Visible.h"
#include "scenery/objects/MovableEncodedRO.h"
#include "scenery/objects/TLBaseObject.h"

#include <memory>
#include <string>
#include <vector>

class InstanceBuffer;
class InstanceRenderObject;
class Mesh;

class OFSRenderObject : public MovableEncodedRO {
public:
    // Loads the model at once; draws with the scene's "OFSRenderObject" and casts shadows.
    OFSRenderObject(CSceneManager* sceneManager, const std::string& modelFile);
    ~OFSRenderObject() override;

    // Subsets 0 and 1 of the mesh with the object's world and texture;
    // nothing without a texture or a mesh.
    void Render(Effect* effect) override;
    // The sphere's world centre follows the object's world matrix.
    virtual void updateBounds();

    // The mesh, loaded when none is held and the file is named; may be empty.
    SharedPtr<Mesh> getMesh();

    const CBoundingSphere& getMeshSphere() const { return m_meshSphere; }

private:
    void loadMesh();

    SharedPtr<Mesh> m_mesh;
    float m_meshScale = -1.0f;
    std::string m_modelFile;
    Vector3 m_localCentre;
    CBoundingSphere m_meshSphere;
};

// One run of copies of an instanced mesh: its draw call and its matrix slots.
struct OFSIPart {
    int32_t startIndex = 0;
    int32_t primitiveCount = 0;
    int32_t firstSlot = 0;
    int32_t slots = 0;
    int32_t baseVertex = 0;
    int32_t vertexCount = 0;
    int32_t copies = 0;
};

class OFSIRenderObject : public Scene::Renderable {
public:
    static constexpr int32_t kRowsPerInstance = 3;

    // `count` copies; with an instance buffer every slot of its parts starts
    // at the identity. The owner writes rows 3i..3i+2 of slot i and flags
    // the bounds dirty.
    OFSIRenderObject(uint32_t count, CSceneManager* sceneManager, bool castsShadowFlag,
        const SharedPtr<InstanceBuffer>& mesh);
    ~OFSIRenderObject() override;

    // Bounds recomputed when dirty, then the sphere in the camera's view.
    bool isVisible(const CBaseCamera* camera) override;
    void Render(Effect* effect) override;

    std::vector<D3DXVECTOR4>& rows() { return m_rows; }
    const std::vector<OFSIPart>& parts() const { return m_parts; }
    void setActiveCount(uint32_t count) { m_activeCount = count; }
    uint32_t getActiveCount() const { return m_activeCount; }
    const CBoundingSphere& getSphere() const { return m_sphere; }

    bool boundsDirty = true;
    // Set when the owner gave the effect its texture.
    bool textureSet = false;

private:
    void updateBounds();

    // Part of the record; the rows vector carries both.
    [[maybe_unused]] int32_t m_rowsPerInstance = kRowsPerInstance;
    [[maybe_unused]] uint32_t m_capacity;
    uint32_t m_activeCount;
    std::vector<D3DXVECTOR4> m_rows;
    SharedPtr<InstanceBuffer> m_mesh;
    std::vector<OFSIPart> m_parts;
    CBoundingSphere m_sphere { Vector3(), 100.0f };
    Effect* m_instanceEffect = nullptr;
};

// A miscellaneous map object as the renderer sees it: an octree entry of
// category 1 that knows its placement, its model and whether its type
// casts shadows. The battlefield's objects implement it.
class CMiscObjectView : public Scene::Visible, public TLBaseObject {
public:
    static constexpr int32_t kOctreeCategory = 1;
    static constexpr uint32_t kOctreeMask = 2;

    CMiscObjectView() { category = kOctreeCategory; }
    // Direct3D's row-vector form.
    virtual const D3DXMATRIX& getWorldMatrix() const = 0;
    virtual SharedPtr<Mesh> getModel() const = 0;
    virtual bool typeCastsShadow() const = 0;
};

class MiscRenderObject : public CRenderObject {
public:
    explicit MiscRenderObject(CSceneManager* sceneManager);
    ~MiscRenderObject() override;

    void beginFrame(const CBaseCamera* camera) override;
    // Queues the objects in view (and their shadows while the scene casts
    // shadows); false, so the scene draws the object.
    bool addToInstancing() override;
    void Render(Effect* effect) override;
    void Render_cam(CBaseCamera*) override { }
    HRESULT onResetDevice(IDirect3DDevice9*) override { return 0; }
    HRESULT onLostDevice() override { return 0; }

    InstanceRenderObject* getInstanceRenderer() const { return m_instances.get(); }

    // Set while the battlefield hides all its objects: nothing is queued.
    bool skip = false;

private:
    std::unique_ptr<InstanceRenderObject> m_instances;
};

// The texture of the mesh's first material; empty without materials.
SharedPtr<CTexture> firstMaterialTexture(const Mesh& mesh);
