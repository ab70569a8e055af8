/*
 * Sets up the water material and keeps its reflection list and phase. init runs only while no
 * texture is held: it appends the XML reflection entries, fetches the gray and Fresnel textures
 * from the texture container, selects entry 0, then fills the shader parameters and moves the
 * material to layer 11 with the quality option. selectReflection releases the held cube map in the
 * container by name before fetching the next. update only moves the phase member; initMaterial
 * copies the phase into the Fresnel coefficients at the time it runs.
 */
#include "scenery/landscape/CLandscapeWater.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/xml/XmlValues.h"
#include "render/effects/EffectCollection.h"
#include "render/effects/EffectParams.h"
#include "render/texture/CTexture.h"

#include <algorithm>

namespace {

constexpr int32_t kWaterLayer = 11;
constexpr int32_t kQualitySetting = 18;
// 0.79999995 exactly as the phase has always turned.
constexpr float kPhaseSpeed = 0.79999995f;
constexpr float kPhaseTop = 3.0f;

SharedPtr<CTexture> waterTexture(const std::string& name)
{
    CTextureContainer* textures = CTextureContainer::getInstance();
    return textures != nullptr ? textures->GetTexture(name, D3DFMT_UNKNOWN) : SharedPtr<CTexture>();
}

} // namespace

CLandscapeWater::CLandscapeWater()
{
    // Queue 7 holds only until init, which moves the material to the water layer 11.
    drawQueue = 7;
}

bool CLandscapeWater::init()
{
    // loadReflections only appends, so a second full run would list every reflection twice; any
    // held texture stops that here.
    if (grayTexture || fresnelTexture || reflectionCubemap) {
        return false;
    }
    // A failed reflection list only makes the result false; the textures are still fetched and the
    // material still set up.
    bool result = loadReflections();
    grayTexture = waterTexture("w_gray.dds");
    fresnelTexture = waterTexture("fresnel_water_linear_wat.bmp");
    if (!grayTexture || !fresnelTexture) {
        logWarning(
            "landscape water: \"w_gray.dds\" or \"fresnel_water_linear_wat.bmp\" is missing; the water "
            "is drawn without it");
        result = false;
    }
    // With an empty reflection list this does nothing and reflectionCubemap stays null.
    selectReflection(0);
    initMaterial();
    drawQueue = kWaterLayer;
    applyQuality();
    return result;
}

bool CLandscapeWater::loadReflections(const std::string& path)
{
    XmlDescription document;
    const TiXmlElement* list = document.load(path, "WaterRefl");
    if (list == nullptr) {
        return false;
    }
    for (const TiXmlElement* entry = xmlFindChild(list, "Refl"); entry != nullptr;
         entry = xmlNextSibling(entry, "Refl")) {
        reflections.push_back(WaterReflection { xmlGetAttribute(xmlFindChild(entry, "Name"), "value", ""),
            xmlGetAttribute(xmlFindChild(entry, "Cubemap"), "value", "") });
    }
    return true;
}

void CLandscapeWater::selectReflection(int32_t index)
{
    if (reflections.empty()) {
        return;
    }
    // The old cube map is released even when the same index is selected again; it is then fetched
    // anew.
    if (reflectionCubemap) {
        if (CTextureContainer* textures = CTextureContainer::getInstance()) {
            textures->ReleaseTexture(reflectionCubemap->getName());
        }
    }
    // Map descriptions and the editor hand the index over unchecked.
    index = std::max(index, 0);
    // With three entries, -2 becomes 0 and 7 becomes 2.
    if (index >= static_cast<int32_t>(reflections.size())) {
        index = static_cast<int32_t>(reflections.size()) - 1;
    }
    reflectionCubemap = waterTexture(reflections[static_cast<size_t>(index)].cubemap);
    selectedReflection = index;
}

void CLandscapeWater::update(float dt)
{
    // The direction flips only once the phase has passed 3 or reached 0, so it overshoots by up to
    // one step: 2.9 with dt 0.5 goes to 3.3 before turning. The starting speed of -0.3 never
    // applies, since phase 0 makes the first call switch to +0.8.
    if (phase > kPhaseTop) {
        phaseSpeed = -kPhaseSpeed;
    }
    if (phase <= 0.0f) {
        phaseSpeed = kPhaseSpeed;
    }
    phase += phaseSpeed * dt;
}

void CLandscapeWater::applyQuality()
{
    // A missing cvar counts as quality 0, which sets option 2.
    const int32_t quality = cv_w_wtQuality != nullptr ? cv_w_wtQuality->intValue() : 0;
    const int32_t values[3] = { 2, 1, 0 };
    setOption(kQualitySetting, quality >= 0 && quality <= 2 ? values[quality] : -1);
}

void CLandscapeWater::initMaterial()
{
    EffectMaterial::init("Water material", findOrLoadEffectCollection("water"));
    // Parameters the effect does not have give a null value and are skipped.
    auto texture = [this](int32_t id, CTexture* t) {
        if (EffectParamValue* v = value(id)) {
            v->setTexture(t);
        }
    };
    auto floats = [this](int32_t id, const std::array<float, 4>& f) {
        if (EffectParamValue* v = value(id)) {
            v->setFloats(f.data(), 4);
        }
    };
    texture(ParamAlbedo, grayTexture.get());
    texture(ParamGradient, fresnelTexture.get());
    CTextureContainer* textures = CTextureContainer::getInstance();
    // The screen copy is looked up as a generic resource; the reflection slot gets null when it is
    // absent or not a CTexture.
    SharedPtr<Resource> screen = textures != nullptr ? textures->findByName("TempRT") : SharedPtr<Resource>();
    texture(ParamReflection, dynamic_cast<CTexture*>(screen.get()));
    floats(ParamDeepColor, deepColor);
    floats(ParamShallowColor, shallowColor);
    floats(ParamReflectionColor, reflectionColor);
    floats(ParamFresnelCoefs, { fresnelBias, phase, hdrMultiplier, 0.0f });
    floats(ParamWaterAmounts, { waterAmount, reflectionAmount, 0.0f, 0.0f });
}
