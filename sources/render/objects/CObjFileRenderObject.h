// A render object that draws a model file: one mesh per level of detail
// (chosen by the distance to the camera), per-part placements, an optional
// second texture on each part, and a pulsing highlight. Map objects and the
// editor's selection indicator are drawn this way, through the scene's
// "ObjFileRenderObject" effect or by themselves with the fixed-function
// pipeline.
//
// The meshes come from the mesh container by model-file name; a level whose
// file does not load draws nothing. The part maps are filled by the object's
// users: a part whose name begins with a key of the first map (case
// ignored) is placed with its offset turning with the object, else it is
// only shifted by its offset from the second map.
//
// The global preview texture is a process-wide list of texture names with
// one current texture (the tactical level and the editor step through it);
// with the second-texture flag set it is mixed into the parts as an
// environment map. Main thread only.
#pragma once

#include "render/objects/CRenderObject.h"

#include "foundation/SharedPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Mesh;

class CObjFileRenderObject : public CRenderObject {
public:
    static constexpr uint16_t kHighlightOff = 0xFFFF;
    static constexpr uint16_t kHighlightStart = 0xA5A5;
    static constexpr uint16_t kHighlightTop = 0xCFCF;
    static constexpr int16_t kHighlightStep = 0x0808;

    // modelFiles and lodDistances are texts of space-separated words: the
    // files (each put after pathPrefix), one per level of detail, and the
    // distances (sorted ascending). Every level is loaded at once. A non-zero
    // castsShadow lists the object for the shadow pass.
    CObjFileRenderObject(CSceneManager* sceneManager, const std::string& modelFiles,
        const std::string& pathPrefix, const std::string& lodDistances, int32_t castsShadow,
        float meshParameter);
    ~CObjFileRenderObject() override;

    // The mesh of the current level of detail, loaded on first request;
    // empty when the level has no file or it does not load.
    SharedPtr<Mesh> getCurrentMesh();
    // The world matrix of the named part in Direct3D layout (the whole
    // model's for an empty name), also kept as the second matrix.
    Matrix4 getPartWorldMatrix(const std::string& partName);

    // The first part of the current mesh takes the texture, and "_" + name
    // as its second texture.
    void setTextureName(const std::string& name, D3DFORMAT format, uint32_t mipLevels) override;
    // Starts or stops the pulse.
    void setHighlight(bool on) override;
    void setOption(bool on) override;
    // Stores the pointed-to value under the name; nothing for null.
    void setNamedValue(const std::string& name, int32_t* value) override;

    void Render_cam(CBaseCamera* camera) override;
    void Render(Effect* effect) override;
    // Makes the bounding sphere from the current mesh on the first test.
    bool isVisible(const CBaseCamera* camera) override;
    // Places the bounding sphere at the mesh centre carried by the world matrix.
    void onTransformChanged() override;
    HRESULT onResetDevice(IDirect3DDevice9* device) override;
    HRESULT onLostDevice() override;

    const std::vector<std::string>& getModelFiles() const { return m_modelFiles; }
    const std::vector<float>& getLodDistances() const { return m_lodDistances; }
    uint16_t getHighlightLevel() const { return m_highlightLevel; }
    int16_t getHighlightStep() const { return m_highlightStep; }
    bool getOption() const { return m_option; }
    const std::map<std::string, int32_t>& getNamedValues() const { return m_namedValues; }
    const Vector3& getMeshCentre() const { return m_meshCentre; }
    // The texture factor of the highlight's current step, then the step is
    // taken: the level climbs to above 0xCFCF and falls back below 0xA5A5.
    D3DCOLOR stepHighlight();

    // Key: a part-name prefix. The first map switches the turning offset
    // on (a non-zero entry), the second holds the offsets.
    std::map<std::string, Vector3> partTurns;
    std::map<std::string, Vector3> partOffsets;
    bool secondTexture = false;

private:
    // The entry whose key begins the part name (case ignored), or null.
    static const Vector3* findPartEntry(
        const std::map<std::string, Vector3>& map, const std::string& partName);
    // Texture stages for a part drawn by itself; the stage its highlight goes on.
    DWORD setPartStages(IDirect3DDevice9* device, const SharedPtr<CTexture>& texture,
        const SharedPtr<CTexture>& second, const SharedPtr<CTexture>& preview);

    Vector3 m_meshCentre;
    std::vector<std::string> m_modelFiles;
    uint16_t m_highlightLevel = kHighlightOff;
    int16_t m_highlightStep = kHighlightStep;
    bool m_option = false;
    std::map<std::string, int32_t> m_namedValues;
    float m_meshParameter;
    std::map<uint32_t, SharedPtr<Mesh>> m_lodMeshes;
};

// The global preview texture: the list stepped through and its current
// texture (empty without names, or while it does not load).
void setPreviewTextureNames(std::vector<std::string> names);
void nextPreviewTexture();
void previousPreviewTexture();
SharedPtr<CTexture> previewTexture();
const std::string& previewTextureName();
