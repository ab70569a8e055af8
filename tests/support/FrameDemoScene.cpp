/*
 * Builds a fixed test scene: solid-colour textures are made in the texture container, model files
 * are written into the game folder, and both the engine's texture directory and that model folder
 * are mounted before the scene manager and its objects are made. The scene gets one camera, a
 * shadow-casting sun, a glow post-process, three model objects, a poly-line and a mini-map. resize
 * is the single place that sets the camera aspect and the mini-map's position, and it re-places
 * the symbols, because their screen centres are offset from that corner.
 */
#include "support/FrameDemoScene.h"

#include "render/camera/CGameCamera.h"
#include "render/map/CBaseMiniMap.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/primitives/CPolyLineRenderObject.h"
#include "render/texture/CTexture.h"

#include "support/MeshFileWriter.h"

#include <functional>

namespace testing_support {

namespace {

constexpr uint32_t kCrateColour = 0xC83C32;
constexpr uint32_t kGroundColour = 0x5A6E50;
constexpr uint32_t kLampColour = 0xFFFFFF;
constexpr float kSymbolSize = 12.0f;

// An 8-bit-a-channel texture registered in the container under the name,
// its pixels from the function (0xRRGGBB, opaque).
void makeTexture(
    const std::string& name, int width, int height, const std::function<uint32_t(int, int)>& pixel)
{
    CTextureContainer* container = CTextureContainer::getInstance();
    SharedPtr<CTexture> texture
        = container->CreateTexture(name, width, height, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    IDirect3DTexture9* d3d = texture->getTexture2D();
    D3DLOCKED_RECT locked {};
    if (d3d == nullptr || FAILED(d3d->LockRect(0, &locked, nullptr, 0))) {
        return;
    }
    for (int y = 0; y < height; ++y) {
        // Pitch is the row stride in bytes and can exceed width * 4, so each row's start is
        // stepped from the byte pointer rather than indexed as y * width.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < width; ++x) {
            // Alpha is forced opaque and the colour fills the low 24 bits, so 0x5A6E50 is stored
            // as 0xFF5A6E50.
            row[x] = 0xFF000000u | pixel(x, y);
        }
    }
    d3d->UnlockRect(0);
}

// Ignores the coordinates; makeTextures binds the colour so it fits the pixel callback.
uint32_t solid(uint32_t colour, int, int)
{
    return colour;
}

// A slab of 40 x 40 whose top is the ground at height 0.
MeshFile groundMesh()
{
    std::vector<BoxCorner> corners;
    std::vector<uint16_t> indices;
    const float centre[3] = { 0, 0, 0 };
    boxGeometry(1.0f, centre, true, corners, indices);
    MeshFile mesh;
    MeshFileMaterial material;
    material.texture = "demo_ground.bmp";
    mesh.materials.push_back(material);
    for (const BoxCorner& c : corners) {
        // Corners at plus or minus 1 become plus or minus 20 in x and z, giving 40 x 40; y of 1
        // maps to 0 and y of -1 maps to -0.5, so the slab's top is the ground plane.
        mesh.vertices.push_back(MeshFileVertex { { c[0] * 20.0f, c[1] * 0.25f - 0.25f, c[2] * 20.0f },
            { c[3], c[4], c[5] }, 0xFFFFFFFF, c[6], c[7] });
    }
    mesh.indices = indices;
    // One attribute per triangle, so every triangle uses material 0.
    mesh.attributes.assign(indices.size() / 3, 0);
    return mesh;
}

MeshFile texturedBox(float half, const std::string& texture)
{
    // With the centre raised by half, the box spans y 0 to 2 * half and sits on the ground.
    const float centre[3] = { 0.0f, half, 0.0f };
    MeshFile mesh = boxMesh(half, centre, 0xFFFFFFFF);
    for (MeshFileMaterial& material : mesh.materials) {
        material.texture = texture;
    }
    return mesh;
}

// Any other name returns false and leaves texture untouched. City takes u 0 to 0.5 and army takes
// u 0.5 to 1, matching the halves of demo_symbols.bmp.
bool demoMaterials(const std::string& name, GuiMaterialTexture& texture)
{
    if (name != "demo_city" && name != "demo_army") {
        return false;
    }
    texture.textureName = "demo_symbols.bmp";
    texture.u0 = name == "demo_city" ? 0.0f : 0.5f;
    texture.u1 = texture.u0 + 0.5f;
    texture.v0 = 0.0f;
    texture.v1 = 1.0f;
    return true;
}

} // namespace

FrameDemo::FrameDemo(IDirect3DDevice9* device, UINT width, UINT height)
    : m_width(width)
    , m_height(height)
{
    m_vfs.mount(KELMO_DATA_DIR "/Textures", "filesystem");
    makeTextures();
    writeModels();
    // Mounted only after writeModels has put the model files in that folder.
    m_vfs.mount((m_folder.path() / "Models").string(), "filesystem");
    setGuiMaterialLookup(demoMaterials);

    m_scene = std::make_unique<CSceneManager>(device);
    CSceneManager& scene = *m_scene;
    CGameCamera* camera = scene.createCamera("demo");
    // 1.0471976 radians is 60 degrees.
    camera->setFov(1.0471976f);
    camera->setNearFar(1.0f, 200.0f);
    // The eye is 14 up and 18 toward -z from the centre, looking at (20, 0, -22).
    camera->setLookAt(kCentre + Vector3(0, 14, -18), kCentre + Vector3(0, 0, -2), Vector3(0, 1, 0));
    scene.shadowsEnabled = true;
    scene.sceneMaterial.Diffuse = D3DCOLORVALUE { 1, 1, 1, 1 };
    scene.sceneMaterial.Ambient = D3DCOLORVALUE { 1, 1, 1, 1 };
    scene.setPostProcessTechnique("AddGlow");

    D3DLIGHT9 sun {};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    const Vector3 direction = Vector3(0.35f, -1.0f, -0.45f).normalisedCopy();
    sun.Direction = D3DVECTOR { direction.x, direction.y, direction.z };
    // Puts the light 60 units back along its direction from the ground's centre.
    const Vector3 position = kCentre - direction * 60.0f;
    sun.Position = D3DVECTOR { position.x, position.y, position.z };
    sun.Diffuse = D3DCOLORVALUE { 0.8f, 0.8f, 0.8f, 1.0f };
    sun.Ambient = D3DCOLORVALUE { 0.35f, 0.35f, 0.35f, 1.0f };
    CLight* light = scene.getLight(scene.addLight(sun));
    light->setShadowColors(D3DXVECTOR4 { 0.3f, 0.3f, 0.3f, 1.0f }, D3DXVECTOR4 { 1.0f, 1.0f, 1.0f, 1.0f });

    m_ground = new CObjFileRenderObject(&scene, "demo_ground.obj", "", "", 0, 1.0f);
    m_ground->setPosition(kCentre);
    scene.addRenderable(1, m_ground);
    m_crate = new CObjFileRenderObject(&scene, "demo_crate.obj", "", "", 1, 1.0f);
    m_crate->setPosition(kCentre);
    scene.addRenderable(3, m_crate);
    m_lamp = new CObjFileRenderObject(&scene, "demo_lamp.obj", "", "", 1, 1.0f);
    m_lamp->setPosition(kLamp);
    scene.addRenderable(3, m_lamp);

    m_path = new CPolyLineRenderObject(&scene);
    m_path->lineColour = kPathColour;
    // Points are start and end pairs, so the repeated middle point joins two segments. A height of
    // 0.05 keeps the line above the ground top at 0.
    const std::vector<Vector3> segments = { Vector3(21.5f, 0.05f, -21.0f), Vector3(23.5f, 0.05f, -19.0f),
        Vector3(23.5f, 0.05f, -19.0f), Vector3(25.2f, 0.05f, -17.5f) };
    m_path->setPoints(&segments, nullptr);
    scene.addRenderable(5, m_path);

    m_miniMap = new CBaseMiniMap(&scene, &m_map);
    m_miniMap->setSize(kMiniMapSize, kMiniMapSize);
    scene.addRenderable(18, m_miniMap);
    // Places the mini-map and its symbols, which need the size.
    resize(width, height);
}

FrameDemo::~FrameDemo()
{
    // The scene is released first, while the material lookup is still set.
    m_scene.reset();
    setGuiMaterialLookup(nullptr);
}

void FrameDemo::makeTextures()
{
    using namespace std::placeholders;
    makeTexture("demo_ground.bmp", 8, 8, std::bind(solid, kGroundColour, _1, _2));
    makeTexture("demo_crate.bmp", 8, 8, std::bind(solid, kCrateColour, _1, _2));
    makeTexture("demo_lamp.bmp", 8, 8, std::bind(solid, kLampColour, _1, _2));
    // Columns 0 to 7 take the city colour and columns 8 to 15 take the army colour.
    makeTexture("demo_symbols.bmp", 16, 8, [](int x, int) { return x < 8 ? kCitySymbol : kArmySymbol; });
}

void FrameDemo::writeModels()
{
    m_folder.write("Models/demo_ground.bin", meshFileBytes(groundMesh()));
    m_folder.write("Models/demo_crate.bin", meshFileBytes(texturedBox(1.0f, "demo_crate.bmp")));
    m_folder.write("Models/demo_lamp.bin", meshFileBytes(texturedBox(kLampHalf, "demo_lamp.bmp")));
}

void FrameDemo::resize(UINT width, UINT height)
{
    m_width = width;
    m_height = height;
    m_scene->getCamera()->setAspect(static_cast<float>(width) / static_cast<float>(height));
    // The same corner serves as both the area origin and the screen position.
    const Vector3 corner = miniMapCorner();
    m_miniMap->setAreaOrigin(corner);
    m_miniMap->setScreenPosition(corner);
    placeSymbols();
}

void FrameDemo::placeSymbols()
{
    // Clearing first keeps repeated resizes from stacking quads. The city sits on layer 0 and the
    // army on layer 1.
    m_miniMap->clearLayer(0);
    m_miniMap->clearLayer(1);
    m_miniMap->addQuad("demo_city", true, citySymbolCentre(), kSymbolSize, kSymbolSize, 0);
    m_miniMap->addQuad("demo_army", true, armySymbolCentre(), kSymbolSize, kSymbolSize, 1);
}

void FrameDemo::drawFrame()
{
    m_scene->beginRender(true);
    m_scene->renderScene();
    m_scene->endRender();
}

Vector3 FrameDemo::screenOf(const Vector3& world)
{
    return m_scene->worldToScreen(world);
}

Vector3 FrameDemo::miniMapCorner() const
{
    // For an 800 x 600 buffer this gives (664, 464), with a 128-pixel map and an 8-pixel margin.
    return Vector3(static_cast<float>(m_width) - kMiniMapSize - kMiniMapMargin,
        static_cast<float>(m_height) - kMiniMapSize - kMiniMapMargin, 0.0f);
}

Vector3 FrameDemo::citySymbolCentre() const
{
    D3DXVECTOR2 onMap {};
    // The map-relative position of the ground's centre, shifted by the corner into screen pixels.
    m_miniMap->worldToMiniMap(&onMap, kCentre);
    return miniMapCorner() + Vector3(onMap.x, onMap.y, 0.0f);
}

Vector3 FrameDemo::armySymbolCentre() const
{
    D3DXVECTOR2 onMap {};
    m_miniMap->worldToMiniMap(&onMap, kLamp);
    return miniMapCorner() + Vector3(onMap.x, onMap.y, 0.0f);
}

} // namespace testing_support
