// The ".fx" effects a scene draws with, and the binding of the parameters
// the engine feeds them by semantic.
//
// Each scene manager owns one EffectManager. It compiles "Data\Shader\" +
// name + ".fx" (read from the disk, not the virtual file system) into one
// effect pool of its own, caches the result by the name asked for, and falls
// back to "Default.fx" for a name that does not compile. An Effect pointer
// once handed out stays valid until the manager goes; reloading through the
// console variable "debugShaders" compiles the named effect again into the
// same Effect record, so holders draw with the new code at once and the old
// compiled effect is released.
//
// Failure: a name that does not compile is logged with the file and the
// compiler's text (again only when that text changes) and answered with the
// default effect. EffectException leaves getEffect and getDefaultEffect only
// when "Default.fx" itself cannot be had, and the constructor when no effect
// pool can be made; findEffect is the same look-up answering null then.
// Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "platform/d3d9/D3DX9Effect.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSceneManager;
class CTexture;

// The parameters the engine binds by semantic, in the order of Effect's handles.
enum EffectSemantic : int32_t {
    SemanticWorld,
    SemanticView,
    SemanticProj,
    SemanticViewProj,
    SemanticWorldViewProj,
    SemanticViewInv,
    SemanticShadowMapMatrix,
    SemanticLightDir,
    SemanticLightDiffuse,
    SemanticLightAmbient,
    SemanticInLightColor,
    SemanticInShadowColor,
    SemanticLightViewProj,
    SemanticLightViewProjTex,
    SemanticMatDiffuse,
    SemanticMatAmbient,
    SemanticShadowMap,
    SemanticModelTexture,
    SemanticEnvironmentTexture,
    SemanticSpecularTexture,
    SemanticFresnelTexture,
    SemanticDepthTexture,
    SemanticFowTexture,
    SemanticFowScaleOffset,
    SemanticSmapInvWidth,
    SemanticSmapInvHeight,
    SemanticCameraDir,
    SemanticCameraPos,
    SemanticLocalLightDiffuse,
    SemanticLocalLightAmbient,
    SemanticLocalLightPos,
    SemanticTime,
    SemanticFogColor,
    SemanticFogParams,
    kEffectSemanticCount
};

// "WORLD", "VIEW", ... for a semantic; null outside the table.
const char* effectSemanticName(int32_t semantic);

// What the effect loader raises; it carries the reason for the log.
class EffectException {
public:
    explicit EffectException(std::string text)
        : m_text(std::move(text))
    {
    }
    const std::string& what() const { return m_text; }

private:
    std::string m_text;
};

