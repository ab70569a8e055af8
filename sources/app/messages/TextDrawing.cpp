/*
 * Draws text outside the GUI element tree. findTextFont resolves a font name through the installed
 * lookup. For screen text, layoutText2D turns each character's glyph into two triangles grouped by
 * glyph texture, and drawText2D sets depth, fog, blending and alpha-test states, then issues one
 * draw from memory for each non-empty group. drawText3D instead builds a four-vertex fan per glyph
 * in world space and changes texture only when the glyph's texture index changes. The font lookup
 * and the batch table are function-local statics shared by every call. Without a device, glyphs
 * are still prepared but nothing is drawn.
 */
#include "app/messages/TextDrawing.h"

#include "app/CInterfaceAll.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/StringUtils.h"
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <map>
#include <vector>

namespace {

// The field order of ScreenTextVertex matches this format (pre-transformed position with rhw,
// diffuse, one coordinate pair), and WorldTextVertex matches the world format below, which uses
// plain xyz.
constexpr DWORD kScreenTextFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kWorldTextFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct WorldTextVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Created on first use and left empty until setTextFontLookup installs a lookup.
TextFontLookup& fontLookup()
{
    static TextFontLookup lookup;
    return lookup;
}

// The batch table keeps its storage between calls.
std::vector<TextBatch>& batchTable()
{
    // Batches are never removed, only emptied by layoutText2D, so every texture ever seen keeps an
    // entry.
    static std::vector<TextBatch> table;
    return table;
}

// Null when the device wrapper does not exist yet; both drawers then skip drawing.
IDirect3DDevice9* textDevice()
{
    CD3DDevice* wrapper = CD3DDevice::getInstance();
    return wrapper != nullptr ? wrapper->getDevice() : nullptr;
}

void countDrawFromMemory()
{
    // The statistic is only counted when an application object exists.
    if (CMyD3DApplication* application = d3dApplication()) {
        ++application->drawPrimitiveUPCount;
    }
}

// No culling, source-alpha blending, and an alpha test that keeps texels with alpha at or above
// alphaReference; stage 0 multiplies the texture by the vertex colour for both colour and alpha.
// drawText2D passes 8, which drops nearly transparent texels; drawText3D passes 0, which lets
// every texel through.
void setBlendedTextStates(IDirect3DDevice9* device, DWORD alphaReference)
{
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, alphaReference);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// Pixel size comes from the glyph's extent in texture coordinates; for example, a texture size of
// 256 with uMin 0.25 and uMax 0.3125 gives 256 × 0.0625 = 16 pixels.
float glyphWidth(const TextFont& font, const TextGlyph& glyph)
{
    return font.getTextureSize() * (glyph.uMax - glyph.uMin);
}

float glyphHeight(const TextFont& font, const TextGlyph& glyph)
{
    return font.getTextureSize() * (glyph.vMax - glyph.vMin);
}

// Linear search by texture pointer; an unseen texture appends a batch, which keeps batches in
// first-use order. Because push_back may move the vector, the returned reference is only valid
// until the next call.
TextBatch& batchOf(std::vector<TextBatch>& batches, CTexture* texture)
{
    for (TextBatch& batch : batches) {
        if (batch.texture == texture) {
            return batch;
        }
    }
    batches.push_back(TextBatch { texture, {} });
    return batches.back();
}

} // namespace

void setTextFontLookup(TextFontLookup lookup)
{
    fontLookup() = std::move(lookup);
}

TextFont* findTextFont(const std::string& name)
{
    // With no lookup installed, this returns null instead of calling an empty function.
    return fontLookup() ? fontLookup()(name) : nullptr;
}

void show_text(const std::string& fontName, int32_t x, int32_t y, const WString& text, uint32_t colour)
{
    PROFILE_SCOPE("show_text");
    // An unknown font draws nothing and reports nothing.
    if (TextFont* font = findTextFont(fontName)) {
        drawText2D(*font, static_cast<float>(x), static_cast<float>(y), colour, text);
    }
}

void showNumber(int32_t value, const std::string& fontName, int32_t x, int32_t y, uint32_t colour)
{
    show_text(fontName, x, y, stringToWide(intToStr(value)), colour);
}

