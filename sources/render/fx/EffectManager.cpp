/*
 * Loads compiled Direct3D effects by name and feeds them the engine's parameters through handles
 * looked up by semantic. EffectManager compiles each file with its macro list into its own pool,
 * caches one Effect per name and falls back to the default effect. An Effect holds the compiled
 * effect, its semantic handles and a validated technique, and bind swaps all three together so
 * replace can rebind in place. Drawing code sets parameters and marks WORLD as new, and
 * commitChanges then derives the combined matrices before sending the changes to the device.
 */
#include "render/fx/EffectManager.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include <cstring>

namespace {

// Kept in EffectSemantic order: bind looks each name up into the handle of the same index, so the
// two lists must change together.
constexpr const char* kSemanticNames[kEffectSemanticCount] = { "WORLD", "VIEW", "PROJ", "VIEWPROJ",
    "WORLDVIEWPROJ", "VIEWINV", "SHADOWMAPMATRIX", "LIGHTDIR", "LIGHTDIFFUSE", "LIGHTAMBIENT", "INLIGHTCOLOR",
    "INSHADOWCOLOR", "LIGHTVIEWPROJ", "LIGHTVIEWPROJTEX", "MATDIFFUSE", "MATAMBIENT", "SHADOWMAP",
    "MODELTEXTURE", "ENVIRONMENTTEXTURE", "SPECULARTEXTURE", "FRESNELTEXTURE", "DEPTHTEXTURE", "FOWTEXTURE",
    "FOWSCALEOFFSET", "SMAPINVWIDTH", "SMAPINVHEIGHT", "CAMERADIR", "CAMERAPOS", "LOCALLIGHTDIFFUSE",
    "LOCALLIGHTAMBIENT", "LOCALLIGHTPOS", "TIME", "FOGCOLOR", "FOGPARAMS" };

// Scratch of the combined matrices, made once for the process.
D3DXMATRIX g_world;
// Shared by every Effect's commitChanges as the two factors and the product; nothing is kept in
// them between calls.
D3DXMATRIX g_second;
D3DXMATRIX g_product;

std::string bufferText(ID3DXBuffer* buffer)
{
    if (buffer == nullptr || buffer->GetBufferPointer() == nullptr) {
        return std::string();
    }
    const char* text = static_cast<const char*>(buffer->GetBufferPointer());
    // strnlen stops at the buffer's size, so compiler text without a terminating zero is not read
    // past its end.
    return std::string(text, strnlen(text, buffer->GetBufferSize()));
}

} // namespace

const char* effectSemanticName(int32_t semantic)
{
    return semantic >= 0 && semantic < kEffectSemanticCount ? kSemanticNames[semantic] : nullptr;
}

Effect::Effect(const std::string& name, ID3DXEffect* d3dEffect)
    : m_name(name)
{
    bind(d3dEffect);
}

Effect::~Effect()
{
    if (m_effect != nullptr) {
        m_effect->Release();
    }
}

void Effect::replace(ID3DXEffect* d3dEffect)
{
    ID3DXEffect* old = m_effect;
    // bind changes no member before it can throw, so a failed replace leaves the old effect bound
    // and unreleased.
    bind(d3dEffect);
    // The old effect is released only after the new one is bound, and not when the same object is
    // passed again, since that would drop the reference the record now holds.
    if (old != nullptr && old != d3dEffect) {
        old->Release();
    }
}

void Effect::bind(ID3DXEffect* d3dEffect)
{
    if (d3dEffect == nullptr) {
        throw EffectException("Effect " + m_name + " has mEffect = 0");
    }
    // Filled into a local first and copied only at the end, so a throw below leaves m_handles
    // untouched; a semantic the shader lacks gets a null handle, which the setters answer with
    // E_FAIL.
    std::array<D3DXHANDLE, kEffectSemanticCount> handles {};
    for (int32_t i = 0; i < kEffectSemanticCount; ++i) {
        handles[i] = d3dEffect->GetParameterBySemantic(nullptr, kSemanticNames[i]);
    }
    D3DXHANDLE technique = d3dEffect->GetTechnique(0);
    // When there is no technique 0, or it fails validation on this device, the search goes on from
    // it (from the first when null), and the technique found is made current.
    if (technique == nullptr || FAILED(d3dEffect->ValidateTechnique(technique))) {
        D3DXHANDLE next = nullptr;
        if (FAILED(d3dEffect->FindNextValidTechnique(technique, &next)) || next == nullptr) {
            throw EffectException("ID3DXEffect::FindNextValidTechnique failed in " + m_name);
        }
        if (FAILED(d3dEffect->SetTechnique(next))) {
            throw EffectException("ID3DXEffect::SetTechnique failed in " + m_name);
        }
        technique = next;
    }
    m_effect = d3dEffect;
    m_handles = handles;
    m_technique = technique;
    worldChanged = false;
}

