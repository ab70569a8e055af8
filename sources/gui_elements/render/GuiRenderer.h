// GuiRenderer: draws the render operations queued for one repaint.
//
// The queue is sorted by z-order (queue order kept between equal keys), the
// depth test and depth writes go off, and each operation is drawn with the
// first pass and texture unit of its material: the material's render,
// texture-stage and sampler states are set only when the material changes,
// the texture is the unit's frame of the operation's animation frame, and
// the text lines of an operation follow its quads, drawn by the caller's
// text drawer (text belongs to the application). An operation without a
// material, or with an unknown one, draws only its text.
//
// Batching: consecutive quads that share a material and a texture and have
// no text between them go to the device as one triangle list, so the draw
// order is the queue's while a run of panels costs one DrawPrimitiveUP; the
// device's DrawPrimitiveUP counter counts real draws. Render states go
// through the render-state cache when it serves this device, so the cache
// knows the device no longer holds its defaults. Main thread only.
#pragma once

#include "gui_elements/elements/GuiRenderOp.h"
#include "platform/CodePage.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gui_elements {

class Material;
class TextureUnit;

// Draws one text line: font name, pixel position, text, colour as 0xAARRGGBB.
using GuiTextLineDrawer
    = std::function<void(const std::string& font, float x, float y, const WString& text, uint32_t argb)>;

struct GuiDrawStats {
    uint32_t drawCalls = 0; // DrawPrimitiveUP calls made
    uint32_t triangles = 0; // two per quad
    uint32_t quads = 0;
    uint32_t textLines = 0;
};

class GuiRenderer {
public:
    // Most quads one draw call takes.
    static constexpr size_t kMaxQuadsPerDraw = 16384;

    // Sorts the queue and draws it on the device; the text drawer may be empty.
    GuiDrawStats drawRenderQueue(
        IDirect3DDevice9* device, GuiRenderQueue& queue, const GuiTextLineDrawer& drawText);

private:
    void sortByZOrder(GuiRenderQueue& queue);
    void applyMaterial(const Material& material);
    IDirect3DBaseTexture9* textureFor(const TextureUnit* unit, int32_t frame);
    void addQuads(const GuiRenderOp& operation);
    void flush();
    void drawText(const GuiRenderOp& operation, const GuiTextLineDrawer& drawText);
    void setRenderState(D3DRENDERSTATETYPE state, DWORD value);
    void setStageState(D3DTEXTURESTAGESTATETYPE state, DWORD value);
    void setSamplerState(D3DSAMPLERSTATETYPE state, DWORD value);

    IDirect3DDevice9* m_device = nullptr;
    bool m_throughCache = false;
    GuiDrawStats m_stats;
    // The run of quads waiting to be drawn, as a triangle list.
    std::vector<GuiVertex> m_batch;
    IDirect3DBaseTexture9* m_batchTexture = nullptr;
    // The texture of the last unit and frame looked up.
    const TextureUnit* m_lastUnit = nullptr;
    int32_t m_lastFrame = 0;
    IDirect3DBaseTexture9* m_lastTexture = nullptr;
    std::vector<uint64_t> m_sortKeys;
    GuiRenderQueue m_sorted;
};

} // namespace gui_elements
