/*
 * Keeps one particle-manager maker in a file-local pointer, and swaps a scene's effect with its
 * alternative only on entering draw mode 1.
 */
#include "render/scene/SceneParticles.h"

#include <utility>

namespace Scene {

namespace {

ParticleManagerMaker g_maker = nullptr;

} // namespace

void SceneParticles::setDrawMode(int32_t mode)
{
    if (mode == 1 && m_drawMode != 1) {
        std::swap(m_effect, m_alternativeEffect);
    }
    m_drawMode = mode;
}

void setParticleManagerMaker(ParticleManagerMaker maker)
{
    g_maker = maker;
}

ParticleManagerMaker particleManagerMaker()
{
    return g_maker;
}

} // namespace Scene
