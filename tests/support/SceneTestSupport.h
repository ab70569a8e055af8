// Scenes for tests: a game folder with the engine's shaders, a device of the
// null back end (or a given one) with the engine's device resources and a
// texture container, and a render object that draws a coloured square.
#pragma once

#include "render/mesh/SkinnedMesh.h"
#include "render/objects/CRenderObject.h"
#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CGameCamera;
class CSceneManager;
class CTextureContainer;

namespace testing_support {

// The size of the scene tests' back buffer.
constexpr UINT kSceneWidth = 320;
constexpr UINT kSceneHeight = 200;

// A temporary game folder, current while the object lives, holding
// "Data/Shader" with a copy of the engine's ".fx" effects.
class GameFolder {
public:
    GameFolder();
    const std::filesystem::path& path() const { return m_dir.path(); }
    // Writes a file below the game folder ("Data/Shader/Broken.fx").
    void write(const std::string& relativePath, const std::string& text) const;

private:
    TempDir m_dir;
    ScopedCurrentDirectory m_current;
};

// A device ready for scenes: the null back end's unless one is given, the
// engine's device resources, the render-state cache and a texture container.
class SceneDevice {
public:
    explicit SceneDevice(UINT width = kSceneWidth, UINT height = kSceneHeight);
    SceneDevice(IDirect3D9* direct3D, IDirect3DDevice9* device, HWND window);
    ~SceneDevice();
    SceneDevice(const SceneDevice&) = delete;
    SceneDevice& operator=(const SceneDevice&) = delete;

    IDirect3DDevice9* device() const { return m_device; }

private:
    void start(IDirect3D9* direct3D, IDirect3DDevice9* device, HWND window);

    std::unique_ptr<NullRenderDevice> m_null;
    IDirect3DDevice9* m_device = nullptr;
    std::unique_ptr<RenderResourcesScope> m_resources;
    std::unique_ptr<CTextureContainer> m_textures;
};

// A render object with a bounding sphere that draws itself as a square of
// its colour facing -z at its position (edge twice the radius), and counts
// its calls.
class SquareObject : public CRenderObject {
public:
    SquareObject(CSceneManager* scene, const Vector3& position, float radius, D3DCOLOR colour);

    void Render_cam(CBaseCamera* camera) override;
    HRESULT onResetDevice(IDirect3DDevice9* device) override;
    HRESULT onLostDevice() override;

    float radius;
    D3DCOLOR colour;
    int drawn = 0;
    int lost = 0;
    int reset = 0;
};

// A static mesh drawn through its effect (the scene begins the effect): the
// object's world, no texture, every subset.
class MeshObject : public Scene::Renderable {
public:
    MeshObject(CSceneManager* scene, SharedPtr<Mesh> mesh, const Vector3& position);
    void Render(Effect* effect) override;
    bool isVisible(const CBaseCamera* camera) override;
    bool getAuxFlag() override { return true; }

    SharedPtr<Mesh> mesh;
    Vector3 position;
    int drawn = 0;
};

// A skinned mesh drawn by itself with the "Skinned" technique of its effect
// and a palette of bone matrices (Direct3D layout, inverse bind included).
class SkinnedObject : public Scene::Renderable {
public:
    SkinnedObject(CSceneManager* scene, SharedPtr<SkinnedMesh> mesh);
    void Render_cam(CBaseCamera* camera) override;
    bool isVisible(const CBaseCamera* camera) override;
    bool getAuxFlag() override { return false; }

    SharedPtr<SkinnedMesh> mesh;
    std::vector<D3DXMATRIX> palette;
    int drawn = 0;
};

// The scene's camera `name` for a window of width x height, with its field
// of view (radians) and near and far planes; the caller points it.
CGameCamera* makeWindowCamera(CSceneManager& scene, const char* name, UINT width, UINT height, float fov,
    float nearPlane, float farPlane);
// A sun shining along `direction` with grey diffuse and ambient light of
// the given strengths, over a white scene material.
void addGreySun(CSceneManager& scene, const D3DVECTOR& direction, float diffuse, float ambient);

// The sum of the differences of two colours' red, green and blue.
int channelDistance(uint32_t a, uint32_t b);
// Red + green + blue of a colour.
int brightness(uint32_t colour);

} // namespace testing_support
