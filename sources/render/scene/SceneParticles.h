// What a scene asks of its particle manager. The particle manager belongs to
// the world scenery, a floor above: it derives from this interface and
// installs its maker with setParticleManagerMaker at start-up. Without a
// maker the scene has no particle manager and makes no particle systems.
#pragma once

#include "render/objects/Renderable.h"

#include <memory>
#include <string>

class AdvParticleSystem;

namespace Scene {

class SceneParticles : public Renderable {
public:
    explicit SceneParticles(CSceneManager* sceneManager)
        : Renderable(sceneManager)
    {
    }

    // A new system of the type from the definition file in the folder; null
    // when it cannot be made.
    virtual AdvParticleSystem* createParticleSystem(
        const std::string& type, const std::string& folder, const std::string& fileName)
        = 0;
    // Deletes every particle effect of the manager.
    virtual void clear() = 0;

    // Mode 1 draws with the alternative effect: entering it (from another
    // mode) swaps the two effects.
    void setDrawMode(int32_t mode);
    int32_t getDrawMode() const { return m_drawMode; }
    Effect* getAlternativeEffect() const { return m_alternativeEffect; }

protected:
    int32_t m_drawMode = 0;
    Effect* m_alternativeEffect = nullptr;
};

using ParticleManagerMaker = std::unique_ptr<SceneParticles> (*)(CSceneManager* sceneManager);
// Installed once by the world scenery; null removes it.
void setParticleManagerMaker(ParticleManagerMaker maker);
ParticleManagerMaker particleManagerMaker();

} // namespace Scene