void layoutText2D(
    TextFont& font, float x, float y, uint32_t colour, const WString& text, std::vector<TextBatch>& batches)
{
    // Glyphs are prepared before getGlyph is asked, so characters new to the font can be found.
    font.prepareGlyphs(text);
    for (TextBatch& batch : batches) {
        // Vertices from the previous call are dropped, while the batches and their capacity
        // remain.
        batch.vertices.clear();
    }
    // Half a pixel so that texels land on pixel centres.
    float penX = x - 0.5f;
    const float penY = y - 0.5f;
    for (char16_t character : text) {
        const TextGlyph* glyph = font.getGlyph(character);
        // A character without a glyph is skipped and does not move the pen.
        if (glyph == nullptr) {
            continue;
        }
        const float w = glyphWidth(font, *glyph);
        const float h = glyphHeight(font, *glyph);
        SharedPtr<CTexture> texture = font.getGlyphTexture(glyph->texture);
        TextBatch& batch = batchOf(batches, texture.get());
        const ScreenTextVertex topLeft { penX, penY, 0.0f, 1.0f, colour, glyph->uMin, glyph->vMin };
        const ScreenTextVertex topRight { penX + w, penY, 0.0f, 1.0f, colour, glyph->uMax, glyph->vMin };
        const ScreenTextVertex bottomLeft { penX, penY + h, 0.0f, 1.0f, colour, glyph->uMin, glyph->vMax };
        const ScreenTextVertex bottomRight { penX + w, penY + h, 0.0f, 1.0f, colour, glyph->uMax,
            glyph->vMax };
        // Each glyph becomes two triangles, (TL, TR, BL) and (TR, BR, BL), which is six vertices.
        batch.vertices.insert(
            batch.vertices.end(), { topLeft, topRight, bottomLeft, topRight, bottomRight, bottomLeft });
        // An italic font advances by only half the glyph width, so slanted glyphs overlap; a
        // 16-pixel glyph moves the pen 8 pixels.
        penX += font.isItalic() ? w * 0.5f : w;
    }
}

bool drawText2D(TextFont& font, float x, float y, uint32_t colour, const WString& text)
{
    std::vector<TextBatch>& batches = batchTable();
    layoutText2D(font, x, y, colour, text, batches);
    // Layout runs before the device check, so the batches are filled even when nothing can be
    // drawn.
    IDirect3DDevice9* device = textDevice();
    if (device == nullptr) {
        return true;
    }
    // Depth test and fog are turned off so the text lies over whatever the frame already holds.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    setBlendedTextStates(device, 8);
    // Stage 1 is disabled so only the glyph texture times the colour reaches the output.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetFVF(kScreenTextFvf);
    for (const TextBatch& batch : batches) {
        if (batch.vertices.empty()) {
            continue;
        }
        device->SetTexture(0, batch.texture != nullptr ? batch.texture->getTexture() : nullptr);
        // The triangle count is the vertex count divided by 3; five characters give 30 vertices
        // and 10 triangles.
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(batch.vertices.size() / 3),
            batch.vertices.data(), sizeof(ScreenTextVertex));
        countDrawFromMemory();
    }
    return true;
}

bool drawText3D(TextFont& font, Vector3 origin, Vector3 right, Vector3 up, uint32_t colour,
    const WString& text, float scale)
{
    font.prepareGlyphs(text);
    IDirect3DDevice9* device = textDevice();
    if (device == nullptr) {
        return true;
    }
    // Base states are applied once if the state manager has not done so yet, before the overrides
    // below.
    if (!CStateMgr::defaultsApplied()) {
        CStateMgr::applyDefaults();
    }
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // The corners are computed in world coordinates, so the world transform must be identity.
    CStateMgr::setWorldIdentity();
    // Filtered fonts sample anisotropically in both directions; otherwise the current filters stay
    // in place.
    if (font.isFiltered()) {
        CStateMgr::setSamplerState(D3DSAMP_MINFILTER, 0, D3DTEXF_ANISOTROPIC);
        CStateMgr::setSamplerState(D3DSAMP_MAGFILTER, 0, D3DTEXF_ANISOTROPIC);
    }
    setBlendedTextStates(device, 0);
    device->SetFVF(kWorldTextFvf);
    // right and up are copies; normalising them makes w and h world lengths whatever lengths the
    // caller passed.
    right.normalize();
    up.normalize();
    Vector3 pen = origin;
    // Starting at -1 makes the first glyph set its texture; after that, SetTexture is called only
    // when the index changes.
    int32_t lastTexture = -1;
    for (char16_t character : text) {
        const TextGlyph* glyph = font.getGlyph(character);
        if (glyph == nullptr) {
            continue;
        }
        if (glyph->texture != lastTexture) {
            SharedPtr<CTexture> texture = font.getGlyphTexture(glyph->texture);
            device->SetTexture(0, texture ? texture->getTexture() : nullptr);
            lastTexture = glyph->texture;
        }
        const float w = glyphWidth(font, *glyph) * scale;
        const float h = glyphHeight(font, *glyph) * scale;
        // Fan order is pen, along right, the far corner, then along up; vMin sits at the pen and
        // vMax on the up side.
        const Vector3 corners[4] = { pen, pen + right * w, pen + right * w + up * h, pen + up * h };
        const float us[4] = { glyph->uMin, glyph->uMax, glyph->uMax, glyph->uMin };
        const float vs[4] = { glyph->vMin, glyph->vMin, glyph->vMax, glyph->vMax };
        WorldTextVertex fan[4];
        for (int i = 0; i < 4; ++i) {
            fan[i] = WorldTextVertex { corners[i].x, corners[i].y, corners[i].z, colour, us[i], vs[i] };
        }
        // The four-vertex fan gives two triangles, one draw per glyph.
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(WorldTextVertex));
        countDrawFromMemory();
        pen = pen + right * (font.isItalic() ? w * 0.5f : w);
    }
    return true;
}
