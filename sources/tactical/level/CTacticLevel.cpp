/*
 * Runs the battle level: the constructor builds the scene manager, then the terrain on it, then
 * the map on both. update() steps particles, terrain and trees. fillDebugFacts and the device
 * calls read from or pass to that scene. The two static map-description methods move water and
 * terrain values between the terrain singleton and an XML element, with missing values falling
 * back to the current ones.
 */
#include "tactical/level/CTacticLevel.h"

#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "foundation/log/Log.h"
#include "foundation/xml/XmlValues.h"
#include "render/device/CD3DDevice.h"
#include "render/scene/MovableNode.h"
#include "render/scene/SceneParticles.h"
#include "scenery/CTacticSceneManager.h"
#include "scenery/landscape/CLandscape.h"
#include "scenery/landscape/CLandscapeWater.h"
#include "scenery/trees/CTreeContainer.h"
#include "tactical/battlefield/CTacticMap.h"

namespace {

// Component order r, g, b, a matches rgbaOf, so a colour written by writeMapDescription and read
// back by readMapDescription returns unchanged.
Color colorOf(const std::array<float, 4>& rgba)
{
    return Color(rgba[0], rgba[1], rgba[2], rgba[3]);
}

std::array<float, 4> rgbaOf(const Color& color)
{
    return { color.r, color.g, color.b, color.a };
}

} // namespace

// m_scene is declared before m_landscape, so the scene exists when the terrain takes its pointer.
// The map is made in the body, once both exist.
CTacticLevel::CTacticLevel(const std::string& levelMapName)
    : m_scene(std::make_unique<CTacticSceneManager>(renderDevice))
    , m_landscape(std::make_unique<CLandscape>(m_scene.get()))
{
    mapName = levelMapName;
    // Without an application instance the map gets Attr::nullAttribute() in place of the game
    // parameters.
    const CTorvane* app = CTorvane::getInstance();
    m_map = std::make_unique<CTacticMap>(
        m_scene.get(), m_landscape.get(), app != nullptr ? app->gameParams : Attr::nullAttribute());
}

CTacticLevel::~CTacticLevel()
{
    // The trees and the terrain's patches leave the scene before it goes.
    m_map.reset();
    m_landscape.reset();
}

// The flags are ignored; every call logs and returns false.
bool CTacticLevel::loadLevel(uint32_t)
{
    logWarning(
        "tactical level: the map \"%s\" cannot be loaded yet; the battle field stays empty", mapName.c_str());
    return false;
}

void CTacticLevel::update(float timeStep)
{
    // With no particle manager, m_particleCount keeps its last value, 0 before any step.
    if (Scene::SceneParticles* particles = m_scene->getParticleManager()) {
        m_particleCount = particles->update(timeStep);
    }
    m_landscape->Update(timeStep);
    if (CTreeContainer* trees = m_map->getTreeContainer()) {
        trees->update(timeStep);
    }
}

void CTacticLevel::fillDebugFacts(TacticalDebugFacts& facts) const
{
    facts.particles = m_particleCount;
    // Without a movable tree, facts.sceneNodes keeps whatever the caller put there.
    if (const MovableTree* tree = m_scene->getMovableTree()) {
        facts.sceneNodes = static_cast<int32_t>(tree->nodeCount());
    }
}

void CTacticLevel::onLostDevice()
{
    m_scene->onLostDevice();
}

void CTacticLevel::onResetDevice(IDirect3DDevice9* device)
{
    m_scene->onResetDevice(device);
}

CSceneManager* CTacticLevel::getSceneManager() const
{
    return m_scene.get();
}

void CTacticLevel::writeMapDescription(TiXmlElement* description)
{
    // Works on the CLandscape singleton, not this level's m_landscape, which is why it can be
    // static.
    CLandscape* land = CLandscape::getInstance();
    if (land == nullptr || description == nullptr) {
        return;
    }
    // The water is dereferenced unchecked, so any terrain passed here must have one.
    const CLandscapeWater& water = *land->water;
    // "Water" is reused if present, so writing twice updates one element rather than adding a
    // second.
    TiXmlElement* element = xmlFindOrAddChild(description, "Water");
    xmlWriteFloat(element, "FresnelBias", water.fresnelBias, true);
    xmlWriteFloat(element, "HdrMultiplier", water.hdrMultiplier, true);
    xmlWriteFloat(element, "WaterAmount", water.waterAmount, true);
    xmlWriteFloat(element, "ReflectionAmount", water.reflectionAmount, true);
    xmlWriteColor(element, "DeepColor", colorOf(water.deepColor));
    xmlWriteColor(element, "ShallowColor", colorOf(water.shallowColor));
    xmlWriteInt(element, "Transparency", land->underwaterAlphaCap, true);
    xmlWriteInt(element, "DeepTransparency", land->waterFloorHeight, true);
    xmlWriteInt(element, "CubemapId", water.selectedReflection, true);
    // The landscape diffuse goes directly under description, beside "Water" rather than inside it.
    xmlWriteColor(description, "MaterialDiffuse_Landscape", colorOf(land->diffuse));
}

void CTacticLevel::readMapDescription(const TiXmlElement* description)
{
    CLandscape* land = CLandscape::getInstance();
    if (land == nullptr || description == nullptr) {
        return;
    }
    CLandscapeWater& water = *land->water;
    if (const TiXmlElement* element = xmlFindChild(description, "Water")) {
        // Each read passes the current value as its default. For example, a "Water" element
        // without "HdrMultiplier" leaves water.hdrMultiplier as it was.
        auto real = [element](const char* name, float value) {
            return static_cast<float>(xmlReadChildFloat(element, name, value));
        };
        water.fresnelBias = real("FresnelBias", water.fresnelBias);
        water.hdrMultiplier = real("HdrMultiplier", water.hdrMultiplier);
        water.waterAmount = real("WaterAmount", water.waterAmount);
        water.reflectionAmount = real("ReflectionAmount", water.reflectionAmount);
        water.deepColor = rgbaOf(xmlReadChildColor(element, "DeepColor", colorOf(water.deepColor)));
        water.shallowColor = rgbaOf(xmlReadChildColor(element, "ShallowColor", colorOf(water.shallowColor)));
        land->underwaterAlphaCap
            = xmlReadInt(xmlFindChild(element, "Transparency"), land->underwaterAlphaCap);
        land->waterFloorHeight
            = xmlReadInt(xmlFindChild(element, "DeepTransparency"), land->waterFloorHeight);
        // The reflection goes through selectReflection rather than a plain assignment. The
        // material is rebuilt and the quality applied only after every water value is in place.
        water.selectReflection(xmlReadInt(xmlFindChild(element, "CubemapId"), water.selectedReflection));
        water.initMaterial();
        water.applyQuality();
    }
    // Read even when "Water" is absent, and the patches are rebuilt in either case once both
    // terrain and description exist.
    land->diffuse
        = rgbaOf(xmlReadChildColor(description, "MaterialDiffuse_Landscape", colorOf(land->diffuse)));
    land->rebuildPatches();
}