class Effect {
public:
    // Takes over the compiled effect (its one reference). Throws
    // EffectException, releasing nothing, when no technique validates.
    Effect(const std::string& name, ID3DXEffect* d3dEffect);
    // Releases the compiled effect.
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Replaces the compiled effect (taking its reference, releasing the old
    // one) and looks the handles and the technique up again. Throws
    // EffectException, changing nothing, when no technique validates.
    void replace(ID3DXEffect* d3dEffect);

    // Each answers E_FAIL when the effect has no parameter of the semantic,
    // else the Direct3D result. An empty texture handle unbinds.
    HRESULT setModelTexture(SharedPtr<CTexture> texture);
    HRESULT setSpecularTexture(SharedPtr<CTexture> texture);
    HRESULT setEnvironmentTexture(SharedPtr<CTexture> texture);
    HRESULT setFresnelTexture(SharedPtr<CTexture> texture);
    HRESULT setFowTexture(SharedPtr<CTexture> texture);
    HRESULT setShadowMapTexture(SharedPtr<CTexture> texture);
    // The handle is the caller's choice and is not checked.
    HRESULT setTexture(D3DXHANDLE handle, SharedPtr<CTexture> texture);
    HRESULT setCameraDir(const D3DXVECTOR4& direction);
    HRESULT setCameraPos(const D3DXVECTOR4& position);
    HRESULT setLightDir(const D3DXVECTOR4& direction);
    // 1 / size; E_FAIL without setting anything for 0.
    HRESULT setShadowMapWidth(float width);
    HRESULT setShadowMapHeight(float height);

    // The setters of any semantic of the table.
    HRESULT setMatrix(EffectSemantic semantic, const D3DXMATRIX& matrix);
    HRESULT setVector(EffectSemantic semantic, const D3DXVECTOR4& vector);
    HRESULT setVectorArray(EffectSemantic semantic, const D3DXVECTOR4* vectors, UINT count);
    HRESULT setFloat(EffectSemantic semantic, float value);
    // By parameter name; E_FAIL when there is none.
    HRESULT setFloatByName(const char* name, float value);
    HRESULT setVectorByName(const char* name, const D3DXVECTOR4& vector);
    // SetMatrix of WORLD, and the world-changed flag raised.
    HRESULT setWorld(const D3DXMATRIX& world);

    // When the world changed: WORLDVIEWPROJ = WORLD * VIEWPROJ and
    // SHADOWMAPMATRIX = WORLD * LIGHTVIEWPROJTEX (each only with both of its
    // handles); then the flag is lowered and the changes go to the device.
    HRESULT commitChanges();

    ID3DXEffect* getD3DEffect() const { return m_effect; }
    D3DXHANDLE getTechnique() const { return m_technique; }
    const std::string& getName() const { return m_name; }
    D3DXHANDLE handle(EffectSemantic semantic) const { return m_handles[semantic]; }

    // Raised by drawing code after it set WORLD through the handle.
    bool worldChanged = false;

private:
    // The handles and a technique that validates for `d3dEffect`; throws
    // EffectException when there is none.
    void bind(ID3DXEffect* d3dEffect);
    // setTexture on the semantic's handle; E_FAIL without one.
    HRESULT setSemanticTexture(EffectSemantic semantic, const SharedPtr<CTexture>& texture);

    ID3DXEffect* m_effect = nullptr;
    D3DXHANDLE m_technique = nullptr;
    std::string m_name;
    std::array<D3DXHANDLE, kEffectSemanticCount> m_handles {};
};

// The compiled effect; throws EffectException when there is none.
ID3DXEffect* checkEffectLoaded(const Effect* effect);

class EffectManager {
public:
    // The device and the depth-texture support of the scene. Throws
    // EffectException when no effect pool can be made.
    explicit EffectManager(CSceneManager* sceneManager);
    ~EffectManager();
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // Never null; see the top of the file.
    Effect* getEffect(const std::string& name);
    // "Default.fx", compiled on the first call.
    Effect* getDefaultEffect();
    // getEffect, with null (logged) in place of the exception.
    Effect* findEffect(const std::string& name) noexcept;

    // OnLostDevice / OnResetDevice of every effect (cached ones in name
    // order, then the default); E_FAIL when any failed.
    HRESULT onLostDevice();
    HRESULT onResetDevice();

    const std::string& getShaderFolder() const { return m_shaderFolder; }
    // The macros every named compile gets, ended by a pair of nulls.
    const std::vector<D3DXMACRO>& getMacros() const { return m_macros; }
    size_t cachedCount() const { return m_effects.size(); }

private:
    using MacroText = std::array<char, 256>;

    // Compiles the file; null (logged) on failure.
    ID3DXEffect* compile(const std::string& path, const D3DXMACRO* macros);
    void addMacro(const char* name, const char* definition);
    // The call on every cached effect in name order, then on the default one;
    // E_FAIL when any failed.
    HRESULT forEachEffect(HRESULT (ID3DXEffect::*call)());

    std::unique_ptr<Effect> m_defaultEffect;
    std::map<std::string, std::unique_ptr<Effect>> m_effects;
    IDirect3DDevice9* m_device = nullptr;
    ID3DXEffectPool* m_pool = nullptr;
    std::string m_shaderFolder = "Data\\Shader\\";
    std::vector<std::unique_ptr<MacroText>> m_macroTexts;
    std::vector<D3DXMACRO> m_macros;
    // The compiler text last logged per path, so a failing name asked for
    // every frame logs once.
    std::map<std::string, std::string> m_reportedFailures;
};
