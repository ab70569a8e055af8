/*
 * Reads fog layer records from an XML file into a vector, then builds one SkyFog render object per
 * record in a given scene and switches them on and off. The render objects hold pointers into the
 * records, so the vector may change only while no objects exist. Each record's fog field is how
 * the objects are found again for enabling and removal. The enable state is kept separately, so
 * objects made later start in it.
 */
#include "StrategicLevel/visuals/SLSkyFogLayers.h"

#include "foundation/log/Log.h"
#include "foundation/xml/XmlValues.h"
#include "render/scene/CSceneManager.h"

#include <cmath>

SLSkyFogLayers::SLSkyFogLayers()
{
    load();
}

SLSkyFogLayers::SLSkyFogLayers(const std::string& fileName)
{
    load(fileName);
}

SLSkyFogLayers::~SLSkyFogLayers()
{
    removeRenderObjects();
}

bool SLSkyFogLayers::load(const std::string& fileName)
{
    // The fog objects point into the records.
    removeRenderObjects();
    // Cleared before reading, so a failed read leaves no layers at all.
    layers.clear();
    XmlDescription description;
    const TiXmlElement* root = description.load(fileName, "Layers");
    if (root == nullptr) {
        return false;
    }
    int32_t index = 0;
    // The index counts every "Layer" element from 0, skipped ones included, so the logged number
    // is the element's position in the file.
    for (const TiXmlElement* element = xmlFindChild(root, "Layer"); element != nullptr;
         element = xmlNextSibling(element, "Layer"), ++index) {
        const auto number = [element](const char* name) {
            return static_cast<float>(xmlReadChildFloat(element, name, 0.0));
        };
        SLSkyFogLayer layer;
        layer.x0 = number("Left");
        // A "Top" of 100 becomes a z0 of -100.
        layer.z0 = -number("Top");
        layer.x1 = number("Right");
        layer.z1 = -number("Bottom");
        layer.y = number("Height");
        layer.repeatU = number("TilesVert");
        layer.repeatV = number("TilesHorz");
        layer.textureB = xmlReadChildString(element, "TextureFog", "");
        layer.textureA = xmlReadChildString(element, "TextureMask", "");
        layer.scrollU = number("StepX");
        layer.scrollV = number("StepY");
        layer.additiveAlpha = xmlReadChildBool(element, "AddAlpha", false);
        layer.depthTest = xmlReadChildBool(element, "ZTest", true);
        // Only the numbers are checked. A NaN "Height", for example, drops the whole layer, while
        // its textures and flags are never examined.
        const float values[] = { layer.x0, layer.z0, layer.x1, layer.z1, layer.y, layer.repeatU,
            layer.repeatV, layer.scrollU, layer.scrollV };
        bool finite = true;
        for (float value : values) {
            finite = finite && std::isfinite(value);
        }
        if (!finite) {
            logWarning("sky fog: layer %d of %s holds a number that is not finite; skipped", index,
                fileName.c_str());
            continue;
        }
        layers.push_back(layer);
    }
    return true;
}

void SLSkyFogLayers::createRenderObjects(CSceneManager* scene)
{
    if (scene == nullptr) {
        return;
    }
    // Removing first means a second call replaces the objects rather than doubling them, even when
    // it is given a different scene.
    removeRenderObjects();
    sceneManager = scene;
    for (SLSkyFogLayer& layer : layers) {
        auto* fog = new SkyFog(scene);
        scene->addRenderable(kRenderLayer, fog);
        fog->setup(&layer);
        // The stored enable state is applied, so a setEnabled(false) made before this call still
        // holds.
        fog->setEnabled(enabled != 0);
    }
}

void SLSkyFogLayers::removeRenderObjects()
{
    // Without a scene nothing was created, so the records' fog pointers are left untouched.
    if (sceneManager == nullptr) {
        return;
    }
    for (SLSkyFogLayer& layer : layers) {
        if (layer.fog != nullptr) {
            sceneManager->removeRenderable(layer.fog, true);
        }
        // Clearing each pointer keeps setEnabled and a later removal from reaching deleted
        // objects.
        layer.fog = nullptr;
    }
    sceneManager = nullptr;
}

void SLSkyFogLayers::setEnabled(bool on)
{
    // Kept so that objects created later start in this state.
    enabled = on ? 1 : 0;
    for (SLSkyFogLayer& layer : layers) {
        if (layer.fog != nullptr) {
            layer.fog->setEnabled(on);
        }
    }
}
