#include "gui_elements/fonts/Font.h"

#include "foundation/log/Log.h"
#include "platform/RasterFont.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace gui_elements {
namespace {

// The GDI colours of the glyph DC: white text on a background of red 1,
// which copies as alpha 0 but is not the "nothing drawn" pixel 0.
constexpr uint32_t kTextPixel = 0x00FFFFFFu;
constexpr uint32_t kBackgroundPixel = 0x00010000u;

// A DIB pixel as a page texel: 0 stays 0, any other keeps its colour and
// gets the mean of its channels as alpha.
uint32_t texelOf(uint32_t pixel)
{
    if (pixel == 0) {
        return 0;
    }
    const uint32_t blue = pixel & 0xFF;
    const uint32_t green = (pixel >> 8) & 0xFF;
    const uint32_t red = (pixel >> 16) & 0xFF;
    return (((blue + green + red) / 3) << 24) | (pixel & 0x00FFFFFFu);
}

// The bitmaps glyphs are drawn into, one per page size, kept between
// batches: every cell is cleared before its glyph is drawn, so what earlier
// batches left never shows.
platform::MemoryBitmap* scratchBitmap(int32_t size)
{
    static std::map<int32_t, platform::MemoryBitmap> bitmaps;
    platform::MemoryBitmap& bitmap = bitmaps[size];
    if (bitmap.width() != size && !bitmap.create(size, size)) {
        bitmaps.erase(size);
        return nullptr;
    }
    return &bitmap;
}

std::string pageName(const std::string& fontName, size_t page)
{
    return "MultyFontId" + fontName + "Num" + std::to_string(page);
}

} // namespace

Font::Font(const std::string& name)
    : Resource(name)
    , m_glyphs(kInitialGlyphTableSize)
{
}

Font::~Font()
{
    m_rasterFont.reset();
    // The pages carry this font's name; nobody else may find them later.
    CTextureContainer* textures = CTextureContainer::getInstance();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i] = SharedPtr<CTexture>();
        if (textures != nullptr) {
            textures->ReleaseTexture(pageName(getName(), i));
        }
    }
}

void Font::load(const void*, uint32_t)
{
    setLoaded(true);
}

void Font::setFaceName(const std::string& faceName)
{
    m_faceName = faceName;
    m_rasterFont.reset();
}

bool Font::setSize(int32_t points)
{
    m_size = std::clamp(points, -kMaxPointSize, kMaxPointSize);
    m_rasterFont.reset();
    return m_size == points;
}

void Font::setWeight(int32_t weight)
{
    m_weight = weight;
    m_rasterFont.reset();
}

void Font::setItalic(bool on)
{
    m_italic = on ? 1 : 0;
    m_rasterFont.reset();
}

void Font::setUnderline(bool on)
{
    m_underline = on ? 1 : 0;
    m_rasterFont.reset();
}

void Font::setStrikeout(bool on)
{
    m_strikeout = on ? 1 : 0;
    m_rasterFont.reset();
}

void Font::setFiltered(bool on)
{
    m_filtered = on ? 1 : 0;
    m_rasterFont.reset();
}

bool Font::setTextureSize(int32_t pixels)
{
    if (!m_pages.empty()) {
        return false;
    }
    m_textureSize = std::clamp(pixels, kMinTextureSize, kMaxTextureSize);
    return m_textureSize == pixels;
}

int32_t Font::pixelHeight() const
{
    return -platform::mulDiv(m_size, platform::kScreenDpi, 72);
}

CTexture* Font::getPageTexture(int32_t page) const
{
    if (page < 0 || static_cast<size_t>(page) >= m_pages.size()) {
        return nullptr;
    }
    return m_pages[static_cast<size_t>(page)].get();
}

int32_t Font::cellWidth(const FontGlyph& glyph) const
{
    // Whole pixels by construction; rounding keeps them whole for page
    // sizes that are not powers of two.
    return static_cast<int32_t>(std::lround(m_textureSize * (glyph.uMax - glyph.uMin)));
}

int32_t Font::cellHeight(const FontGlyph& glyph) const
{
    return static_cast<int32_t>(std::lround(m_textureSize * (glyph.vMax - glyph.vMin)));
}

