/*
 * Sets up scene tests: a temporary game folder holding the data shader files, a device with the
 * engine's resources, and simple renderables that count their calls. SceneDevice either owns a
 * null device or starts on a device it is given. Start-up makes the resource scope, resets the
 * state cache and makes the texture container, and the destructor takes these down in the reverse
 * order. The square, mesh and skinned objects draw themselves and count calls so tests can check
 * what the scene manager invoked. The camera, light and colour helpers at the end serve the tests'
 * setup and pixel checks.
 */
#include "support/SceneTestSupport.h"

#include "render/RenderMath.h"
#include "render/camera/CBoundingSphere.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/fx/EffectManager.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <cstdlib>

namespace testing_support {

GameFolder::GameFolder()
    : m_current(m_dir.path())
{
    std::filesystem::create_directories(m_dir.path() / "Data" / "Shader");
    // Only the .fx files directly in the data shader folder are copied; subfolders are not.
    for (const auto& entry : std::filesystem::directory_iterator(KELMO_DATA_DIR "/Shader")) {
        if (entry.path().extension() == ".fx") {
            std::filesystem::copy_file(
                entry.path(), m_dir.path() / "Data" / "Shader" / entry.path().filename());
        }
    }
}

void GameFolder::write(const std::string& relativePath, const std::string& text) const
{
    // The path is taken relative to the temporary folder.
    writeFileBytes(m_dir.path() / relativePath, text);
}

SceneDevice::SceneDevice(UINT width, UINT height)
    : m_null(std::make_unique<NullRenderDevice>(width, height))
{
    // If the null device could not be made, its device is null and start does nothing more.
    start(m_null->direct3D, m_null->device, m_null->window);
}

SceneDevice::SceneDevice(IDirect3D9* direct3D, IDirect3DDevice9* device, HWND window)
{
    start(direct3D, device, window);
}

void SceneDevice::start(IDirect3D9* direct3D, IDirect3DDevice9* device, HWND window)
{
    m_device = device;
    // Kept even when null, so the destructor knows whether the state manager was attached.
    if (device == nullptr) {
        return;
    }
    m_resources = std::make_unique<RenderResourcesScope>(direct3D, device, window);
    // The state cache is reset only after the engine resources exist.
    CStateMgr::resetCache(device);
    m_textures = std::make_unique<CTextureContainer>();
}

SceneDevice::~SceneDevice()
{
    // Reverse of start: textures first, then the state manager's detach, then the engine
    // resources.
    m_textures.reset();
    if (m_device != nullptr) {
        CStateMgr::detach();
    }
    m_resources.reset();
}

SquareObject::SquareObject(
    CSceneManager* scene, const Vector3& position, float squareRadius, D3DCOLOR squareColour)
    : CRenderObject(RenderObjectSimple, scene)
    , radius(squareRadius)
    , colour(squareColour)
{
    setBoundingObject(std::make_unique<CBoundingSphere>(position, squareRadius));
    setPosition(position);
    // With no culling the winding does not matter; with lighting off the vertex colour shows
    // unchanged.
    setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    setRenderState(D3DRS_LIGHTING, FALSE);
    setTextureStageState(D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    setTextureStageState(D3DTSS_COLORARG1, D3DTA_DIFFUSE);
}

void SquareObject::Render_cam(CBaseCamera*)
{
    // Counted before the device check, so calls are recorded even when nothing can be drawn.
    ++drawn;
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    if (device == nullptr) {
        return;
    }
    struct Vertex {
        float x, y, z;
        D3DCOLOR colour;
    };
    const Vector3& p = getPosition();
    // 0.7071 is about 1/√2, so the corners lie on the bounding sphere's radius. For example,
    // radius 1 gives half-side 0.707, and the corner distance is 1.
    const float r = radius * 0.7071f;
    // Strip order (−,−), (−,+), (+,−), (+,+) gives two triangles that cover the square in the
    // plane z = p.z.
    const Vertex vertices[4] = { { p.x - r, p.y - r, p.z, colour }, { p.x - r, p.y + r, p.z, colour },
        { p.x + r, p.y - r, p.z, colour }, { p.x + r, p.y + r, p.z, colour } };
    // Fixed-function drawing with no shaders and no texture, so only the vertex colour reaches the
    // screen.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(Vertex));
}

HRESULT SquareObject::onResetDevice(IDirect3DDevice9*)
{
    ++reset;
    return S_OK;
}

HRESULT SquareObject::onLostDevice()
{
    ++lost;
    return S_OK;
}

MeshObject::MeshObject(CSceneManager* scene, SharedPtr<Mesh> meshToDraw, const Vector3& where)
    : Scene::Renderable(scene)
    , mesh(meshToDraw)
    , position(where)
{
    setEffect("Default");
}

void MeshObject::Render(Effect* effect)
{
    ++drawn;
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, position.x, position.y, position.z);
    effect->setWorld(world);
    effect->setFloatByName("gTextured", 0.0f);
    // Commits the world matrix and gTextured = 0 so they apply to every part drawn below.
    effect->commitChanges();
    for (DWORD part = 0; part < mesh->getMaterials().size(); ++part) {
        mesh->drawPart(part);
    }
}

bool MeshObject::isVisible(const CBaseCamera*)
{
    // Always visible, so camera culling never skips it.
    return true;
}

SkinnedObject::SkinnedObject(CSceneManager* scene, SharedPtr<SkinnedMesh> meshToDraw)
    : Scene::Renderable(scene)
    , mesh(meshToDraw)
{
    setEffect("Default");
}

void SkinnedObject::Render_cam(CBaseCamera*)
{
    // Without an effect nothing is drawn and drawn is not counted, unlike SquareObject.
    if (m_effect == nullptr) {
        return;
    }
    ++drawn;
    ID3DXEffect* fx = m_effect->getD3DEffect();
    // The effect's current technique is put back at the end, so other users of the effect keep
    // theirs.
    const D3DXHANDLE previous = fx->GetCurrentTechnique();
    fx->SetTechnique(fx->GetTechniqueByName("Skinned"));
    UINT passes = 0;
    fx->Begin(&passes, 0);
    for (UINT pass = 0; pass < passes; ++pass) {
        fx->BeginPass(pass);
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        m_effect->setWorld(world);
        m_effect->setFloatByName("gTextured", 0.0f);
        // The whole palette is sent as the bone matrices, one per entry.
        fx->SetMatrixArray(
            fx->GetParameterByName(nullptr, "gBones"), palette.data(), static_cast<UINT>(palette.size()));
        m_effect->commitChanges();
        for (DWORD part = 0; part < mesh->getMaterials().size(); ++part) {
            mesh->drawPart(part);
        }
        fx->EndPass();
    }
    fx->End();
    fx->SetTechnique(previous);
}

bool SkinnedObject::isVisible(const CBaseCamera*)
{
    return true;
}

CGameCamera* makeWindowCamera(CSceneManager& scene, const char* name, UINT width, UINT height, float fov,
    float nearPlane, float farPlane)
{
    CGameCamera* camera = scene.createCamera(name);
    // For example, 1024 × 768 gives an aspect of about 1.333.
    camera->setAspect(static_cast<float>(width) / static_cast<float>(height));
    camera->setFov(fov);
    camera->setNearFar(nearPlane, farPlane);
    return camera;
}

void addGreySun(CSceneManager& scene, const D3DVECTOR& direction, float diffuse, float ambient)
{
    D3DLIGHT9 sun {};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Direction = direction;
    sun.Diffuse = D3DCOLORVALUE { diffuse, diffuse, diffuse, 1 };
    sun.Ambient = D3DCOLORVALUE { ambient, ambient, ambient, 1 };
    scene.addLight(sun);
    // A white scene material lets the light's grey values reach the pixels unchanged.
    scene.sceneMaterial.Diffuse = D3DCOLORVALUE { 1, 1, 1, 1 };
    scene.sceneMaterial.Ambient = D3DCOLORVALUE { 1, 1, 1, 1 };
}

int channelDistance(uint32_t a, uint32_t b)
{
    int sum = 0;
    // Sums the absolute differences of blue, green and red, ignoring the top byte. For example,
    // 0x102030 against 0x0A2030 gives 6.
    for (int shift = 0; shift <= 16; shift += 8) {
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    }
    return sum;
}

int brightness(uint32_t colour)
{
    // Red, green and blue added together, from 0 to 765.
    return static_cast<int>((colour >> 16) & 0xFF) + static_cast<int>((colour >> 8) & 0xFF)
        + static_cast<int>(colour & 0xFF);
}

} // namespace testing_support
