// The sky of a tactical map: the model "Data\Misc\SkyDome\SkyDome.obj" drawn
// centred under the camera with near and far planes of its own (1 and
// 10000), so the scene's far plane never clips it. The landscape makes it
// and hands it to the scene, which owns and draws it; with
// "w_bgShowSkydome" off it has no model and draws nothing.
#pragma once

#include "render/objects/CRenderObject.h"

class CObjFileRenderObject;

class SkyDomeRO : public CRenderObject {
public:
    static constexpr const char* kModel = "Data\\Misc\\SkyDome\\SkyDome.obj";
    static constexpr float kNear = 1.0f;
    static constexpr float kFar = 10000.0f;
    static constexpr float kBelowCamera = 500.0f;
    // The scene layer of the dome and its model: drawn first, far behind
    // everything the scene draws over it.
    static constexpr int32_t kLayer = 0;

    explicit SkyDomeRO(CSceneManager* sceneManager);

    // Draws the dome for the camera; the camera's planes and the device's
    // view and projection are as before afterwards.
    void Render_cam(CBaseCamera* camera) override;
    HRESULT onResetDevice(IDirect3DDevice9*) override { return D3D_OK; }
    HRESULT onLostDevice() override { return D3D_OK; }

    // The model object, registered with the scene; null when the sky is off.
    CObjFileRenderObject* getInner() const { return m_inner; }

private:
    CObjFileRenderObject* m_inner = nullptr;
};