void Font::growGlyphTable(WChar c)
{
    if (c < m_glyphs.size()) {
        return;
    }
    const size_t wanted = c >= 64537 ? 65536 : static_cast<size_t>(c) + 1000;
    m_glyphs.resize(wanted);
}

FontGlyph& Font::glyphSlot(WChar c)
{
    growGlyphTable(c);
    std::unique_ptr<FontGlyph>& slot = m_glyphs[c];
    if (!slot) {
        slot = std::make_unique<FontGlyph>();
    }
    return *slot;
}

bool Font::prepareGlyphs(const WString& text)
{
    WString missing;
    for (WChar c : text) {
        growGlyphTable(c);
        const FontGlyph* glyph = m_glyphs[c].get();
        if (glyph == nullptr || glyph->page == -1) {
            missing.push_back(c);
        }
    }
    return rasterizeGlyphs(missing);
}

bool Font::measureText(const WString& text, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (!prepareGlyphs(text)) {
        return false;
    }
    int64_t cells = 0;
    int32_t tallest = 0;
    for (WChar c : text) {
        const FontGlyph* glyph = getGlyph(c);
        if (glyph == nullptr || glyph->page == -1) {
            return false;
        }
        cells += cellWidth(*glyph);
        tallest = std::max(tallest, cellHeight(*glyph));
    }
    // An italic cell is twice the glyph's advance: the slant needs the room,
    // the next glyph does not.
    width = static_cast<int32_t>(std::min<int64_t>(isItalic() ? cells / 2 : cells, INT32_MAX));
    height = tallest;
    return true;
}

size_t Font::fittingLength(const WString& text, float maxWidth)
{
    if (!prepareGlyphs(text)) {
        return text.size();
    }
    std::vector<int64_t> cells(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        const FontGlyph* glyph = getGlyph(text[i]);
        if (glyph == nullptr || glyph->page == -1) {
            return text.size();
        }
        cells[i + 1] = cells[i] + cellWidth(*glyph);
    }
    size_t length = text.size();
    while (length > 0) {
        const int64_t width = isItalic() ? cells[length] / 2 : cells[length];
        if (width <= 0 || static_cast<float>(width) <= maxWidth) {
            break;
        }
        --length;
    }
    return length;
}

