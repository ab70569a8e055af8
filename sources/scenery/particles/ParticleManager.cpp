#include "scenery/particles/ParticleManager.h"

#include "foundation/log/Log.h"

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

AdvParticleSystem* ParticleManager::createParticleSystem(
    const std::string& type, const std::string& folder, const std::string& fileName)
{
    logWarning("ParticleManager: no particle system of type %s from %s%s yet", type.c_str(), folder.c_str(),
        fileName.c_str());
    return nullptr;
}

} // namespace Scene
