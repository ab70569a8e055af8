#include "scenery/particles/ParticleManager.h"

#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "scenery/particles/AdvParticleSystem.h"

namespace Scene {

namespace {

std::unique_ptr<SceneParticles> makeParticleManager(CSceneManager* sceneManager)
{
    return std::make_unique<ParticleManager>(sceneManager);
}

// Every scene made after start-up gets one.
[[maybe_unused]] const bool g_installed = (setParticleManagerMaker(makeParticleManager), true);

} // namespace

ParticleManager::ParticleManager(CSceneManager* sceneManager)
    : SceneParticles(sceneManager)
{
}

ParticleManager::~ParticleManager()
{
    clear();
}

AdvParticleSystem* ParticleManager::createParticleSystem(
    const std::string& type, const std::string& folder, const std::string& fileName)
{
    const std::string path = folder + fileName;
    MovableTree* tree = m_sceneManager != nullptr ? m_sceneManager->getMovableTree() : nullptr;
    if (tree == nullptr || !VFS::openGameFile(path)) {
        logWarning("ParticleManager: no particle system of type %s from %s", type.c_str(), path.c_str());
        return nullptr;
    }
    m_systems.push_back(std::make_unique<AdvParticleSystem>(path, tree->createNode(nullptr)));
    return m_systems.back().get();
}

void ParticleManager::clear()
{
    MovableTree* tree = m_sceneManager != nullptr ? m_sceneManager->getMovableTree() : nullptr;
    for (const std::unique_ptr<AdvParticleSystem>& system : m_systems) {
        if (tree != nullptr) {
            tree->deleteNode(system->getNode());
        }
    }
    m_systems.clear();
}

} // namespace Scene
