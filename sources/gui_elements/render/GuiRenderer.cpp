/*
 * drawRenderQueue owns each pass from start to end. It resets the stats, the pending batch and the
 * texture lookup cache, reorders the queue in place, then walks it while tracking the last
 * material name looked up, the material whose states are applied and the open batch. addQuads only
 * appends vertices to m_batch, and nothing reaches the device until flush. flush is called before
 * any text, any material change, any texture change, when the batch is full, and once at the end,
 * so the screen shows the queue's order. The three state setters send every state either through
 * CStateMgr or straight to the device, as chosen once per call in m_throughCache.
 */
#include "gui_elements/render/GuiRenderer.h"

#include "foundation/math/Color.h"
#include "foundation/profiler/Profiler.h"
#include "gui_elements/materials/Material.h"
#include "gui_elements/materials/MaterialManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <algorithm>

namespace gui_elements {

namespace {

// Pre-transformed screen positions, a diffuse colour and one texture coordinate set; flush passes
// sizeof(GuiVertex) as the stride, so GuiVertex has to match this layout.
constexpr DWORD kGuiVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

} // namespace

GuiDrawStats GuiRenderer::drawRenderQueue(
    IDirect3DDevice9* device, GuiRenderQueue& queue, const GuiTextLineDrawer& drawText)
{
    PROFILE_SCOPE("GuiRenderer::drawRenderQueue");
    // Reset on every call and returned even when nothing is drawn.
    m_stats = GuiDrawStats();
    if (device == nullptr || queue.empty()) {
        return m_stats;
    }
    m_device = device;
    m_throughCache = CStateMgr::cacheDevice() == device;
    m_batch.clear();
    // Per-call state is cleared so a batch or texture lookup never carries over from an earlier
    // call.
    m_batchTexture = nullptr;
    m_lastUnit = nullptr;
    m_lastTexture = nullptr;

    sortByZOrder(queue);
    // With depth test and writes off, later quads cover earlier ones purely by queue order.
    setRenderState(D3DRS_ZENABLE, 0);
    setRenderState(D3DRS_ZWRITEENABLE, 0);
    // Null shaders select the fixed-function pipeline that the stage states below configure.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);

    const MaterialManager* materials = MaterialManager::getInstance();
    const Material* applied = nullptr;
    // Points at the last operation's name, so a run of the same material costs one string compare
    // instead of a getMaterial lookup.
    const std::string* lastName = nullptr;
    const Material* lastMaterial = nullptr;
    for (const GuiRenderOp* operation : queue) {
        if (operation->materialName.empty()) {
            // Pending quads are drawn first so they lie beneath this text.
            flush();
            this->drawText(*operation, drawText);
            continue;
        }
        if (lastName == nullptr || operation->materialName != *lastName) {
            lastName = &operation->materialName;
            lastMaterial = materials != nullptr ? materials->getMaterial(operation->materialName) : nullptr;
        }
        const Pass* pass = lastMaterial != nullptr ? lastMaterial->getFirstPass() : nullptr;
        if (pass == nullptr) {
            flush();
            this->drawText(*operation, drawText);
            continue;
        }
        // Pending quads are flushed before the states change, since they were meant to draw with
        // the old ones.
        if (lastMaterial != applied) {
            flush();
            applyMaterial(*lastMaterial);
            applied = lastMaterial;
        }
        IDirect3DBaseTexture9* texture = textureFor(pass->getFirstTextureUnit(), operation->frame);
        // A quad with no texture is drawn only when the pass colour is not 0 in all four channels;
        // the operation's text is drawn either way.
        if (texture != nullptr || colorToARGB(pass->getDiffuse()) != 0) {
            // A new texture closes the batch; m_batchTexture is set only after that flush.
            if (!m_batch.empty() && texture != m_batchTexture) {
                flush();
            }
            m_batchTexture = texture;
            addQuads(*operation);
        }
        // Text is flushed after its own quads so it shows over its panel.
        if (!operation->lines.empty()) {
            flush();
            this->drawText(*operation, drawText);
        }
    }
    flush();
    // No device pointer is kept between calls.
    m_device = nullptr;
    return m_stats;
}

void GuiRenderer::sortByZOrder(GuiRenderQueue& queue)
{
    // By z-order, then by queue position (a text area's text follows its
    // panel at the same z-order), in storage kept from frame to frame.
    m_sortKeys.clear();
    for (size_t i = 0; i < queue.size(); ++i) {
        // Example: z-order 2 at position 5 gives key 0x0000000200000005; sorting these keys orders
        // by z-order and, within equal z-orders, by position, so the sort is stable.
        m_sortKeys.push_back((static_cast<uint64_t>(queue[i]->zOrder) << 32) | i);
    }
    std::sort(m_sortKeys.begin(), m_sortKeys.end());
    m_sorted.clear();
    for (uint64_t key : m_sortKeys) {
        m_sorted.push_back(queue[static_cast<size_t>(key & 0xFFFFFFFFu)]);
    }
    // The key and sorted vectors are members so their storage is reused each frame.
    queue.assign(m_sorted.begin(), m_sorted.end());
}

void GuiRenderer::applyMaterial(const Material& material)
{
    const Pass* pass = material.getFirstPass();
    const TextureUnit* unit = pass->getFirstTextureUnit();
    // Blending and alpha test go on together, only for a unit with alpha enabled and no video
    // file.
    const bool alpha = unit != nullptr && unit->getAlphaEnable() && unit->getVideoFile().empty();
    setRenderState(D3DRS_ALPHABLENDENABLE, alpha ? 1 : 0);
    setRenderState(D3DRS_ALPHATESTENABLE, alpha ? 1 : 0);
    setRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(pass->getSourceBlendFactor()));
    setRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(pass->getDestBlendFactor()));
    // Point sampling without mipmaps on every material.
    setSamplerState(D3DSAMP_MINFILTER, D3DTEXF_POINT);
    setSamplerState(D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    setSamplerState(D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    if (unit == nullptr) {
        // Without a unit the quad shows the pass's colour.
        setStageState(D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        setStageState(D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        setStageState(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        setStageState(D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        return;
    }
    setSamplerState(D3DSAMP_ADDRESSU, static_cast<DWORD>(unit->getTextureAddressingMode()));
    setSamplerState(D3DSAMP_ADDRESSV, static_cast<DWORD>(unit->getTextureAddressingMode()));
    const StageBlend& colour = unit->getColourBlend();
    setStageState(D3DTSS_COLOROP, static_cast<DWORD>(colour.operation));
    setStageState(D3DTSS_COLORARG1, static_cast<DWORD>(colour.source1));
    setStageState(D3DTSS_COLORARG2, static_cast<DWORD>(colour.source2));
    const StageBlend& alphaBlend = unit->getAlphaBlend();
    setStageState(D3DTSS_ALPHAOP, static_cast<DWORD>(alphaBlend.operation));
    setStageState(D3DTSS_ALPHAARG1, static_cast<DWORD>(alphaBlend.source1));
    setStageState(D3DTSS_ALPHAARG2, static_cast<DWORD>(alphaBlend.source2));
}

IDirect3DBaseTexture9* GuiRenderer::textureFor(const TextureUnit* unit, int32_t frame)
{
    if (unit == nullptr) {
        return nullptr;
    }
    // A hit needs both the same unit and the same frame; changing either looks the texture up
    // again.
    if (unit == m_lastUnit && frame == m_lastFrame) {
        return m_lastTexture;
    }
    m_lastUnit = unit;
    m_lastFrame = frame;
    m_lastTexture = nullptr;
    // A frame beyond the unit's (its material changed under it) shows the first.
    const size_t index = frame >= 0 && static_cast<size_t>(frame) < unit->getFrameNames().size()
        ? static_cast<size_t>(frame)
        : 0;
    const std::string& name = unit->getFrameName(index);
    CTextureContainer* textures = CTextureContainer::getInstance();
    if (!name.empty() && textures != nullptr) {
        // The container keeps the texture registered, so the pointer outlives the handle.
        SharedPtr<CTexture> texture = textures->GetTexture(name, D3DFMT_UNKNOWN);
        m_lastTexture = texture ? texture->getTexture() : nullptr;
    }
    return m_lastTexture;
}

void GuiRenderer::addQuads(const GuiRenderOp& operation)
{
    const std::vector<GuiVertex>& vertices = operation.vertices;
    // Takes whole groups of four vertices; with 10 vertices the last two are ignored.
    for (size_t first = 0; first + 4 <= vertices.size(); first += 4) {
        // Six vertices per quad, so a draw holds at most 16384 quads, 98304 vertices.
        if (m_batch.size() / 6 >= kMaxQuadsPerDraw) {
            flush();
        }
        // The strip top-left, bottom-left, top-right, bottom-right as two
        // triangles of the same winding.
        const GuiVertex* quad = &vertices[first];
        m_batch.insert(m_batch.end(), { quad[0], quad[1], quad[2], quad[2], quad[1], quad[3] });
    }
}

void GuiRenderer::flush()
{
    if (m_batch.empty()) {
        return;
    }
    const auto quads = static_cast<UINT>(m_batch.size() / 6);
    m_device->SetFVF(kGuiVertexFormat);
    m_device->SetTexture(0, m_batchTexture);
    // Set on each draw because drawText switches culling to counter-clockwise.
    setRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // Draws from system memory; the count is of triangles, two per quad.
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, quads * 2, m_batch.data(), sizeof(GuiVertex));
    ++m_stats.drawCalls;
    m_stats.triangles += quads * 2;
    m_stats.quads += quads;
    m_batch.clear();
}

void GuiRenderer::drawText(const GuiRenderOp& operation, const GuiTextLineDrawer& drawText)
{
    if (operation.lines.empty()) {
        return;
    }
    // The cull mode changes even when no drawer is given.
    setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    if (!drawText) {
        return;
    }
    // The shortest of the three arrays decides: 3 lines with 2 positions draw 2 lines.
    const size_t count
        = std::min({ operation.lines.size(), operation.positions.size(), operation.colours.size() });
    for (size_t i = 0; i < count; ++i) {
        drawText(operation.fontName, operation.positions[i].first, operation.positions[i].second,
            operation.lines[i], colorToARGB(operation.colours[i]));
        ++m_stats.textLines;
    }
}

void GuiRenderer::setRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Going through the cache keeps its record of device state in step with what this renderer
    // sets.
    if (m_throughCache) {
        CStateMgr::setRenderState(state, value);
    } else {
        m_device->SetRenderState(state, value);
    }
}

void GuiRenderer::setStageState(D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    if (m_throughCache) {
        CStateMgr::setTextureStageState(0, state, value);
    } else {
        m_device->SetTextureStageState(0, state, value);
    }
}

void GuiRenderer::setSamplerState(D3DSAMPLERSTATETYPE state, DWORD value)
{
    if (m_throughCache) {
        CStateMgr::setSamplerState(state, 0, value);
    } else {
        m_device->SetSamplerState(0, state, value);
    }
}

} // namespace gui_elements
