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

    // A new effect of the type from the definition of that bare name (no
    // folder, no extension); the third argument is not used. Null when it
    // cannot be made. The manager keeps the effect and deletes it when it
    // has finished or is cleared.
    virtual AdvParticleSystem* createParticleSystem(
        const std::string& type, const std::string& name, const std::string& unused)
        = 0;
    // Deletes every particle effect of the manager.
    virtual void clear() = 0;
    // Deletes the cached definitions too, then clear().
    virtual void clearAll() = 0;
    // One simulation step of every effect (dt in seconds); the live
    // particles after it.
    virtual int update(float dt) = 0;

    // The pass mask: sub-systems are drawn when their render mask shares a
    // bit with it. Entering mode 1 from another mode swaps the two effects.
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
