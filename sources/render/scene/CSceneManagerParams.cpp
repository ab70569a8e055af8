// What a scene hands its shaders each frame: the common effect's camera,
// sun, fog and texture parameters (shared with every effect of the scene
// through the pool), the global parameters of the effect collections, up
// to ten local lights, the map-edge fade, the fixed-function fog, and the
// sun's shadow camera fitted to the ground the camera sees.
#include "render/scene/CSceneManager.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/profiler/Profiler.h"
#include "render/RenderMath.h"
#include "render/camera/CGameCamera.h"
#include "render/effects/EffectParams.h"
#include "render/fx/EffectManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"
#include "render/texture/ProcessTexture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

// The fixed number of local light slots; unused slots are sent as (0, 0, 0, 1).
constexpr size_t kLocalLights = 10;
// The light range is sqrt(kLightRangeScale * brightness): ambient 0.1 and diffuse 0.5 per channel
// give a brightness of 1.8 and a range of about 244.9.
constexpr float kLightRangeScale = 33333.332f;
// The factor local light colours are multiplied by, alpha included, before the common effect gets
// them.
constexpr float kLocalLightColourScale = 10000.0f;
// Pulls each map-edge fade plane inward from the edge; also sent as two entries of the fade
// matrix's last row.
constexpr float kFadeMargin = 80.0f;
// The fade begins this far in front of the camera's far distance.
constexpr float kFadeFarMargin = 300.0f;
constexpr float kFogStart = 0.0f;
// With D3DFOG_EXP2 the fog comes from the density; these are set along with it for the
// fixed-function state.
constexpr float kFogEnd = 2000.0f;

// Process-wide, as the shaders share them: the lights that may reach the
// shaders this frame, and the buffer "vLights" points into.
std::vector<CLight*>& localLightCandidates()
{
    // Holds pointers into m_lights. It is filled and read within one selectLocalLights call and
    // reused to keep its allocation.
    static std::vector<CLight*> candidates;
    return candidates;
}

std::array<D3DXVECTOR4, 3 * kLocalLights>& localLightBuffer()
{
    // Stores position, diffuse and ambient per slot, 30 vectors in all. Static storage keeps the
    // array alive after setLocalLightParams hands out a pointer into it.
    static std::array<D3DXVECTOR4, 3 * kLocalLights> buffer {};
    return buffer;
}

int32_t tileSize()
{
    // Two world units per tile when the cvar is missing.
    return cv_w_tileSize != nullptr ? cv_w_tileSize->intValue() : 2;
}

float brightness(const CLight& light)
{
    const D3DCOLORVALUE& a = light.description.Ambient;
    const D3DCOLORVALUE& d = light.description.Diffuse;
    return a.r + a.g + a.b + d.r + d.g + d.b;
}

D3DXVECTOR4 colourVector(const D3DCOLORVALUE& colour, float scale = 1.0f)
{
    return D3DXVECTOR4 { colour.r * scale, colour.g * scale, colour.b * scale, colour.a * scale };
}

void setGlobalFloats(int32_t id, const float* floats, int32_t count)
{
    if (EffectParamValue* value = globalEffectParam(id)) {
        value->setFloats(floats, count);
    }
}

void setGlobalVector(int32_t id, float x, float y, float z, float w = 0.0f)
{
    const float floats[4] = { x, y, z, w };
    setGlobalFloats(id, floats, 4);
}

void setGlobalMatrix(int32_t id, const Matrix4& matrix)
{
    // Sends 16 floats row by row; callers transpose first.
    setGlobalFloats(id, &matrix.m[0][0], 16);
}

void setGlobalTexture(int32_t id, CTexture* texture)
{
    if (EffectParamValue* value = globalEffectParam(id)) {
        value->setTexture(texture);
    }
}

// The product of three colours' red, green and blue, component by component.
void setGlobalProduct(int32_t id, const D3DCOLORVALUE& colour, const std::array<float, 3>& factor)
{
    // The w component is 0 from setGlobalVector's default.
    setGlobalVector(id, colour.r * factor[0], colour.g * factor[1], colour.b * factor[2]);
}

