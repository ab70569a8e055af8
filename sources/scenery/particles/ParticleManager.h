// The particle effects of a scene: it takes its place in the scene (draw
// mode, its two effects, device loss), and makes and owns the scene's
// particle effects, each placed by a node of the scene's movable tree.
#pragma once

#include "render/scene/SceneParticles.h"

#include <memory>
#include <vector>

namespace Scene {

class ParticleManager : public SceneParticles {
public:
    explicit ParticleManager(CSceneManager* sceneManager);
    ~ParticleManager() override;

    // A new effect from the definition file in the folder, switched off;
    // null, with a warning naming the file, when the file is not in the
    // game's files or the scene has no movable tree.
    AdvParticleSystem* createParticleSystem(
        const std::string& type, const std::string& folder, const std::string& fileName) override;
    // Deletes every effect and its node.
    void clear() override;

    size_t getSystemCount() const { return m_systems.size(); }
    // In the order they were made; null past the end.
    AdvParticleSystem* getSystem(size_t index) const
    {
        return index < m_systems.size() ? m_systems[index].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<AdvParticleSystem>> m_systems;
};

} // namespace Scene
