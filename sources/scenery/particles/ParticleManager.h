// The particle effects of a scene. So far it takes its place in the scene
// (draw mode, its two effects, device loss) and makes no particle systems:
// the emitters, affectors and their scripts come with the world scenery.
#pragma once

#include "render/scene/SceneParticles.h"

namespace Scene {

class ParticleManager : public SceneParticles {
public:
    explicit ParticleManager(CSceneManager* sceneManager);

    // Null, with a warning naming the file.
    AdvParticleSystem* createParticleSystem(
        const std::string& type, const std::string& folder, const std::string& fileName) override;
};

} // namespace Scene
