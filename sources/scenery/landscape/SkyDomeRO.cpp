#include "scenery/landscape/SkyDomeRO.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "render/RenderMath.h"
#include "render/camera/CBaseCamera.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"

namespace {

void setCameraTransforms(CBaseCamera& camera)
{
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    if (device == nullptr) {
        return;
    }
    const D3DXMATRIX view = toD3DMatrix(camera.getView());
    const D3DXMATRIX projection = toD3DMatrix(camera.getProjection());
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
}

} // namespace

SkyDomeRO::SkyDomeRO(CSceneManager* sceneManager)
    : CRenderObject(RenderObjectSky, sceneManager)
{
    // Without a scene there is nobody to own the model.
    if (sceneManager == nullptr || (cv_w_bgShowSkydome != nullptr && !cv_w_bgShowSkydome->boolValue())) {
        return;
    }
    m_inner = new CObjFileRenderObject(sceneManager, kModel, "", "", 0, -1.0f);
    m_inner->setEffect("ObjFileRenderObject");
    sceneManager->addRenderable(SkyDomeRO::kLayer, m_inner);
    // The scene never draws the model by itself: only the dome places and draws it.
    m_inner->setDrawFlag(false);
    m_inner->setAuxFlag(false);
    m_inner->setSamplerState(D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_inner->setSamplerState(D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    // Drawn first and far away under its own planes: its depth would hide
    // the distant ground drawn after it.
    m_inner->setRenderState(D3DRS_ZWRITEENABLE, FALSE);
    setRenderState(D3DRS_ZENABLE, TRUE);
    setRenderState(D3DRS_FOGENABLE, FALSE);
    setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    setRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

void SkyDomeRO::Render_cam(CBaseCamera* camera)
{
    if (m_inner == nullptr || camera == nullptr) {
        return;
    }
    const float nearPlane = camera->getNear();
    const float farPlane = camera->getFar();
    camera->setNearFar(kNear, kFar);
    setCameraTransforms(*camera);
    const Vector3& eye = camera->getPosition();
    m_inner->setPosition(Vector3(eye.x, eye.y - kBelowCamera, eye.z));
    m_inner->applyRenderStates();
    m_inner->Render_cam(camera);
    camera->setNearFar(nearPlane, farPlane);
    setCameraTransforms(*camera);
}
