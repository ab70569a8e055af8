// Text drawn into memory bitmaps: our stand-in for the GDI calls the GUI
// fonts make (a memory DC with a 32-bit DIB section, CreateFont,
// GetTextExtentPoint32W and TextOut), over FreeType and fontconfig.
//
// Windows face names ("Verdana", "Arial", "Arial Unicode MS") are resolved
// through fontconfig to installed fonts; when nothing usable matches, the
// fixed fallback DejaVu Sans is used. Bold and italic that the chosen file
// lacks are synthesised, as GDI does. Sizes follow GDI: a negative height is
// the character (em) height in pixels, a positive one the cell height, and
// measured extents are whole pixels with the cell height (ascent + descent)
// as cy. Glyphs are drawn without antialiasing unless asked for.
//
// Nothing here logs: failures come back as texts for the caller to report.
// Main thread only (FreeType faces are not shared between threads).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Logical dots per inch of a standard Windows screen (LOGPIXELSY).
constexpr int32_t kScreenDpi = 96;

// a * b / c rounded to the nearest integer, halves away from zero, in 64
// bits; -1 when c is 0 (as the Win32 MulDiv).
int32_t mulDiv(int32_t a, int32_t b, int32_t c);

// A top-down 32-bit bitmap, the DIB section stand-in. Pixels are words
// 0x00RRGGBB (bytes blue, green, red, unused), all 0 after create.
class MemoryBitmap {
public:
    static constexpr int32_t kMaxSide = 16384;

    // False, leaving the bitmap empty, for a side below 1 or above kMaxSide.
    bool create(int32_t width, int32_t height);
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    uint32_t* row(int32_t y) { return m_pixels.data() + static_cast<size_t>(y) * m_width; }
    const uint32_t* row(int32_t y) const { return m_pixels.data() + static_cast<size_t>(y) * m_width; }
    // Fills the part of the rectangle that lies inside the bitmap.
    void fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixel);

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
};

// What CreateFont takes, as far as the GUI fonts use it.
struct FontRequest {
    std::string faceName;
    // < 0: character height in pixels; > 0: cell height; 0: a default of 12 pixels.
    int32_t height = 0;
    // 100 to 900 as GDI (400 normal, 700 bold); 0 counts as 400.
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool antialiased = false;
};

struct TextExtent {
    int32_t cx = 0;
    int32_t cy = 0;
};

// The file chosen for a face name.
struct FontFile {
    std::string path;
    int32_t index = 0;
    // The family fontconfig matched ("DejaVu Sans"), or the fallback's.
    std::string family;
    // True when fontconfig had nothing usable and the fixed fallback is used.
    bool fallback = false;
};

// The installed font fontconfig matches best for the face name, the GDI
// weight and italic; the fixed fallback when it matches nothing that
// exists. Results are kept for the process's lifetime.
FontFile resolveFontFile(const std::string& faceName, int32_t weight, bool italic);

// The path of the fixed fallback (DejaVu Sans), for callers that report it.
const char* fallbackFontPath();

class RasterFont {
public:
    ~RasterFont();
    RasterFont(const RasterFont&) = delete;
    RasterFont& operator=(const RasterFont&) = delete;

    // Opens the font the request names. Null, with the reason in `error`,
    // when neither the resolved file nor the fallback opens.
    static std::unique_ptr<RasterFont> create(const FontRequest& request, std::string& error);

    // GetTextExtentPoint32W: the sum of the hinted advances and the cell height.
    TextExtent measure(std::u16string_view text);
    // TextOut with an opaque background and top-left alignment: fills the
    // text's extent at (x, y) with `background`, then draws the glyphs in
    // `colour` (pixels 0x00RRGGBB), clipped to the bitmap. Antialiased
    // pixels blend the two colours by coverage.
    void draw(MemoryBitmap& bitmap, int32_t x, int32_t y, std::u16string_view text, uint32_t colour,
        uint32_t background);

    const FontFile& file() const { return m_file; }
    int32_t ascent() const { return m_ascent; }
    int32_t descent() const { return m_descent; }
    int32_t pixelHeight() const { return m_pixelHeight; }

private:
    struct Impl;
    explicit RasterFont(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
    FontFile m_file;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    int32_t m_pixelHeight = 0;
};

} // namespace platform