HRESULT Effect::setTexture(D3DXHANDLE handle, SharedPtr<CTexture> texture)
{
    // An empty handle binds null, which unbinds the texture of that parameter.
    IDirect3DBaseTexture9* bound = texture ? texture->getTexture() : nullptr;
    return m_effect->SetTexture(handle, bound);
}

HRESULT Effect::setSemanticTexture(EffectSemantic semantic, const SharedPtr<CTexture>& texture)
{
    return m_handles[semantic] != nullptr ? setTexture(m_handles[semantic], texture) : E_FAIL;
}

HRESULT Effect::setModelTexture(SharedPtr<CTexture> texture)
{
    return setSemanticTexture(SemanticModelTexture, texture);
}

HRESULT Effect::setSpecularTexture(SharedPtr<CTexture> texture)
{
    return setSemanticTexture(SemanticSpecularTexture, texture);
}

HRESULT Effect::setEnvironmentTexture(SharedPtr<CTexture> texture)
{
    return setSemanticTexture(SemanticEnvironmentTexture, texture);
}

HRESULT Effect::setFresnelTexture(SharedPtr<CTexture> texture)
{
    return setSemanticTexture(SemanticFresnelTexture, texture);
}

HRESULT Effect::setFowTexture(SharedPtr<CTexture> texture)
{
    return setSemanticTexture(SemanticFowTexture, texture);
}

HRESULT Effect::setShadowMapTexture(SharedPtr<CTexture> texture)
{
    return setSemanticTexture(SemanticShadowMap, texture);
}

HRESULT Effect::setCameraDir(const D3DXVECTOR4& direction)
{
    return setVector(SemanticCameraDir, direction);
}

HRESULT Effect::setCameraPos(const D3DXVECTOR4& position)
{
    return setVector(SemanticCameraPos, position);
}

HRESULT Effect::setLightDir(const D3DXVECTOR4& direction)
{
    return setVector(SemanticLightDir, direction);
}

HRESULT Effect::setShadowMapWidth(float width)
{
    // Stored as the inverse: a width of 2048 sets 1/2048, about 0.000488. A width of 0 is refused,
    // so no division by zero reaches the shader.
    return width != 0.0f ? setFloat(SemanticSmapInvWidth, 1.0f / width) : E_FAIL;
}

HRESULT Effect::setShadowMapHeight(float height)
{
    return height != 0.0f ? setFloat(SemanticSmapInvHeight, 1.0f / height) : E_FAIL;
}

HRESULT Effect::setMatrix(EffectSemantic semantic, const D3DXMATRIX& matrix)
{
    return m_handles[semantic] != nullptr ? m_effect->SetMatrix(m_handles[semantic], &matrix) : E_FAIL;
}

HRESULT Effect::setVector(EffectSemantic semantic, const D3DXVECTOR4& vector)
{
    return m_handles[semantic] != nullptr ? m_effect->SetVector(m_handles[semantic], &vector) : E_FAIL;
}

HRESULT Effect::setVectorArray(EffectSemantic semantic, const D3DXVECTOR4* vectors, UINT count)
{
    return m_handles[semantic] != nullptr ? m_effect->SetVectorArray(m_handles[semantic], vectors, count)
                                          : E_FAIL;
}

HRESULT Effect::setFloat(EffectSemantic semantic, float value)
{
    return m_handles[semantic] != nullptr ? m_effect->SetFloat(m_handles[semantic], value) : E_FAIL;
}

HRESULT Effect::setFloatByName(const char* name, float value)
{
    D3DXHANDLE parameter = m_effect->GetParameterByName(nullptr, name);
    return parameter != nullptr ? m_effect->SetFloat(parameter, value) : E_FAIL;
}