// The texture the container has registered under the name, loaded; null otherwise.
CTexture* registeredTexture(const char* name)
{
    // Null when there is no container or nothing is registered under the name.
    CTextureContainer* container = CTextureContainer::getInstance();
    return container != nullptr ? container->GetTexture(name, D3DFMT_UNKNOWN).get() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// The common effect

void CSceneManager::setShadowMapSize(Effect* effect) const
{
    // The shader gets the size as floats.
    effect->setShadowMapWidth(static_cast<float>(shadowMapWidth));
    effect->setShadowMapHeight(static_cast<float>(shadowMapHeight));
}

SharedPtr<CTexture> CSceneManager::shadowMapTexture() const
{
    // With depth shadows the depth texture is what shaders sample; otherwise the colour target
    // ShadowMapRT holds the shadow values.
    if (m_depthShadowsSupported) {
        return m_shadowDepthTexture;
    }
    CTextureContainer* container = CTextureContainer::getInstance();
    return container != nullptr ? container->GetTexture("ShadowMapRT", D3DFMT_UNKNOWN)
                                : SharedPtr<CTexture>();
}

void CSceneManager::setCommonFrameParams(CGameCamera* camera)
{
    Effect* common = m_commonEffect;
    common->setShadowMapTexture(shadowMapTexture());
    setShadowMapSize(common);

    const Matrix4& view = camera->getView();
    const Matrix4& projection = camera->getProjection();
    common->setMatrix(SemanticView, toD3DMatrix(view));
    common->setMatrix(SemanticProj, toD3DMatrix(projection));
    // The view is multiplied by the projection, the order the row-vector matrices need; unlike
    // setupGlobalParams, nothing is transposed.
    common->setMatrix(SemanticViewProj, toD3DMatrix(Matrix4::multiply(view, projection)));
    const Vector3 direction = camera->getDirection();
    const Vector3& position = camera->getPosition();
    // The w of the direction is 0 and the w of the position is 1, so transforms move only the
    // position.
    common->setCameraDir(D3DXVECTOR4 { direction.x, direction.y, direction.z, 0.0f });
    common->setCameraPos(D3DXVECTOR4 { position.x, position.y, position.z, 1.0f });
    // The fog colour is read as ARGB bytes: red from bits 16 to 23, green from 8 to 15, blue from
    // 0 to 7 and alpha from 24 to 31. For example 0xFF808080 gives about (0.502, 0.502, 0.502, 1).
    const float channel = 1.0f / 255.0f;
    common->setVector(SemanticFogColor,
        D3DXVECTOR4 { static_cast<float>((fogColour >> 16) & 0xFF) * channel,
            static_cast<float>((fogColour >> 8) & 0xFF) * channel,
            static_cast<float>(fogColour & 0xFF) * channel,
            static_cast<float>((fogColour >> 24) & 0xFF) * channel });
    // Disabled fog is sent as a density of 0.
    common->setVector(SemanticFogParams, D3DXVECTOR4 { fogEnabled ? fogDensity : 0.0f, 0.0f, 0.0f, 0.0f });
    const std::array<float, 4>* factors[3] = { &luminanceFactor, &bloomSaturation, &brightnessFactor };
    const char* factorNames[3] = { "gLuminanceFactor", "gBloomSaturation", "gBrightnessFactor" };
    for (int i = 0; i < 3; ++i) {
        const std::array<float, 4>& f = *factors[i];
        common->setVectorByName(factorNames[i], D3DXVECTOR4 { f[0], f[1], f[2], f[3] });
    }
    // The fresnel texture is set only once it has loaded.
    if (const SharedPtr<CTexture>& fresnel = fresnelTexture()) {
        common->setFresnelTexture(fresnel);
    }

    // Light 0 is the sun; without it the sun parameters keep their earlier values.
    if (CLight* sun = getLight(0)) {
        const D3DLIGHT9& light = sun->description;
        common->setLightDir(D3DXVECTOR4 { light.Direction.x, light.Direction.y, light.Direction.z, 0.0f });
        common->setMatrix(SemanticLightViewProj, sun->getViewProjMatrix());
        common->setMatrix(SemanticLightViewProjTex, sun->getViewProjTexMatrix());
        common->setVector(SemanticLightAmbient, colourVector(light.Ambient));
        common->setVector(SemanticLightDiffuse, colourVector(light.Diffuse));
        common->setVector(SemanticInLightColor, sun->inLightColour);
        common->setVector(SemanticInShadowColor, sun->inShadowColour);
    }
    // The material does not depend on the sun: a scene without lights still has it.
    const D3DMATERIAL9& material = sceneMaterial;
    common->setVector(
        SemanticMatAmbient, D3DXVECTOR4 { material.Ambient.r, material.Ambient.g, material.Ambient.b, 1.0f });
    common->setVector(
        SemanticMatDiffuse, D3DXVECTOR4 { material.Diffuse.r, material.Diffuse.g, material.Diffuse.b, 1.0f });
    // Runs last and writes the local light arrays on the same common effect.
    selectLocalLights(camera);
}

const SharedPtr<CTexture>& CSceneManager::fresnelTexture()
{
    // A function-local static, loaded on first call and shared by every scene manager.
    static ProcessTexture fresnel("fresnel_water_linear.bmp");
    return fresnel.get();
}

// ---------------------------------------------------------------------------
// Global parameters of the effect collections

void CSceneManager::setupGlobalParams(CGameCamera* camera)
{
    PROFILE_SCOPE("setup global params");
    if (camera == nullptr) {
        return;
    }
    const Matrix4& view = camera->getView();
    const Matrix4& projection = camera->getProjection();
    // The global parameters take transposed matrices, unlike the common effect's.
    setGlobalMatrix(ParamViewProj, Matrix4::multiply(view, projection).transpose());
    setGlobalMatrix(ParamView, view.transpose());
    setGlobalMatrix(ParamProjection, projection.transpose());
    const Vector3& position = camera->getPosition();
    setGlobalVector(ParamViewPos, position.x, position.y, position.z);
    setGlobalMatrix(ParamGlobalFade, computeGlobalFade(camera));

    const SceneTerrain* terrain = sceneTerrain();
    if (CLight* sun = getLight(0)) {
        const D3DCOLORVALUE& ambient = sun->description.Ambient;
        const D3DCOLORVALUE& diffuse = sun->description.Diffuse;
        const std::array<float, 3> land = terrain != nullptr
            ? std::array<float, 3> { terrain->colour[0], terrain->colour[1], terrain->colour[2] }
            : std::array<float, 3> { 1.0f, 1.0f, 1.0f };
        const D3DVECTOR& direction = sun->description.Direction;
        // Negated, so the vector points from the ground toward the sun.
        setGlobalVector(ParamLightDir, -direction.x, -direction.y, -direction.z);
        setGlobalProduct(ParamAmbient, ambient, sun->ambientMultiplier);
        setGlobalProduct(ParamDiffuse, diffuse, sun->diffuseMultiplier);
        // The specular parameter gets the same diffuse product as ParamDiffuse.
        setGlobalProduct(ParamSpecular, diffuse, sun->diffuseMultiplier);
        setGlobalProduct(ParamPlantAmbient, ambient, sun->plantAmbientMultiplier);
        setGlobalProduct(ParamPlantDiffuse, diffuse, sun->plantDiffuseMultiplier);
        // Land diffuse is the sun's diffuse tinted by the terrain colour, or untinted without a
        // terrain.
        setGlobalProduct(ParamLandDiffuse, diffuse, land);
        setGlobalVector(ParamLandAmbient, ambient.r, ambient.g, ambient.b);
        setGlobalProduct(ParamParticleAmbient, ambient, sun->particleAmbientMultiplier);
        setGlobalProduct(ParamParticleDiffuse, diffuse, sun->particleDiffuseMultiplier);
        // m_lightCamera holds what fitShadowCamera placed this frame; its view-projection is then
        // mapped into texture space by the sun's adjust matrix.
        const Matrix4 lightViewProj
            = Matrix4::multiply(m_lightCamera->getView(), m_lightCamera->getProjection());
        const Matrix4 shadow = Matrix4::multiply(lightViewProj, fromD3DMatrix(sun->getTextureAdjustMatrix()));
        setGlobalMatrix(ParamShadowMapMatrix, shadow.transpose());
        // One shadow texel in texture units: a width of 1024 gives 0.0009765625; a width of 0
        // gives 0.
        const float coefficient = shadowMapWidth != 0 ? 1.0f / static_cast<float>(shadowMapWidth) : 0.0f;
        setGlobalFloats(ParamShadowCoeff, &coefficient, 1);
        const D3DXVECTOR4& inLight = sun->inLightColour;
        const D3DXVECTOR4& inShadow = sun->inShadowColour;
        setGlobalVector(ParamInLightColor, inLight.x, inLight.y, inLight.z, inLight.w);
        setGlobalVector(ParamInShadowColor, inShadow.x, inShadow.y, inShadow.z, inShadow.w);
    }
    const float time = sceneTime();
    setGlobalFloats(ParamTime, &time, 1);
    const float tile = static_cast<float>(tileSize());
    // The map's extent in world units, tiles times tile size: 256 tiles of size 2 give 512 and a
    // coefficient of 1/512. The z coefficient is negated.
    const float spanX = terrain != nullptr ? static_cast<float>(terrain->tilesX) * tile : 0.0f;
    const float spanZ = terrain != nullptr ? static_cast<float>(terrain->tilesZ) * tile : 0.0f;
    // A terrain of no extent would divide by zero: it counts as none here.
    setGlobalVector(ParamOcludeCoeffs, spanX != 0.0f ? 1.0f / spanX : 1.0f,
        spanZ != 0.0f ? -1.0f / spanZ : -1.0f, 0.0f, 0.0f);
    setGlobalTexture(ParamShadowMapTexture, shadowMapTexture().get());
    // The reflection, filter and screen textures are set only when present; otherwise the earlier
    // binding stays until forgetGlobalTextures.
    if (terrain != nullptr && terrain->reflection != nullptr) {
        setGlobalTexture(ParamWaterReflection, terrain->reflection);
    }
    setGlobalTexture(ParamWaterLightmap, registeredTexture("FowTexture__"));
    if (cv_w_lsFilter != nullptr) {
        CTextureContainer* container = CTextureContainer::getInstance();
        SharedPtr<CTexture> filter = container != nullptr
            ? container->GetTexture(cv_w_lsFilter->text, D3DFMT_UNKNOWN)
            : SharedPtr<CTexture>();
        if (filter) {
            setGlobalTexture(ParamFilterTexture, filter.get());
        }
    }
    if (CTexture* screen = registeredTexture("fsRT0")) {
        setGlobalTexture(ParamScreen, screen);
    }
}

// Clears each of the five texture parameters setupGlobalParams can set.
void CSceneManager::forgetGlobalTextures()
{
    for (int32_t id : { ParamShadowMapTexture, ParamWaterReflection, ParamWaterLightmap, ParamFilterTexture,
             ParamScreen }) {
        setGlobalTexture(id, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Map-edge fade

Matrix4 CSceneManager::computeGlobalFade(CGameCamera* camera)
{
    const SceneTerrain* terrain = sceneTerrain();
    if (terrain == nullptr || camera == nullptr) {
        // Without a terrain or a camera a fixed matrix is returned.
        return Matrix4(1.0f, 0.0f, 0.0f, 100000.0f, 0.0f, 1.0f, 0.0f, 100000.0f, 0.0f, 0.0f, 1.0f, 100000.0f,
            0.1f, 0.1f, 0.1f, 0.0f);
    }
    const Vector3 f = camera->getDirection();
    const Vector3& p = camera->getPosition();
    const float far = camera->getFar();
    const Vector3 farPoint = p + far * f;
    // Row 0 is a plane facing back toward the camera that passes through the far point.
    const Vector3 back = (-f).normalisedCopy();
    const Vector3 middle = p + (0.5f * far) * f;

    // Integer halving: a tile size of 2 or 3 both give 1. For example, with 200 tiles and a border
    // of 8, tx is 192 and the +x plane distance is 192 - 80 = 112.
    const float h = static_cast<float>(tileSize() / 2);
    const float tx = static_cast<float>(terrain->tilesX - terrain->borderX);
    const float tz = static_cast<float>(terrain->tilesZ - terrain->borderZ);
    std::array<FadeRecord, 4> records = {
        fadePlane(Vector3(1, 0, 0), h * tx - kFadeMargin, middle),
        fadePlane(Vector3(-1, 0, 0), -(h * tx + terrain->offsetX + kFadeMargin), middle),
        fadePlane(Vector3(0, 0, 1), -(h * tz + terrain->offsetZ + kFadeMargin), middle),
        fadePlane(Vector3(0, 0, -1), h * tz - kFadeMargin, middle),
    };
    // Sorted by key, the signed distance of the view-frustum's middle point from each plane; the
    // two smallest go into rows 1 and 2.
    std::sort(records.begin(), records.end(),
        [](const FadeRecord& a, const FadeRecord& b) { return a.key < b.key; });
    // Row 3 holds where the far fade begins and the two margins.
    return Matrix4(back.x, back.y, back.z, -Vector3::dot(back, farPoint), records[0].normal.x,
        records[0].normal.y, records[0].normal.z, records[0].w, records[1].normal.x, records[1].normal.y,
        records[1].normal.z, records[1].w, far - kFadeFarMargin, kFadeMargin, kFadeMargin, 0.0f);
}

CSceneManager::FadeRecord CSceneManager::fadePlane(
    const Vector3& normal, float distance, const Vector3& middle)
{
    // The normal is normalised; w is the negated distance and the key is the plane's value at
    // middle.
    const Vector3 n = normal.normalisedCopy();
    const float w = -distance;
    return FadeRecord { n, w, Vector3::dot(n, middle) + w };
}

// ---------------------------------------------------------------------------
// Local lights

void CSceneManager::selectLocalLights(CGameCamera* camera)
{
    std::array<D3DXVECTOR4, kLocalLights> positions;
    std::array<D3DXVECTOR4, kLocalLights> diffuse;
    std::array<D3DXVECTOR4, kLocalLights> ambient;
    const D3DXVECTOR4 unset { 0.0f, 0.0f, 0.0f, 1.0f };
    positions.fill(unset);
    diffuse.fill(unset);
    ambient.fill(unset);
    // Local lights need at least the sun plus one more light and a camera; otherwise every slot is
    // sent unset, overwriting the previous frame's.
    if (countLights() >= 2 && camera != nullptr) {
        std::vector<CLight*>& candidates = localLightCandidates();
        candidates.clear();
        // Index 0, the sun, is skipped, as are free slots.
        for (size_t i = 1; i < m_lights.size(); ++i) {
            CLight& light = m_lights[i];
            if (light.free) {
                continue;
            }
            // The range is written back into the light every frame, and then used for the frustum
            // test.
            light.description.Range = std::sqrt(kLightRangeScale * brightness(light));
            const D3DVECTOR& p = light.description.Position;
            if (isSphereInFrustum(camera->getFrustum(), Vector3(p.x, p.y, p.z), light.description.Range)) {
                candidates.push_back(&light);
            }
        }
        // Brightest first, so the ten brightest visible lights fill the slots.
        std::sort(candidates.begin(), candidates.end(),
            [](const CLight* a, const CLight* b) { return brightness(*a) > brightness(*b); });
        const size_t chosen = std::min(candidates.size(), kLocalLights);
        for (size_t j = 0; j < chosen; ++j) {
            CLight& light = *candidates[j];
            ambient[j] = colourVector(light.description.Ambient, kLocalLightColourScale);
            diffuse[j] = colourVector(light.description.Diffuse, kLocalLightColourScale);
            const D3DVECTOR& p = light.description.Position;
            positions[j] = D3DXVECTOR4 { p.x, p.y, p.z, 1.0f };
            // The chosen lights' matrices are marked for recomputing.
            light.viewDirty = true;
            light.viewProjTexDirty = true;
            light.viewProjDirty = true;
        }
    }
    setLocalLightParams(positions.data(), diffuse.data(), ambient.data());
}

void CSceneManager::setLocalLightParams(
    const D3DXVECTOR4* positions, const D3DXVECTOR4* diffuse, const D3DXVECTOR4* ambient)
{
    if (m_commonEffect != nullptr) {
        m_commonEffect->setVectorArray(SemanticLocalLightAmbient, ambient, kLocalLights);
        m_commonEffect->setVectorArray(SemanticLocalLightDiffuse, diffuse, kLocalLights);
        m_commonEffect->setVectorArray(SemanticLocalLightPos, positions, kLocalLights);
    }
    std::array<D3DXVECTOR4, 3 * kLocalLights>& buffer = localLightBuffer();
    for (size_t j = 0; j < kLocalLights; ++j) {
        // Interleaved for the global parameter: position, diffuse, ambient for each slot.
        buffer[3 * j] = positions[j];
        buffer[3 * j + 1] = diffuse[j];
        buffer[3 * j + 2] = ambient[j];
    }
    if (EffectParamValue* value = globalEffectParam(ParamLights)) {
        // The count passed is buffer.size(), 30.
        value->setArray(&buffer[0].x, static_cast<uint16_t>(buffer.size()));
    }
}

// ---------------------------------------------------------------------------
// Fog

void CSceneManager::applyFog()
{
    // Disabled fog changes nothing, and fog is not switched off here.
    if (!fogEnabled) {
        return;
    }
    CStateMgr::setRenderState(D3DRS_FOGENABLE, TRUE);
    CStateMgr::setRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
    CStateMgr::setRenderState(D3DRS_FOGCOLOR, fogColour);
    // Float render states take the float's bits as a DWORD, hence bit_cast.
    CStateMgr::setRenderState(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(fogDensity));
    CStateMgr::setRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    CStateMgr::setRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(kFogStart));
    CStateMgr::setRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(kFogEnd));
}

// ---------------------------------------------------------------------------
// The sun's shadow camera

namespace {

// The points of the 12 edges of the camera's reduced view box that lie above
// the ground plane y = 0, clipped where an edge crosses it.
std::vector<Vector3> visibleGroundVolume(const std::array<Vector3, 8>& corners)
{
    D3DXPLANE ground {};
    const D3DXVECTOR3 a { 0.0f, 0.0f, 0.0f };
    const D3DXVECTOR3 b { -10.0f, 0.0f, 10.0f };
    const D3DXVECTOR3 c { 10.0f, 0.0f, 10.0f };
    // The three points give the normal cross(b - a, c - a) = (0, 200, 0), so the plane is y = 0
    // with +y positive and dp > 0 means above the ground.
    D3DXPlaneFromPoints(&ground, &a, &b, &c);
    // Corners 0 to 3 form one face and 4 to 7 the other; the last four edges join the faces.
    static const int kEdges[12][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 }, { 6, 7 },
        { 7, 4 }, { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };
    std::vector<Vector3> points;
    points.reserve(24);
    for (const auto& edge : kEdges) {
        const Vector3& p = corners[static_cast<size_t>(edge[0])];
        const Vector3& q = corners[static_cast<size_t>(edge[1])];
        const D3DXVECTOR3 dp3 = toD3DVector(p);
        const D3DXVECTOR3 dq3 = toD3DVector(q);
        const float dp = D3DXPlaneDotCoord(&ground, &dp3);
        const float dq = D3DXPlaneDotCoord(&ground, &dq3);
        // An edge with both ends at or below the ground adds nothing.
        if (!(dp > 0.0f || dq > 0.0f)) {
            continue;
        }
        // t = dp / (dp - dq): dp 3 and dq -1 give 0.75 of the way from p to q. The crossing is
        // used only when one end is below, where dp - dq is nonzero.
        const Vector3 crossing = p + (q - p) * (dp / (dp - dq));
        if (dp < 0.0f) {
            points.push_back(q);
            points.push_back(crossing);
        } else if (dq < 0.0f) {
            points.push_back(p);
            points.push_back(crossing);
        } else {
            points.push_back(p);
            points.push_back(q);
        }
    }
    return points;
}

struct Range {
    float low = 0.0f;
    float high = 0.0f;
};

// The x and y ranges of the points seen through a row-vector transform.
void transformedRanges(const std::vector<Vector3>& points, const D3DXMATRIX& transform, Range& x, Range& y)
{
    // Empty input leaves x and y as they were; fitShadowCamera returns before calling it with no
    // points.
    bool first = true;
    for (const Vector3& point : points) {
        const D3DXVECTOR3 in = toD3DVector(point);
        D3DXVECTOR3 out {};
        D3DXVec3TransformCoord(&out, &in, &transform);
        if (first) {
            x = Range { out.x, out.x };
            y = Range { out.y, out.y };
            first = false;
            continue;
        }
        x.low = std::min(x.low, out.x);
        x.high = std::max(x.high, out.x);
        y.low = std::min(y.low, out.y);
        y.high = std::max(y.high, out.y);
    }
}

} // namespace

void CSceneManager::fitShadowCamera(CGameCamera* camera, CLight* light)
{
    if (camera == nullptr || light == nullptr) {
        return;
    }
    const float factor = cv_w_shDistFactor != nullptr ? cv_w_shDistFactor->floatValue() : 0.2f;
    std::array<Vector3, 8> corners = camera->getFrustumCorners(factor);
    D3DXMATRIX inverseView {};
    const D3DXMATRIX view = toD3DMatrix(camera->getView());
    // A view that cannot be inverted leaves the shadow camera as it was last frame.
    if (D3DXMatrixInverse(&inverseView, nullptr, &view) == nullptr) {
        return;
    }
    // The corners are moved into world space with the inverse view.
    for (Vector3& corner : corners) {
        const D3DXVECTOR3 in = toD3DVector(corner);
        D3DXVECTOR3 out {};
        D3DXVec3TransformCoord(&out, &in, &inverseView);
        corner = fromD3DVector(out);
    }
    const std::vector<Vector3> points = visibleGroundVolume(corners);
    // A view box entirely below the ground leaves the shadow camera unchanged.
    if (points.empty()) {
        return;
    }

    const D3DXMATRIX& lightView = light->getViewMatrix();
    // The columns of a Direct3D view matrix are the camera's right, up and forward axes in world
    // space.
    const Vector3 right(lightView._11, lightView._21, lightView._31);
    const Vector3 up(lightView._12, lightView._22, lightView._32);
    const Vector3 along(lightView._13, lightView._23, lightView._33);
    Range x1;
    Range y1;
    transformedRanges(points, lightView, x1, y1);
    float width = x1.high - x1.low;
    const float centreX = (x1.low + x1.high) * 0.5f;

    const D3DVECTOR& p = light->description.Position;
    const Vector3 position(p.x, p.y, p.z);
    D3DXMATRIX sideView {};
    const D3DXVECTOR3 eye = toD3DVector(position);
    const D3DXVECTOR3 target = toD3DVector(position - right);
    const D3DXVECTOR3 sideUp = toD3DVector(up);
    // Looking along -right with the same up makes this view's x axis the light's forward axis, so
    // its x range is the points' depth along the light.
    D3DXMatrixLookAtLH(&sideView, &eye, &target, &sideUp);
    Range depth;
    Range y2;
    transformedRanges(points, sideView, depth, y2);
    const float depthRange = depth.high - depth.low;
    float height = y2.high - y2.low;
    const float centreY = (y2.low + y2.high) * 0.5f;
    // Zero extents are raised to 0.001 so the projection never has zero width or height.
    if (std::fabs(width) < 0.001f) {
        width = 0.001f;
    }
    if (std::fabs(height) < 0.001f) {
        height = 0.001f;
    }

    // The eye is centred over the points and pulled back shadowBackOff behind the nearest one.
    // With depths from 50 to 250 and a back-off of 100, the eye sits at -50 and the far plane, 100
    // + 200 = 300, reaches the farthest point.
    const Vector3 moved = position + centreX * right + centreY * up + (depth.low - shadowBackOff) * along;
    D3DLIGHT9 placed = light->description;
    placed.Position = D3DVECTOR { moved.x, moved.y, moved.z };
    // The light keeps the moved position, so the next frame measures from it.
    light->setDescription(placed);
    light->setShadowProjection(width, height, 0.0f, shadowBackOff + depthRange);

    D3DXMATRIX look {};
    const D3DXVECTOR3 movedEye = toD3DVector(moved);
    const D3DXVECTOR3 movedTarget = toD3DVector(moved + along);
    D3DXMatrixLookAtLH(&look, &movedEye, &movedTarget, &sideUp);
    // The light camera takes this placement; renderModelShadows and setupGlobalParams read it.
    m_lightCamera->setPosition(moved);
    m_lightCamera->setOrientation(Quaternion::fromMatrix4(fromD3DMatrix(look)));
    m_lightCamera->setProjectionMatrix(fromD3DMatrix(light->getProjectionMatrix()));
}
