// A particle effect of a scene: made by its scene's particle manager from a
// definition file, placed by its scene-graph node, switched on and off.
// So far an effect has no emitters of its own: it is the record the
// developer keys place and switch; the emitters, affectors and their
// scripts come with the world scenery.
#pragma once

#include <string>

class MovableNode;

class AdvParticleSystem {
public:
    AdvParticleSystem(std::string definitionFile, MovableNode* node);

    // Starts (true) or stops the effect's emitters.
    void setActive(bool on) { m_active = on; }
    bool isActive() const { return m_active; }
    // The node that places the effect; owned by the scene's movable tree.
    MovableNode* getNode() const { return m_node; }
    const std::string& getDefinitionFile() const { return m_definitionFile; }

private:
    std::string m_definitionFile;
    MovableNode* m_node;
    bool m_active = false;
};
