// Everything a scene draws is a Scene::Renderable: the scene keeps them in
// its 20 render layers and drives them each frame through the operations
// below (per-frame preparation, visibility test, render states, drawing by
// itself or through an effect, device loss and reset).
//
// A renderable is made with the scene manager it belongs to (or none) and
// does not enter the scene by itself: its maker adds it to a layer, and the
// scene deletes it when it is removed with deletion or when the scene is
// cleared (setting the deleted-by-scene flag first). Its world matrix is its
// own placement or, with a scene-graph node attached, the node's; both act
// on column vectors. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Matrix4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"
#include "platform/d3d9/D3D9.h"
#include "render/octree/Visible.h"

#include <array>
#include <cstdint>
#include <string>

class CBaseCamera;
class CSceneManager;
class CTexture;
class Effect;
class MovableNode;

namespace Scene {

// What the scene's visibility pass needs of a renderable, kept by the scene
// in an array beside the layer, so the pass reads only these 20 bytes of an
// object whose answers it knows instead of asking the object itself.
struct CullRecord {
    enum Flags : uint32_t {
        // Ask the object through its own calls (the record says nothing).
        Ask = 1,
        // Not enabled, or never visible: left out.
        Hidden = 2,
        // Visible when the sphere touches the camera's view; without this
        // flag (and not hidden) always visible.
        Sphere = 4,
    };

    Vector3 centre;
    float radius = 0.0f;
    uint32_t flags = Ask;
};

class Renderable : public Visible {
public:
    // `sceneManager` may be null; with one the shadow effect "ShadowMap" is
    // looked up at once.
    explicit Renderable(CSceneManager* sceneManager);
    // Releases the texture handle.
    ~Renderable() override;
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

    // Rebuilds the stored world matrix from the own position and orientation.
    virtual void updateWorldMatrix();
    // With a scene manager: the scene's effect of that name. Nothing without.
    virtual void setEffect(const std::string& name);
    // Draws the object by itself with its own states.
    virtual void Render_cam(CBaseCamera* camera);
    // Draws the object through the shared effect and batching, inside a pass.
    virtual void Render(Effect* effect);
    virtual void prepare();
    virtual void setMovableNode(MovableNode* node);
    virtual void setEnabled(bool enabled);
    virtual void setAuxFlag(bool flag);
    // After a device reset: recreate default-pool resources. 0 in the base.
    virtual HRESULT onResetDevice(IDirect3DDevice9* device);
    // Before a device reset: release default-pool resources. 0 in the base.
    virtual HRESULT onLostDevice();
    virtual bool isVisible(const CBaseCamera* camera);
    // True when the object queued itself for instanced drawing and must not
    // be listed by itself.
    virtual bool addToInstancing();
    virtual bool isEnabled();
    // Per-frame preparation before the visibility test.
    virtual void beginFrame(const CBaseCamera* camera);
    // False: the scene draws the object by itself (Render_cam) instead of
    // through its effect (Render).
    virtual bool getAuxFlag();
    virtual bool applyRenderStates();
    virtual void afterRender();
    virtual void setRenderState(DWORD state, DWORD value);

    // The scene's record of this object for its visibility pass, kept in
    // step by the calls that change what the pass would be told. Set by the
    // scene that lists the object: `answersByRecord` only when the object's
    // class answers the pass's calls as the record describes them.
    void bindCullRecord(CSceneManager* scene, int32_t layer, uint32_t index, bool answersByRecord);
    void unbindCullRecord() { m_cullScene = nullptr; }
    bool hasCullRecord() const { return m_cullScene != nullptr; }
    bool isCullRecordAt(const CSceneManager* scene, int32_t layer, uint32_t index) const
    {
        return m_cullScene == scene && m_cullLayer == layer && m_cullIndex == index;
    }
    // The scene moved the record to another index of the same layer.
    void moveCullRecord(uint32_t index) { m_cullIndex = index; }
    bool answersByRecord() const { return m_answersByRecord; }
    // Writes the record again from the object's state.
    void refreshCullRecord();
    // The bounding sphere here and in the record (the volume's copy).
    void copySphere(const Vector3& sphereCentre, float sphereRadius);

    // The node's world matrix when a node is attached, else the stored one.
    void getWorldTransform_(Matrix4& out);
    // The container's texture of that file name, taken when it differs.
    void setTexture(const std::string& fileName);
    SharedPtr<CTexture> getTexture() const;

    CSceneManager* getSceneManager() const { return m_sceneManager; }
    MovableNode* getMovableNode() const { return m_movableNode; }
    Effect* getEffect() const { return m_effect; }
    Effect* getShadowEffect() const { return m_shadowEffect; }
    const Matrix4& getStoredWorldMatrix() const { return m_worldMatrix; }

    bool deletedByScene = false;
    bool castsShadow = false;
    // Beside the entry's first fields: a frame's search reads it with them.
    Vector3 renderPosition;
    std::array<float, 8> parameters { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    Quaternion renderOrientation;

protected:
    // The record as this object would answer the pass: Ask in the base.
    virtual void describeCull(CullRecord& record);

    CSceneManager* m_sceneManager;
    Matrix4 m_worldMatrix;
    bool m_matrixDirty = false;
    MovableNode* m_movableNode = nullptr;
    Effect* m_effect = nullptr;
    Effect* m_shadowEffect = nullptr;
    SharedPtr<CTexture> m_texture;
    bool m_enabled = true;

private:
    CullRecord* findCullRecord();

    CSceneManager* m_cullScene = nullptr;
    int32_t m_cullLayer = 0;
    uint32_t m_cullIndex = 0;
    bool m_answersByRecord = false;
};

} // namespace Scene
