// SLCityFish: the figure of a city or a fortification on the strategic map,
// a static model (render layer 6, effect "SLObjectsRender") placed where
// the city description puts it. The cities read the description (model
// file, "Translate" scaled by "ai_slMapCityScale" with z negated, "Scale",
// "Rotate") and make the figure; createModel builds its render object in a
// scene. Selection lights it: the render group becomes the effect it is
// drawn with. Main thread only.
#pragma once

#include "StrategicLevel/visuals/SLFishManager.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <string>

class CObjFileRenderObject;
class CSceneManager;

class SLCityFish : public SLFish {
public:
    static constexpr const char* kRenderGroup = "SLObjectsRender";
    static constexpr const char* kHiliteGroup = "SLCityHilite";
    static constexpr float kMeshScale = 80.0f;
    static constexpr int32_t kRenderLayer = 6;

    SLCityFish(int32_t slot, std::string modelFile, const Vector3& position, const Vector3& scale,
        const Vector3& rotation, float pickRadius);
    // Removes and deletes the model.
    ~SLCityFish() override;

    // The model in the scene's layer 6, placed, scaled and turned; true
    // when it exists already, false without a model file or scene.
    bool createModel(CSceneManager* scene);
    // The extent of the model's mesh bounds; zero without model or mesh.
    Vector3 getSize() const;

    void show() override;
    void hide() override;

    int32_t getSlot() const { return m_slot; }
    const std::string& getModelFile() const { return m_modelFile; }
    const Vector3& getPosition() const { return pos; }
    const Vector3& getScale() const { return m_scale; }
    const Vector3& getRotation() const { return m_rotation; }
    float getPickRadius() const { return radius; }
    CObjFileRenderObject* getModel() const { return model; }

    const std::string& getRenderGroup() const { return m_renderGroup; }
    void setRenderGroup(const char* group);
    bool isShown() const { return visible; }
    void show(bool on) { on ? show() : hide(); }

private:
    int32_t m_slot;
    std::string m_modelFile;
    Vector3 m_scale;
    Vector3 m_rotation;
    std::string m_renderGroup = kRenderGroup;
    CObjFileRenderObject* model = nullptr;
};
