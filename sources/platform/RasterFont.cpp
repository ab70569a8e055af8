/*
 * Draws text into 32-bit memory bitmaps with FreeType, sizing and styling fonts the way GDI font
 * requests describe them. resolveFontFile picks a file through fontconfig, cached per face, weight
 * and slant, with a fixed fallback file. RasterFont::create opens that file and derives the pixel
 * size, ascent, descent and line positions, and notes which styles must be synthesised. measure
 * and draw then share Impl's advance cache and glyph slot, where outlineOf records which character
 * the slot holds as an outline. All fonts share one FreeType library that lives while any font
 * holds it.
 */
#include "platform/RasterFont.h"

#include "platform/CodePage.h"
#include "platform/LogSink.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>

namespace platform {
namespace {

constexpr const char* kFallbackPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFallbackFamily = "DejaVu Sans";
constexpr int32_t kDefaultHeight = 12;
// FreeType refuses absurd sizes; nothing the GUI draws comes near this.
constexpr int32_t kMaxEmPixels = 2048;

// GDI draws weights from semibold up as bold, synthesising it when the face has none.
constexpr int32_t kBoldWeight = 600;

using Library = std::shared_ptr<FT_LibraryRec_>;

// GDI's weights: 0 is the normal 400, the rest is kept within 1..1000.
int32_t normalWeight(int32_t weight)
{
    // For example 0 becomes 400, -5 becomes 1 and 1500 becomes 1000.
    return weight == 0 ? 400 : std::clamp(weight, 1, 1000);
}

// One FreeType library for every font; it goes with the last font.
Library sharedLibrary(std::string& error)
{
    // The weak pointer does not keep the library alive: lock yields the live one or null, and a
    // new one is then made.
    static std::weak_ptr<FT_LibraryRec_> shared;
    Library library = shared.lock();
    if (library) {
        return library;
    }
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) {
        error = "FreeType does not start";
        return nullptr;
    }
    library = Library(raw, FT_Done_FreeType);
    shared = library;
    return library;
}

int32_t roundToInt(double value)
{
    return static_cast<int32_t>(std::lround(value));
}

int32_t from26Dot6(FT_Pos value)
{
    // 26.6 fixed point has 6 fraction bits, and adding 32 rounds half up: 672 (10.5 px) gives (672
    // + 32) >> 6 = 11.
    return static_cast<int32_t>((value + 32) >> 6);
}

// C0 and C1 controls (a line feed among them) take no room and draw nothing.
bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool fileReadable(const std::string& path)
{
    // Tests that the file can actually be opened, not just that it exists.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

FontFile matchWithFontconfig(const std::string& faceName, int32_t weight, bool italic)
{
    FontFile found;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return found;
    }
    // The face name is in the code page and fontconfig wants UTF-8; an empty name adds no family
    // and leaves the choice to the defaults.
    const std::string family = ansiToUtf8(faceName);
    if (!family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    // Converts the 1..1000 weight scale to fontconfig's own weight scale.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Asks only for outline fonts, since create refuses any face that is not scalable.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration and default substitutions fill in what the pattern leaves open before
    // matching.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return found;
    }
    FcChar8* path = nullptr;
    FcChar8* matchedFamily = nullptr;
    int index = 0;
    // These strings belong to match, so they are copied into std::string before match is destroyed
    // below.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
        found.path = reinterpret_cast<const char*>(path);
    }
    if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch
        && matchedFamily != nullptr) {
        found.family = reinterpret_cast<const char*>(matchedFamily);
    }
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
        found.index = index;
    }
    FcPatternDestroy(match);
    return found;
}

FontFile fallbackFile()
{
    FontFile file;
    file.path = kFallbackPath;
    file.family = kFallbackFamily;
    file.fallback = true;
    return file;
}

} // namespace

