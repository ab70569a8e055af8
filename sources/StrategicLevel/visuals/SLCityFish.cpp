/*
 * Holds a city figure's description and builds its render object lazily. The constructor stores
 * the model file, placement and pick radius, and createModel makes the model once in a scene.
 * show, hide and setRenderGroup update the stored flag or effect and pass it on only once a model
 * exists, so settings made before createModel take effect when it runs.
 */
#include "StrategicLevel/visuals/SLCityFish.h"

#include "render/mesh/Mesh.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"

SLCityFish::SLCityFish(int32_t slot, std::string modelFile, const Vector3& position, const Vector3& scale,
    const Vector3& rotation, float pickRadius)
    : m_slot(slot)
    , m_modelFile(std::move(modelFile))
    , m_scale(scale)
    , m_rotation(rotation)
{
    pos = position;
    radius = pickRadius;
}

SLCityFish::~SLCityFish()
{
    if (model != nullptr && model->getSceneManager() != nullptr) {
        model->getSceneManager()->removeRenderable(model, true);
    }
}

bool SLCityFish::createModel(CSceneManager* scene)
{
    // A second call keeps the first model and reports success.
    if (model != nullptr) {
        return true;
    }
    if (m_modelFile.empty() || scene == nullptr) {
        return false;
    }
    model = new CObjFileRenderObject(scene, m_modelFile, "", "", 1, kMeshScale);
    scene->addRenderable(kRenderLayer, model);
    model->setEffect(m_renderGroup);
    model->setAuxFlag(true);
    model->setPosition(pos);
    model->setScale(m_scale);
    model->setEulerAngles(m_rotation);
    model->setOption(true);
    model->setEnabled(visible);
    return true;
}

Vector3 SLCityFish::getSize() const
{
    if (model == nullptr) {
        return Vector3();
    }
    const SharedPtr<Mesh> mesh = model->getCurrentMesh();
    // The extent is the box maximum minus its minimum, e.g. a box from (-1, 0, -2) to (1, 3, 2)
    // gives (2, 3, 4).
    return mesh ? mesh->getBoxMaximum() - mesh->getBoxMinimum() : Vector3();
}

void SLCityFish::show()
{
    visible = true;
    if (model != nullptr) {
        model->setEnabled(true);
    }
}

void SLCityFish::hide()
{
    visible = false;
    if (model != nullptr) {
        model->setEnabled(false);
    }
}

void SLCityFish::setRenderGroup(const char* group)
{
    m_renderGroup = group;
    if (model != nullptr) {
        model->setEffect(m_renderGroup);
    }
}