HRESULT Effect::setVectorByName(const char* name, const D3DXVECTOR4& vector)
{
    D3DXHANDLE parameter = m_effect->GetParameterByName(nullptr, name);
    return parameter != nullptr ? m_effect->SetVector(parameter, &vector) : E_FAIL;
}

HRESULT Effect::setWorld(const D3DXMATRIX& world)
{
    HRESULT result = setMatrix(SemanticWorld, world);
    // The flag rises only when WORLD was set, so commitChanges never derives from a world that did
    // not reach the effect.
    if (SUCCEEDED(result)) {
        worldChanged = true;
    }
    return result;
}

HRESULT Effect::commitChanges()
{
    const D3DXHANDLE world = m_handles[SemanticWorld];
    if (worldChanged && world != nullptr) {
        // Each row pairs a source with the target it derives: VIEWPROJ gives WORLDVIEWPROJ, and
        // LIGHTVIEWPROJTEX gives SHADOWMAPMATRIX.
        const D3DXHANDLE pairs[2][2] = { { m_handles[SemanticViewProj], m_handles[SemanticWorldViewProj] },
            { m_handles[SemanticLightViewProjTex], m_handles[SemanticShadowMapMatrix] } };
        for (const auto& pair : pairs) {
            if (pair[0] == nullptr || pair[1] == nullptr) {
                continue;
            }
            // Both factors are read back from the effect, so the source matrix must be set before
            // commitChanges. The product is world times source, which applies the world transform
            // first in the D3DX row-vector order.
            m_effect->GetMatrix(pair[0], &g_second);
            m_effect->GetMatrix(world, &g_world);
            D3DXMatrixMultiply(&g_product, &g_world, &g_second);
            m_effect->SetMatrix(pair[1], &g_product);
        }
    }
    // Lowered even when the effect has no WORLD handle, so the flag does not carry into the next
    // draw.
    worldChanged = false;
    return m_effect->CommitChanges();
}

ID3DXEffect* checkEffectLoaded(const Effect* effect)
{
    if (effect == nullptr || effect->getD3DEffect() == nullptr) {
        throw EffectException(
            "Effect " + (effect != nullptr ? effect->getName() : std::string()) + " has mEffect = 0");
    }
    return effect->getD3DEffect();
}

EffectManager::EffectManager(CSceneManager* sceneManager)
    : m_device(sceneManager != nullptr ? sceneManager->getDevice() : nullptr)
{
    // Every effect this manager compiles goes into this one pool; if the pool cannot be made, no
    // manager is made.
    if (FAILED(D3DXCreateEffectPool(&m_pool)) || m_pool == nullptr) {
        m_pool = nullptr;
        throw EffectException("EffectManager::Cant Create effect pool!!!");
    }
    if (sceneManager != nullptr && sceneManager->depthShadowsSupported()) {
        addMacro("__SUPPORT_DEPTH_TEXTURES__", "1");
    }
    // The null pair ends the list for D3DX, so every addMacro must come before it.
    m_macros.push_back(D3DXMACRO { nullptr, nullptr });
}

EffectManager::~EffectManager()
{
    m_macros.clear();
    m_macroTexts.clear();
    // The effects go before the pool they were created in, which is released last.
    m_effects.clear();
    m_defaultEffect.reset();
    if (m_pool != nullptr) {
        m_pool->Release();
    }
}

void EffectManager::addMacro(const char* name, const char* definition)
{
    const char* texts[2] = { name, definition };
    const char* kept[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto buffer = std::make_unique<MacroText>();
        // Each text is copied into its own heap buffer, cut to 255 characters plus the zero. A
        // buffer's address survives growth of m_macroTexts, so the pointers kept in m_macros stay
        // valid.
        std::strncpy(buffer->data(), texts[i], buffer->size() - 1);
        (*buffer)[buffer->size() - 1] = '\0';
        kept[i] = buffer->data();
        m_macroTexts.push_back(std::move(buffer));
    }
    m_macros.push_back(D3DXMACRO { kept[0], kept[1] });
}

