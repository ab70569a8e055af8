// The GUI toolkit's hot paths:
//  - GuiManager::findElement over 5,000 registered elements (a hash look-up)
//    against the same look-ups in an ordered map, measured in the same run;
//  - a mouse move dispatched over a tree of panels 20 deep (the dispatcher
//    finds the element under the cursor and sends enter, exit and move);
//  - 2,000 GUI quads of one frame drawn on the null back end, in runs of
//    one material, against drawing every quad by itself as its own strip:
//    CPU time per frame, and the draw calls of a frame as "dips".
#include "gui_elements/containers/PanelGuiElement.h"
#include "gui_elements/events/EventDispatcher.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/manager/GuiToolkit.h"
#include "gui_elements/materials/Material.h"
#include "gui_elements/materials/MaterialManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/render/GuiRenderer.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include "support/RenderTestSupport.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace gui_elements;

namespace {

constexpr int kElements = 5000;
constexpr int kDepth = 20;
constexpr int kQuads = 2000;
constexpr int kQuadMaterials = 8;

struct Toolkit {
    Toolkit()
    {
        startUp();
        OverlayManager::getInstance()->setViewportSize(1024, 768);
    }
    ~Toolkit() { shutDown(); }
};

std::vector<std::string> elementNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < kElements; ++i) {
        names.push_back("Screen" + std::to_string(i % 50) + "/Panel" + std::to_string(i));
    }
    return names;
}

void BM_FindElement(benchmark::State& state)
{
    Toolkit toolkit;
    GuiManager* manager = GuiManager::getInstance();
    const std::vector<std::string> names = elementNames();
    for (const std::string& name : names) {
        manager->createAndRegisterElement(name, "Panel", ElementMap::Instances);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->findElement(names[i]));
        i = (i + 7919) % names.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FindElement);

void BM_FindInOrderedMap(benchmark::State& state)
{
    const std::vector<std::string> names = elementNames();
    std::map<std::string, void*> map;
    for (const std::string& name : names) {
        map[name] = nullptr;
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(names[i]));
        i = (i + 7919) % names.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FindInOrderedMap);

void BM_MouseMoveOverDeepTree(benchmark::State& state)
{
    Toolkit toolkit;
    GuiManager* manager = GuiManager::getInstance();
    Overlay* overlay = OverlayManager::getInstance()->create("Deep");
    overlay->updateZOrderIndex();
    overlay->show();
    // Each panel a little smaller than its parent, with a sibling beside it.
    GuiContainer* parent = nullptr;
    for (int level = 0; level < kDepth; ++level) {
        auto* panel = static_cast<PanelGuiElement*>(manager->createAndRegisterElement(
            "Level" + std::to_string(level), "Panel", ElementMap::Instances));
        auto* sibling = static_cast<PanelGuiElement*>(manager->createAndRegisterElement(
            "Beside" + std::to_string(level), "Panel", ElementMap::Instances));
        panel->setPosition(0.01f, 0.01f);
        panel->setDimensions(
            1.0f - 0.02f * static_cast<float>(level + 1), 1.0f - 0.02f * static_cast<float>(level + 1));
        sibling->setPosition(0.9f, 0.9f);
        sibling->setDimensions(0.01f, 0.01f);
        if (parent == nullptr) {
            overlay->add2D(panel);
            overlay->add2D(sibling);
        } else {
            parent->addChild(sibling);
            parent->addChild(panel);
        }
        parent = panel;
    }
    OverlayManager::getInstance()->_queueOverlaysForRendering(1024, 768);
    // Alternately over the deepest panel and over its parent only.
    const float xs[2] = { 0.5f, 0.195f };
    int n = 0;
    for (auto _ : state) {
        MouseEvent move;
        move.id = ME_MOVED;
        move.x = xs[n & 1];
        move.y = 0.5f;
        move.clickCount = -1;
        move.button = -1;
        OverlayManager::getInstance()->processEvent(&move);
        benchmark::DoNotOptimize(move.consumed);
        ++n;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MouseMoveOverDeepTree);

// 2,000 panel quads in runs of 250 per material, as a screen of icons has them.
struct QuadFrame {
    QuadFrame()
    {
        renderDevice = null.device;
        renderWindow = null.window;
        for (int m = 0; m < kQuadMaterials; ++m) {
            const std::string texture = "icon" + std::to_string(m) + ".tga";
            textures.CreateTexture(texture, 8, 8, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED)->load(nullptr, 0);
            MaterialManager::getInstance()
                ->create("Icon" + std::to_string(m))
                ->getFirstPass()
                ->createTextureUnit()
                ->setTextureName(texture);
        }
        ops.resize(kQuads);
        for (int i = 0; i < kQuads; ++i) {
            GuiRenderOp& op = ops[static_cast<size_t>(i)];
            op.materialName = "Icon" + std::to_string(i * kQuadMaterials / kQuads);
            op.zOrder = static_cast<uint32_t>(i);
            op.vertices.resize(4);
        }
    }
    ~QuadFrame()
    {
        renderDevice = nullptr;
        renderWindow = nullptr;
    }
    GuiRenderQueue queue()
    {
        GuiRenderQueue q;
        for (GuiRenderOp& op : ops) {
            q.push_back(&op);
        }
        return q;
    }

    Toolkit toolkit;
    testing_support::NullRenderDevice null { 1024, 768, D3DFMT_UNKNOWN };
    CTextureContainer textures;
    std::vector<GuiRenderOp> ops;
};

void BM_DrawGuiQuads(benchmark::State& state)
{
    QuadFrame frame;
    GuiRenderer renderer;
    GuiRenderQueue queue = frame.queue();
    uint32_t dips = 0;
    for (auto _ : state) {
        dips = renderer.drawRenderQueue(frame.null.device, queue, {}).drawCalls;
        d3d9::control(frame.null.device)->clearDraws();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQuads);
    state.counters["dips"] = dips;
}
BENCHMARK(BM_DrawGuiQuads)->Unit(benchmark::kMicrosecond);

// The same frame with one strip per quad, its texture set every time.
void BM_DrawGuiQuadsOneByOne(benchmark::State& state)
{
    QuadFrame frame;
    IDirect3DDevice9* device = frame.null.device;
    GuiRenderQueue queue = frame.queue();
    uint32_t dips = 0;
    for (auto _ : state) {
        dips = 0;
        for (const GuiRenderOp* op : queue) {
            Material* material = MaterialManager::getInstance()->getMaterial(op->materialName);
            SharedPtr<CTexture> texture
                = frame.textures.GetTexture(material->getFirstTextureUnit()->getFrameName(0), D3DFMT_UNKNOWN);
            device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
            device->SetTexture(0, texture->getTexture());
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, op->vertices.data(), sizeof(GuiVertex));
            ++dips;
        }
        d3d9::control(device)->clearDraws();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQuads);
    state.counters["dips"] = dips;
}
BENCHMARK(BM_DrawGuiQuadsOneByOne)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
