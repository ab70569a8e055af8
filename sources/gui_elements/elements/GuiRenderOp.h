// GuiRenderOp: what an element hands over to be drawn in a frame. Panels
// fill the quads, text areas the text lines; the repaint sorts the queued
// operations by z-order and draws them (GuiRenderer).
#pragma once

#include "foundation/math/Color.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gui_elements {

// 28 bytes, the layout of D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1:
// screen pixels, z 1 and rhw 1, the colour as 0xAARRGGBB.
struct GuiVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t colour = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(GuiVertex) == 28, "the GUI vertex is 28 bytes");

struct GuiRenderOp {
    // Direct3D primitive type: 4 (triangle list) as made, 5 (strip) for panels.
    int32_t primitiveType = 4;
    // Text entry i: lines[i] at positions[i] (pixels) in colours[i], with fontName.
    std::vector<WString> lines;
    std::vector<std::pair<float, float>> positions;
    std::vector<Color> colours;
    std::string fontName;
    int32_t frame = 0; // animation frame of the element's texture
    std::string materialName;
    uint32_t zOrder = 0;
    // Quads, four vertices each: top-left, bottom-left, top-right, bottom-right.
    std::vector<GuiVertex> vertices;
};

// The operations of one repaint, in the order they were queued. The queue
// holds pointers into the elements, valid until the elements next update.
using GuiRenderQueue = std::vector<GuiRenderOp*>;

} // namespace gui_elements
