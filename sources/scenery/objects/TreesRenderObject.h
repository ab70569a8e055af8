// TreesRenderObject: the one drawable of every tree, bush and tuft of grass
// of a map. Each frame it asks the scene's octree which trees the camera
// sees and queues each with its render matrix and its type's level-1 mesh
// into its own instanced renderer, the same trees but grass into the shadow
// queue while shadows are on, and draws the batch, with alpha to coverage
// when the device offers "ATOC" and "w_treesAA" asks for it.
#pragma once

#include "render/objects/CRenderObject.h"
#include "render/octree/Visible.h"

#include <memory>

class InstanceRenderObject;

class TreesRenderObject : public CRenderObject {
public:
    // The four-character code of the alpha-to-coverage switch.
    static constexpr uint32_t kAlphaToCoverage = static_cast<uint32_t>('A') | static_cast<uint32_t>('T') << 8
        | static_cast<uint32_t>('O') << 16 | static_cast<uint32_t>('C') << 24;

    explicit TreesRenderObject(CSceneManager* sceneManager);
    ~TreesRenderObject() override;

    // The instance renderer's batch, alpha to coverage around it when on.
    void Render(Effect* effect) override;
    // True (nothing to draw) when no tree exists, the trees are switched
    // off or none is in view; else the trees are queued and false.
    bool addToInstancing() override;
    void beginFrame(const CBaseCamera* camera) override;
    void Render_cam(CBaseCamera*) override { }
    HRESULT onResetDevice(IDirect3DDevice9*) override { return 0; }
    HRESULT onLostDevice() override { return 0; }

    InstanceRenderObject* getInstanceRenderer() const { return m_instances.get(); }
    // What the last queueing found in view.
    static const Scene::VisibleQueryResult& visibleTrees();

private:
    std::unique_ptr<InstanceRenderObject> m_instances;
};