bool Font::addPage()
{
    CTextureContainer* textures = CTextureContainer::getInstance();
    if (textures == nullptr) {
        logFailureOnce("there is no texture container for its pages");
        return false;
    }
    const std::string name = pageName(getName(), m_pages.size());
    SharedPtr<CTexture> page
        = textures->CreateTexture(name, m_textureSize, m_textureSize, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    if (page && (page->getWidth() != m_textureSize || page->getHeight() != m_textureSize)) {
        // A page of that name left by an earlier font of another size.
        textures->ReleaseTexture(name);
        page = textures->CreateTexture(
            name, m_textureSize, m_textureSize, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    }
    if (page && page->getTexture2D() == nullptr) {
        // Made while there was no device: try again (the texture reports its
        // failure once, and so does the font).
        page->unload();
        page->load(nullptr, 0);
    }
    if (!page || page->getTexture2D() == nullptr) {
        logFailureOnce("glyph page \"" + name + "\" cannot be made");
        return false;
    }
    m_pages.push_back(page);
    setMemorySize(static_cast<int32_t>(m_pages.size()) * m_textureSize * m_textureSize * 4);
    m_penX = 0;
    m_penY = 0;
    m_rowBottom = 0;
    return true;
}

bool Font::lockCurrentPage(uint8_t*& texels, int32_t& pitch)
{
    IDirect3DTexture9* texture = m_pages.empty() ? nullptr : m_pages.back()->getTexture2D();
    D3DLOCKED_RECT locked {};
    if (texture == nullptr || FAILED(texture->LockRect(0, &locked, nullptr, 0)) || locked.pBits == nullptr) {
        logFailureOnce("its glyph page cannot be locked");
        return false;
    }
    texels = static_cast<uint8_t*>(locked.pBits);
    pitch = locked.Pitch;
    return true;
}

void Font::unlockCurrentPage()
{
    if (IDirect3DTexture9* texture = m_pages.back()->getTexture2D()) {
        texture->UnlockRect(0);
    }
}

bool Font::rasterizeGlyphs(const WString& text)
{
    if (text.empty()) {
        return true;
    }
    platform::MemoryBitmap* bitmap = scratchBitmap(m_textureSize);
    if (bitmap == nullptr) {
        logFailureOnce("no bitmap of " + std::to_string(m_textureSize) + " pixels can be made");
        return false;
    }
    if (!m_rasterFont) {
        // Opened on the first batch and kept: opening a face costs more than
        // drawing a glyph.
        platform::FontRequest request;
        request.faceName = m_faceName;
        request.height = pixelHeight();
        request.weight = m_weight;
        request.italic = isItalic();
        request.underline = isUnderline();
        // Glyphs are always hard-edged; the filtered flag only changes how
        // the text renderer samples the pages.
        request.strikeout = isStrikeout();
        m_rasterFont = platform::RasterFont::create(request, m_rasterFontError);
    }
    if (m_pages.empty() && !addPage()) {
        return false;
    }
    if (!m_rasterFont) {
        logFailureOnce("face \"" + m_faceName + "\" cannot be opened: " + m_rasterFontError);
        return false;
    }
    uint8_t* texels = nullptr;
    int32_t pitch = 0;
    if (!lockCurrentPage(texels, pitch)) {
        return false;
    }
    for (WChar c : text) {
        if (!drawGlyph(*m_rasterFont, *bitmap, c, texels, pitch)) {
            return false;
        }
    }
    unlockCurrentPage();
    return true;
}

bool Font::drawGlyph(platform::RasterFont& rasterFont, platform::MemoryBitmap& bitmap, WChar c,
    uint8_t*& texels, int32_t& pitch)
{
    FontGlyph& glyph = glyphSlot(c);
    if (glyph.page != -1) {
        return true; // drawn earlier in this batch
    }
    const std::u16string_view drawn = c == u'\t' ? std::u16string_view(u"    ") : std::u16string_view(&c, 1);
    const platform::TextExtent extent = rasterFont.measure(drawn);
    int32_t cx = isItalic() ? extent.cx * 2 : extent.cx;
    int32_t cy = extent.cy;
    if (cx > m_textureSize || cy > m_textureSize) {
        // Such a cell would run off its page: it is cut to the page.
        if (!m_oversizeLogged) {
            logWarning("font \"%s\": glyphs of %dx%d pixels are cut to its %d-pixel pages", getName().c_str(),
                cx, cy, m_textureSize);
            m_oversizeLogged = true;
        }
        cx = std::min(cx, m_textureSize);
        cy = std::min(cy, m_textureSize);
    }
    if (m_penX + cx > m_textureSize) {
        m_penX = 0;
        m_penY = m_rowBottom + kGlyphGap;
    }
    if (m_penY + cy > m_textureSize) {
        unlockCurrentPage();
        if (!addPage() || !lockCurrentPage(texels, pitch)) {
            return false;
        }
    }
    // The bitmap still holds glyphs of earlier batches and pages: an italic
    // cell is wider than what TextOut paints and must not copy them.
    bitmap.fill(m_penX, m_penY, cx, cy, 0);
    rasterFont.draw(bitmap, m_penX, m_penY, drawn, kTextPixel, kBackgroundPixel);

    const float size = static_cast<float>(m_textureSize);
    glyph.page = static_cast<int32_t>(m_pages.size()) - 1;
    glyph.uMin = static_cast<float>(m_penX) / size;
    glyph.vMin = static_cast<float>(m_penY) / size;
    glyph.uMax = static_cast<float>(m_penX + cx) / size;
    glyph.vMax = static_cast<float>(m_penY + cy) / size;

    for (int32_t y = m_penY; y < m_penY + cy; ++y) {
        const uint32_t* source = bitmap.row(y);
        auto* target = reinterpret_cast<uint32_t*>(texels + static_cast<ptrdiff_t>(y) * pitch);
        for (int32_t x = m_penX; x < m_penX + cx; ++x) {
            target[x] = texelOf(source[x]);
        }
    }
    m_penX += cx + kGlyphGap;
    m_rowBottom = std::max(m_rowBottom, m_penY + cy - 1);
    ++m_rasterizedCount;
    return true;
}

void Font::logFailureOnce(const std::string& reason)
{
    if (!m_failureLogged) {
        logWarning("font \"%s\": %s; its text is not drawn", getName().c_str(), reason.c_str());
        m_failureLogged = true;
    }
}

} // namespace gui_elements