int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    // A zero divisor gives -1.
    if (c == 0) {
        return -1;
    }
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t divisor = std::llabs(static_cast<int64_t>(c));
    // The product is formed in 64 bits and rounded half away from zero: mulDiv(7, 3, 2) is 11 and
    // mulDiv(-7, 3, 2) is -11.
    const int64_t magnitude = (std::llabs(product) + divisor / 2) / divisor;
    return static_cast<int32_t>((product < 0) != (c < 0) ? -magnitude : magnitude);
}

bool MemoryBitmap::create(int32_t width, int32_t height)
{
    // Out-of-range sizes leave an empty bitmap, so width and height read 0 after a failed create.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        m_width = 0;
        m_height = 0;
        m_pixels.clear();
        return false;
    }
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * height, 0u);
    return true;
}

void MemoryBitmap::fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixel)
{
    // Clips the rectangle to the bitmap, with 64-bit sums for x + width. For example x = -3 and
    // width 10 on an 8-wide bitmap fill columns 0 to 6, and a rectangle wholly outside fills
    // nothing.
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, m_width);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + height, m_height);
    for (int32_t row = top; row < bottom; ++row) {
        std::fill(this->row(row) + left, this->row(row) + right, pixel);
    }
}

FontFile resolveFontFile(const std::string& faceName, int32_t weight, bool italic)
{
    weight = normalWeight(weight);
    // Keyed on the normalised weight, so 0 and 400 share an entry; a lookup that ended on the
    // fallback is cached as the fallback.
    static std::map<std::tuple<std::string, int32_t, bool>, FontFile> resolved;
    const auto key = std::make_tuple(faceName, weight, italic);
    auto it = resolved.find(key);
    if (it != resolved.end()) {
        return it->second;
    }
    FontFile file = matchWithFontconfig(faceName, weight, italic);
    // Fontconfig may name no file or one that cannot be opened; the fallback is not probed here,
    // and create checks it when it opens it.
    if (file.path.empty() || !fileReadable(file.path)) {
        file = fallbackFile();
    }
    resolved.emplace(key, file);
    return file;
}

const char* fallbackFontPath()
{
    return kFallbackPath;
}

struct RasterFont::Impl {
    Library library;
    FT_Face face = nullptr;
    bool antialiased = false;
    bool emboldened = false;
    bool slanted = false;
    bool underline = false;
    bool strikeout = false;
    int32_t underlineTop = 0;
    int32_t strikeoutTop = 0;
    int32_t lineThickness = 1;
    // Whole-pixel advances per character, filled on first use; a glyph that fails to load is
    // cached as 0.
    std::unordered_map<char16_t, int32_t> advances;
    // The character whose outline the face's glyph slot holds, or -1.
    int32_t outlineOf = -1;

    ~Impl()
    {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }

    FT_Int32 loadFlags() const
    {
        // FT_LOAD_NO_BITMAP skips embedded bitmaps so every glyph comes from its outline; the
        // hinting target matches the render mode draw uses.
        return FT_LOAD_NO_BITMAP | (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    }

    // Loads the glyph of c into the face's slot with the synthetic styles
    // applied; false when FreeType refuses it.
    bool loadGlyph(char16_t c)
    {
        // When advance has just loaded the same character, draw reuses that outline instead of
        // loading it again.
        if (outlineOf == c) {
            return true;
        }
        // Cleared first so that a failed load does not leave the slot marked as holding the
        // previous character.
        outlineOf = -1;
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, loadFlags()) != 0) {
            return false;
        }
        // Emboldening also widens the glyph's advance, and the advance cache keeps that wider
        // value.
        if (emboldened) {
            FT_GlyphSlot_Embolden(face->glyph);
        }
        if (slanted) {
            FT_GlyphSlot_Oblique(face->glyph);
        }
        outlineOf = c;
        return true;
    }

    // Renders the outline in the slot, which holds a bitmap from then on.
    bool renderGlyph(FT_Render_Mode mode)
    {
        // After rendering, the slot holds a bitmap, so the next loadGlyph must load the outline
        // again even for the same character.
        outlineOf = -1;
        return FT_Render_Glyph(face->glyph, mode) == 0;
    }

    int32_t advance(char16_t c)
    {
        if (isControl(c)) {
            return 0;
        }
        auto it = advances.find(c);
        if (it != advances.end()) {
            return it->second;
        }
        const int32_t width = loadGlyph(c) ? from26Dot6(face->glyph->advance.x) : 0;
        advances.emplace(c, width);
        return width;
    }
};

