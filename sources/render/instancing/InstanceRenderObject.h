// The shared instanced render object of one model: every placed copy of the
// model is drawn through it. So far it holds its model name and takes its
// place in layer 6 of the scene; the instanced drawing itself comes with the
// instance buffers.
#pragma once

#include "render/objects/Renderable.h"

#include <string>

class InstanceRenderObject : public Scene::Renderable {
public:
    InstanceRenderObject(const std::string& modelName, CSceneManager* sceneManager, int32_t extra);

    const std::string& getModelName() const { return m_modelName; }
    int32_t getExtra() const { return m_extra; }

private:
    std::string m_modelName;
    int32_t m_extra;
};
