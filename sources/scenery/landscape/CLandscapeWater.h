// The material the terrain's water quads are drawn with: the effect "water",
// a gray and a Fresnel texture, the screen copy "TempRT", colours and
// amounts for the shader, and the reflection cube maps of
// "Data\LandTextures\WaterRefl.xml" of which one is selected. The renderer
// binds the selected cube map globally, not through this material.
//
// Initialised once, by the first terrain create or load that finds any of
// its textures; the phase runs back and forth between 0 and 3 every step.
// Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "render/model/Model.h"

#include <array>
#include <string>
#include <vector>

class CTexture;

struct WaterReflection {
    std::string name;
    std::string cubemap; // file name of the cube texture
};

class CLandscapeWater : public Scene::ModelMaterial {
public:
    static constexpr const char* kReflectionsPath = "Data\\LandTextures\\WaterRefl.xml";

    CLandscapeWater();

    // False, changing nothing, once a texture is set; otherwise loads the
    // reflections and textures (false when one of them is missing), selects
    // reflection 0 and sets up the material in layer 11.
    bool init();
    // Appends the entries of the XML; false when it does not read or has no "WaterRefl".
    bool loadReflections(const std::string& path = kReflectionsPath);
    // Loads the cube map of entry n (the last one for n past the end, the
    // first for a negative n); nothing on an empty list.
    void selectReflection(int32_t index);
    // Turns the phase at 0 and 3 and moves it by about 0.8 a second.
    void update(float dt);
    // Setting 18 from "w_wtQuality": 0 gives 2, 1 gives 1, 2 gives 0, others -1.
    void applyQuality();
    void initMaterial();

    SharedPtr<CTexture> grayTexture;
    SharedPtr<CTexture> fresnelTexture;
    SharedPtr<CTexture> reflectionCubemap;
    std::vector<WaterReflection> reflections;
    int32_t selectedReflection = 0;
    float phase = 0.0f;
    float phaseSpeed = -0.3f;
    float fresnelBias = 0.1f;
    float hdrMultiplier = 0.5f;
    std::array<float, 4> deepColor { 0.2f, 0.2f, 0.2f, 1.0f };
    std::array<float, 4> shallowColor { 0.4f, 0.4f, 0.4f, 1.0f };
    std::array<float, 4> reflectionColor { 1.0f, 1.0f, 1.0f, 1.0f };
    float waterAmount = 1.0f;
    float reflectionAmount = 1.0f;
};
