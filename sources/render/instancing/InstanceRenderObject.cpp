#include "render/instancing/InstanceRenderObject.h"

InstanceRenderObject::InstanceRenderObject(
    const std::string& modelName, CSceneManager* sceneManager, int32_t extra)
    : Scene::Renderable(sceneManager)
    , m_modelName(modelName)
    , m_extra(extra)
{
}
