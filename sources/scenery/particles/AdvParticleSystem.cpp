#include "scenery/particles/AdvParticleSystem.h"

#include <utility>

AdvParticleSystem::AdvParticleSystem(std::string definitionFile, MovableNode* node)
    : m_definitionFile(std::move(definitionFile))
    , m_node(node)
{
}