RasterFont::RasterFont(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

RasterFont::~RasterFont() = default;

std::unique_ptr<RasterFont> RasterFont::create(const FontRequest& request, std::string& error)
{
    auto impl = std::make_unique<Impl>();
    impl->library = sharedLibrary(error);
    if (!impl->library) {
        return nullptr;
    }
    // Bold is decided on the normalised weight: 600 and 700 are bold, 500 is not.
    const bool bold = normalWeight(request.weight) >= kBoldWeight;
    FontFile file = resolveFontFile(request.faceName, request.weight, request.italic);
    // When the matched file fails to open, the fallback is tried, unless the fallback was the file
    // that failed.
    if (FT_New_Face(impl->library.get(), file.path.c_str(), file.index, &impl->face) != 0) {
        impl->face = nullptr;
        const std::string own = file.path;
        file = fallbackFile();
        if (own == file.path || FT_New_Face(impl->library.get(), file.path.c_str(), 0, &impl->face) != 0) {
            impl->face = nullptr;
            error = own == file.path
                ? "\"" + own + "\" is not a font file that can be read"
                : "neither \"" + own + "\" nor \"" + file.path + "\" is a font file that can be read";
            return nullptr;
        }
        logWarning("font: \"%s\" of face \"%s\" is not a font file that can be read; \"%s\" stands in",
            own.c_str(), request.faceName.c_str(), file.path.c_str());
    }
    FT_Face face = impl->face;
    // A face with zero em units would divide by zero in the size and scale below.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        error = "\"" + file.path + "\" is not an outline font";
        return nullptr;
    }

    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // When the OS/2 table gives a positive win ascent plus descent, those set the cell; otherwise
    // the face's ascender and descender do.
    const bool winMetrics
        = os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0;
    const double unitAscent = winMetrics ? os2->usWinAscent : face->ascender;
    const double unitDescent = winMetrics ? os2->usWinDescent : -face->descender;
    const double unitCell = std::max(unitAscent + unitDescent, 1.0);

    int32_t em = kDefaultHeight;
    // A negative height is the em size in pixels, a positive one is the cell height, and zero
    // takes the default of 12. For example a height of 16 with 2048 units per em and a 2500-unit
    // cell gives 16 × 2048 / 2500 = 13.1, so 13 px.
    if (request.height < 0) {
        em = -request.height;
    } else if (request.height > 0) {
        em = roundToInt(request.height * face->units_per_EM / unitCell);
    }
    // Clamped to 1..2048 so FreeType accepts the size.
    em = std::clamp(em, 1, kMaxEmPixels);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) {
        error = "\"" + file.path + "\" cannot be sized to " + std::to_string(em) + " pixels";
        return nullptr;
    }
    // Pixels per font unit, used for every metric below.
    const double scale = static_cast<double>(em) / face->units_per_EM;

    impl->antialiased = request.antialiased;
    // Bold and italic are synthesised only when the face itself lacks the style.
    impl->emboldened = bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    impl->slanted = request.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    impl->underline = request.underline;
    impl->strikeout = request.strikeout;

    std::unique_ptr<RasterFont> font(new RasterFont(std::move(impl)));
    font->m_file = file;
    font->m_pixelHeight = em;
    // For example em 13, 2048 units per em and an ascent of 1900 units give 12.06, rounded to 12.
    font->m_ascent = roundToInt(unitAscent * scale);
    font->m_descent = roundToInt(unitDescent * scale);

    Impl& state = *font->m_impl;
    state.lineThickness = std::max(1, roundToInt(face->underline_thickness * scale));
    // underline_position is negative below the baseline, so subtracting it moves the line down
    // from the ascent; both offsets are measured from the top of the cell.
    state.underlineTop = font->m_ascent - roundToInt(face->underline_position * scale);
    // Without a usable OS/2 strikeout position, a third of the ascent is used.
    const double strikeoutPosition = os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutPosition > 0
        ? os2->yStrikeoutPosition
        : unitAscent / 3.0;
    state.strikeoutTop = font->m_ascent - roundToInt(strikeoutPosition * scale);
    return font;
}

