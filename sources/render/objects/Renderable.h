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
    std::array<float, 8> parameters { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    Vector3 renderPosition;
    Quaternion renderOrientation;

protected:
    CSceneManager* m_sceneManager;
    Matrix4 m_worldMatrix;
    bool m_matrixDirty = false;
    MovableNode* m_movableNode = nullptr;
    Effect* m_effect = nullptr;
    Effect* m_shadowEffect = nullptr;
    SharedPtr<CTexture> m_texture;
    bool m_enabled = true;
};

} // namespace Scene
