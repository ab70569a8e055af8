// The base of the game's own render objects: a name ("RO__<number>"), a
// placement, its own render states, and a render-object kind, a texture name
// with format and mip levels, an optional explicit world matrix, enabled and
// draw flags, level-of-detail distances and a user pointer.
//
// With a scene-graph node attached the placement and the world matrix come
// from the node. getWorldMatrix hands out Direct3D's row-vector form (the
// node's matrix transposed). Concrete objects supply Render_cam and the two
// device-loss operations.
#pragma once

#include "render/objects/CMovableObject.h"
#include "render/objects/CNamedObject.h"
#include "render/objects/CRenderObjectSettings.h"

#include "foundation/math/Matrix4.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

// Render-object kinds the classes pass (see the table of the render objects).
enum RenderObjectKind : int32_t {
    RenderObjectMisc = 0,
    RenderObjectSimple = 1,
    RenderObjectMiniMap = 2,
    RenderObjectObjFile = 4,
    RenderObjectBillboard = 5,
    RenderObjectSky = 9,
    RenderObjectFog = 10,
    RenderObjectPolyLine = 11,
};

class CRenderObject : public CNamedObject, public CMovableObject, public CRenderObjectSettings {
public:
    CRenderObject(int32_t kind, CSceneManager* sceneManager);
    ~CRenderObject() override;

    // The world matrix in Direct3D layout: the node's transposed, else the
    // explicit one when in use, else rotation then translation of the placement.
    virtual void getWorldMatrix(Matrix4& out);
    virtual bool setWorldMatrix(const Matrix4& world);
    virtual void setUseWorldMatrix(bool use);
    virtual void setDrawFlag(bool draw);
    // Releases the current name from the texture container when the texture
    // was loaded, then stores the three values.
    virtual void setTextureName(const std::string& name, D3DFORMAT format, uint32_t mipLevels);
    virtual void setHighlight(bool on);
    virtual void setOption(bool on);
    virtual void setNamedValue(const std::string& name, int32_t* value);
    virtual void* getSelf(void* first, void* second, void* third);

    // With a node: the node's world position, copied into the position (the
    // bounding volume follows).
    const Vector3& getPosition() override;
    // Disabled: never visible; no bounding volume: always visible; a node's
    // world position moves the volume before it is asked. A sphere volume is
    // tested through its copy in this object (Visible's centre and radius),
    // which its update() keeps current.
    bool isVisible(const CBaseCamera* camera) override;
    // Stores the flag and the draw flag.
    void setEnabled(bool enabled) override;
    // The draw flag.
    bool isEnabled() override;
    void setAuxFlag(bool flag) override;
    bool getAuxFlag() override;

    void Render_cam(CBaseCamera* camera) override = 0;
    HRESULT onResetDevice(IDirect3DDevice9* device) override = 0;
    HRESULT onLostDevice() override = 0;

    // Stores the pointer in element 0 and returns the previous one.
    void* setUserPointer(void* pointer);
    void* getUserPointer() const;
    // The number of LOD distances not greater than the distance.
    void selectLod(float distance);
    void updateLod(const CBaseCamera* camera);
    void setLodDistances(std::vector<float> distances) { m_lodDistances = std::move(distances); }

    int32_t getKind() const { return m_kind; }
    uint32_t getLodIndex() const { return m_lodIndex; }
    bool getDrawFlag() const { return m_drawFlag; }
    bool getEnabledFlag() const { return m_enabledFlag; }
    const std::string& getTextureName() const { return m_textureName; }
    D3DFORMAT getTextureFormat() const { return m_textureFormat; }
    uint32_t getMipLevels() const { return m_mipLevels; }
    bool getUseWorldMatrix() const { return m_useWorldMatrix; }

    Matrix4 secondMatrix;
    bool textureLoaded = false;

protected:
    // A plain sphere volume copies itself into this object.
    void onBoundingObjectChanged() override;
    // The flags and sphere isVisible and isEnabled would answer from; final,
    // as the scene trusts it only for classes that keep those two calls.
    void describeCull(Scene::CullRecord& record) final;

    int32_t m_kind;
    bool m_auxFlag = false;
    std::vector<void*> m_userPointers;
    std::vector<float> m_lodDistances;
    uint32_t m_lodIndex = 0;
    std::string m_textureName = "empty";
    D3DFORMAT m_textureFormat = D3DFMT_R5G6B5;
    uint32_t m_mipLevels = 1;
    Matrix4 m_explicitWorld;
    bool m_useWorldMatrix = false;

private:
    // Private so that every change goes through the setters, which keep the
    // scene's record in step.
    bool m_enabledFlag = true;
    bool m_sphereVolume = false; // the volume is a CBoundingSphere copying into centre and radius
    bool m_drawFlag = true;
};

// Whether an object whose class is exactly T answers the scene's visibility
// pass (beginFrame, isEnabled, addToInstancing, isVisible) as CRenderObject
// does, so the pass may read its record instead of asking it.
template <class T> bool answersAsRenderObject(const T* object)
{
    if constexpr (std::is_base_of_v<CRenderObject, T>) {
        constexpr bool keepsCalls = requires
        {
            requires std::is_same_v<decltype(&T::beginFrame), decltype(&CRenderObject::beginFrame)>;
            requires std::is_same_v<decltype(&T::isEnabled), decltype(&CRenderObject::isEnabled)>;
            requires std::is_same_v<decltype(&T::addToInstancing), decltype(&CRenderObject::addToInstancing)>;
            requires std::is_same_v<decltype(&T::isVisible), decltype(&CRenderObject::isVisible)>;
        };
        if constexpr (keepsCalls) {
            // A class derived from T may have changed them.
            return typeid(*object) == typeid(T);
        }
    }
    return false;
}