TextExtent RasterFont::measure(std::u16string_view text)
{
    TextExtent extent;
    // The height is always the full cell, even for empty text; control characters add no width.
    extent.cy = m_ascent + m_descent;
    for (char16_t c : text) {
        extent.cx += m_impl->advance(c);
    }
    return extent;
}

void RasterFont::draw(MemoryBitmap& bitmap, int32_t x, int32_t y, std::u16string_view text, uint32_t colour,
    uint32_t background)
{
    const TextExtent extent = measure(text);
    // The background covers only the measured box; glyph parts outside it are still drawn, clipped
    // to the bitmap.
    bitmap.fill(x, y, extent.cx, extent.cy, background);

    Impl& state = *m_impl;
    const FT_Render_Mode mode = state.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    const int32_t baseline = y + m_ascent;
    int32_t penX = x;
    for (char16_t c : text) {
        if (isControl(c)) {
            continue;
        }
        // Taken before loadGlyph, so a cache miss loads the glyph only once for both.
        const int32_t advance = state.advance(c);
        // A glyph that fails to load or render still moves the pen by its advance.
        if (!state.loadGlyph(c) || !state.renderGlyph(mode)) {
            penX += advance;
            continue;
        }
        const FT_GlyphSlot slot = state.face->glyph;
        const FT_Bitmap& glyph = slot->bitmap;
        const int32_t left = penX + slot->bitmap_left;
        // bitmap_top is the height above the baseline, so the glyph's first row lies that far
        // above it.
        const int32_t top = baseline - slot->bitmap_top;
        for (uint32_t gy = 0; gy < glyph.rows; ++gy) {
            const int32_t py = top + static_cast<int32_t>(gy);
            if (py < 0 || py >= bitmap.height()) {
                continue;
            }
            // The signed pitch, widened to ptrdiff_t, steps through rows whichever way the bitmap
            // runs.
            const unsigned char* source = glyph.buffer + static_cast<ptrdiff_t>(gy) * glyph.pitch;
            uint32_t* target = bitmap.row(py);
            for (uint32_t gx = 0; gx < glyph.width; ++gx) {
                const int32_t px = left + static_cast<int32_t>(gx);
                if (px < 0 || px >= bitmap.width()) {
                    continue;
                }
                uint32_t coverage = 0;
                if (glyph.pixel_mode == FT_PIXEL_MODE_MONO) {
                    // Mono bitmaps pack 8 pixels per byte, most significant bit first; a set bit
                    // counts as full coverage.
                    coverage = (source[gx >> 3] & (0x80u >> (gx & 7))) != 0 ? 255u : 0u;
                } else {
                    coverage = source[gx];
                }
                if (coverage == 255) {
                    target[px] = colour;
                } else if (coverage != 0) {
                    uint32_t blended = 0;
                    // Blends each of the three low bytes and leaves the top byte zero. For example
                    // coverage 128 with ink 255 over paper 0 gives (32640 + 127) / 255 = 128.
                    for (int shift = 0; shift <= 16; shift += 8) {
                        const uint32_t ink = (colour >> shift) & 0xFF;
                        const uint32_t paper = (target[px] >> shift) & 0xFF;
                        blended |= ((ink * coverage + paper * (255 - coverage) + 127) / 255) << shift;
                    }
                    target[px] = blended;
                }
            }
        }
        penX += advance;
    }
    if (state.underline) {
        // Lines span the measured width and are drawn after the glyphs, on top of them.
        bitmap.fill(x, y + state.underlineTop, extent.cx, state.lineThickness, colour);
    }
    if (state.strikeout) {
        bitmap.fill(x, y + state.strikeoutTop, extent.cx, state.lineThickness, colour);
    }
}

} // namespace platform