ID3DXEffect* EffectManager::compile(const std::string& path, const D3DXMACRO* macros)
{
    ID3DXEffect* compiled = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT result
        = D3DXCreateEffectFromFileA(m_device, path.c_str(), macros, nullptr, 0, m_pool, &compiled, &errors);
    if (SUCCEEDED(result) && compiled != nullptr) {
        // A success forgets the logged text, so a later failure of the same path logs again; the
        // error buffer can come back even on success and is released.
        m_reportedFailures.erase(path);
        if (errors != nullptr) {
            errors->Release();
        }
        return compiled;
    }
    std::string text = bufferText(errors);
    if (errors != nullptr) {
        errors->Release();
    }
    auto reported = m_reportedFailures.find(path);
    // Logs only a new failure or changed compiler text: a broken effect asked for every frame logs
    // once, and an edit that changes the error logs once more.
    if (reported == m_reportedFailures.end() || reported->second != text) {
        logError("EffectManager: \"%s\" does not compile: %s", path.c_str(),
            text.empty() ? "no compiler text" : text.c_str());
        m_reportedFailures[path] = text;
    }
    return nullptr;
}

Effect* EffectManager::getEffect(const std::string& name)
{
    auto cached = m_effects.find(name);
    // While the console variable names this effect, every call compiles it again, even when it is
    // cached.
    const bool reload = cv_debugShaders != nullptr && cv_debugShaders->text == name;
    if (cached != m_effects.end() && !reload) {
        return cached->second.get();
    }
    const std::string path = m_shaderFolder + name + ".fx";
    ID3DXEffect* compiled = compile(path, m_macros.data());
    if (compiled == nullptr) {
        // A failed compile, reload included, answers the default effect; a cached record keeps its
        // old compiled effect.
        return getDefaultEffect();
    }
    try {
        if (cached != m_effects.end()) {
            cached->second->replace(compiled);
            return cached->second.get();
        }
        auto effect = std::make_unique<Effect>(name, compiled);
        Effect* kept = effect.get();
        m_effects.emplace(name, std::move(effect));
        return kept;
    } catch (const EffectException& e) {
        logError("EffectManager: \"%s\": %s", path.c_str(), e.what().c_str());
        // Neither the constructor nor replace took the compiled effect when they threw, so it is
        // released here.
        compiled->Release();
        return getDefaultEffect();
    }
}

Effect* EffectManager::getDefaultEffect()
{
    if (m_defaultEffect != nullptr) {
        return m_defaultEffect.get();
    }
    const std::string path = m_shaderFolder + "Default.fx";
    // Compiled without the manager's macros, so __SUPPORT_DEPTH_TEXTURES__ never reaches
    // Default.fx; it is kept outside m_effects and is not reloaded by the console variable.
    ID3DXEffect* compiled = compile(path, nullptr);
    // m_defaultEffect stays null, so the next call tries to compile again.
    if (compiled == nullptr) {
        throw EffectException("EffectManager::getEffect: Cant get default effect!!!");
    }
    try {
        m_defaultEffect = std::make_unique<Effect>("Default", compiled);
    } catch (const EffectException& e) {
        logError("EffectManager: \"%s\": %s", path.c_str(), e.what().c_str());
        compiled->Release();
        throw;
    }
    return m_defaultEffect.get();
}

Effect* EffectManager::findEffect(const std::string& name) noexcept
{
    try {
        return getEffect(name);
    } catch (const EffectException& e) {
        logError("EffectManager: no effect for \"%s\": %s", name.c_str(), e.what().c_str());
        return nullptr;
    }
}

HRESULT EffectManager::forEachEffect(HRESULT (ID3DXEffect::*call)())
{
    HRESULT result = S_OK;
    for (auto& [name, effect] : m_effects) {
        // Failures do not stop the loop, so every effect gets the call.
        if (FAILED((effect->getD3DEffect()->*call)())) {
            result = E_FAIL;
        }
    }
    // The default effect is included only once it has been compiled.
    if (m_defaultEffect != nullptr && FAILED((m_defaultEffect->getD3DEffect()->*call)())) {
        result = E_FAIL;
    }
    return result;
}

HRESULT EffectManager::onLostDevice()
{
    return forEachEffect(&ID3DXEffect::OnLostDevice);
}

HRESULT EffectManager::onResetDevice()
{
    return forEachEffect(&ID3DXEffect::OnResetDevice);
}
