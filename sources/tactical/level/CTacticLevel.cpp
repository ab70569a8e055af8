#include "tactical/level/CTacticLevel.h"

#include "app/AppHooks.h"
#include "foundation/log/Log.h"
#include "render/device/CD3DDevice.h"
#include "render/scene/MovableNode.h"
#include "render/scene/SceneParticles.h"
#include "scenery/CTacticSceneManager.h"

CTacticLevel::CTacticLevel(const std::string& levelMapName)
    : m_scene(std::make_unique<CTacticSceneManager>(renderDevice))
{
    mapName = levelMapName;
}

CTacticLevel::~CTacticLevel() = default;

bool CTacticLevel::loadLevel(uint32_t)
{
    logWarning(
        "tactical level: the map \"%s\" cannot be loaded yet; the battle field stays empty", mapName.c_str());
    return false;
}

void CTacticLevel::update(float timeStep)
{
    if (Scene::SceneParticles* particles = m_scene->getParticleManager()) {
        m_particleCount = particles->update(timeStep);
    }
}

void CTacticLevel::fillDebugFacts(TacticalDebugFacts& facts) const
{
    facts.particles = m_particleCount;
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
