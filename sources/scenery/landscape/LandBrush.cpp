/*
 * Builds and applies the editor's land brushes. A brush is a width x height grid of weights,
 * either the built-in square or the grey average of a TGA; loadBrushes appends one brush per XML
 * entry and stops at the first bad one. The paint functions place mask cell (cx, cz) on the target
 * cell and visit every map cell whose four corners fall on mask entries, so a W x H mask touches
 * (W - 1) x (H - 1) cells. paintTexture then matches shared corners, fills corners left empty and
 * normalises; eraseTexture and paintColor change only the cells under the mask.
 */
#include "scenery/landscape/LandBrush.h"

#include "foundation/log/Log.h"
#include "foundation/xml/XmlValues.h"
#include "scenery/landscape/CLandscapeCellMap.h"
#include "scenery/landscape/TgaImage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// 1 / 255 as the masks have always been scaled.
constexpr float kByteToWeight = 0.003921569f;

} // namespace

// Ones at mask entries (1, 1) to (2, 2) with cx = cz = 1: the target cell gets weight 1 on all
// four corners and its eight neighbours get partial corners.
LandBrush::LandBrush()
    : width(4)
    , height(4)
    , name("Default square 3")
    , mask { 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0 }
    , cx(1)
    , cz(1)
{
}

bool LandBrush::loadTga(const std::string& path)
{
    TgaImage image;
    if (!image.load(path)) {
        return false;
    }
    name = path;
    width = image.width;
    height = image.height;
    // An 8 x 8 TGA gets centre (3, 3), a 5 x 5 one (1, 1).
    cx = width / 2 - 1;
    cz = height / 2 - 1;
    mask.resize(image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t word = image.pixels[i];
        // Integer mean of the three channels: (10 + 11 + 12) / 3 gives 11, so white gives weight
        // 1.0 and grey 128 about 0.502.
        const int grey = (TgaImage::red(word) + TgaImage::green(word) + TgaImage::blue(word)) / 3;
        mask[i] = static_cast<float>(grey) * kByteToWeight;
    }
    return true;
}

LandBrushList makeBrushList()
{
    LandBrushList brushes;
    brushes.push_back(std::make_unique<LandBrush>());
    return brushes;
}

bool addBrushFromTga(LandBrushList& brushes, const std::string& tgaPath)
{
    auto brush = std::make_unique<LandBrush>();
    if (!brush->loadTga(tgaPath)) {
        return false;
    }
    brushes.push_back(std::move(brush));
    return true;
}

bool loadBrushes(LandBrushList& brushes, const std::string& xmlPath)
{
    XmlDescription document;
    const TiXmlElement* list = document.load(xmlPath, "Brushes");
    if (list == nullptr) {
        return false;
    }
    for (const TiXmlElement* brush = xmlFindChild(list, "Brush"); brush != nullptr;
         brush = xmlNextSibling(brush, "Brush")) {
        const std::string name = xmlGetAttribute(xmlFindChild(brush, "Name"), "value", std::string());
        const std::string tga = xmlGetAttribute(xmlFindChild(brush, "Tga"), "value", std::string());
        if (tga.empty()) {
            logWarning("brushes: %s: a brush without \"Tga\" ends the list", xmlPath.c_str());
            // Returning here keeps the brushes appended so far; later entries are not read.
            return false;
        }
        if (!addBrushFromTga(brushes, tga)) {
            logWarning(
                "brushes: %s: the mask %s does not load; the list ends there", xmlPath.c_str(), tga.c_str());
            return false;
        }
        // The TGA path that loadTga set as name is replaced by the XML name, which is empty when
        // the entry has no "Name".
        brushes.back()->name = name;
    }
    return true;
}

LandBrush* findBrush(const LandBrushList& brushes, const std::string& name)
{
    for (const auto& brush : brushes) {
        // With duplicate names the earliest brush in the list wins.
        if (brush->name == name) {
            return brush.get();
        }
    }
    return nullptr;
}

namespace {

// Channels as bytes / 255, rounded back to the nearest byte.
float channelOf(uint32_t color, int shift)
{
    return static_cast<float>((color >> shift) & 0xFFu) / 255.0f;
}

uint32_t colorToARGB(float a, float r, float g, float b)
{
    // Values clamp to 0 .. 1 before rounding: 1.2 gives 255, 0.5 gives 127.5 rounded to 128.
    auto byte
        = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Calls fn(cell, mask values at its corners 0 .. 3) for every cell under the
// brush's mask squares that lies inside the map.
template <typename Fn>
void forEachMaskedCell(const LandBrush& brush, CLandscapeCellMap& cells, int32_t col, int32_t row, Fn&& fn)
{
    const int32_t left = col - brush.cx;
    const int32_t top = row - brush.cz;
    // Cell (j, i) of the brush reads mask entries (j, i), (j + 1, i), (j, i + 1), (j + 1, i + 1)
    // as corners 0 to 3, so the loops stop one short of the mask size; cells off the map are
    // skipped, not shifted.
    for (int32_t i = 0; i <= brush.height - 2; ++i) {
        for (int32_t j = 0; j <= brush.width - 2; ++j) {
            if (cells.contains(left + j, top + i)) {
                const std::array<float, 4> m = { brush.weight(j, i), brush.weight(j + 1, i),
                    brush.weight(j, i + 1), brush.weight(j + 1, i + 1) };
                fn(cells.cellAt(left + j, top + i), m);
            }
        }
    }
}

uint32_t blendColor(uint32_t old, uint32_t color, float f)
{
    const int shifts[4] = { 24, 16, 8, 0 };
    float mixed[4];
    for (int k = 0; k < 4; ++k) {
        // Each channel, alpha included, moves linearly: old red 0, new red 255 and f 0.5 give 0.5,
        // stored as 128; f 0 keeps the old colour.
        mixed[k] = f * channelOf(color, shifts[k]) + (1.0f - f) * channelOf(old, shifts[k]);
    }
    return colorToARGB(mixed[0], mixed[1], mixed[2], mixed[3]);
}

} // namespace

void LandBrush::paintTexture(
    CLandscapeCellMap& cells, int32_t col, int32_t row, int32_t textureId, float strength) const
{
    const int32_t left = col - cx;
    const int32_t top = row - cz;
    // Strength 10 adds 0.5 times the mask weight to each corner.
    const float k = strength * 0.05f;
    forEachMaskedCell(*this, cells, col, row, [&](LandscapeCell& cell, const std::array<float, 4>& m) {
        cell.addLayerWeight(textureId, k * m[0], k * m[1], k * m[2], k * m[3]);
    });
    // The matching reaches one cell past the masked cells (0 .. size - 2) on every side, since
    // those neighbours share corners with the edited cells.
    for (int32_t i = -1; i <= height - 1; ++i) {
        for (int32_t j = -1; j <= width - 1; ++j) {
            cells.matchNeighbourCorners(left + j, top + i);
        }
    }
    // Corners the matching left without any texture take this one whole.
    std::vector<std::pair<int32_t, int32_t>> filled;
    for (int32_t i = -1; i <= height - 1; ++i) {
        for (int32_t j = -1; j <= width - 1; ++j) {
            if (!cells.contains(left + j, top + i)) {
                continue;
            }
            LandscapeCell& cell = cells.cellAt(left + j, top + i);
            // An empty corner gives this texture weight 10 on all four corners of the cell, and
            // the cell is listed so its neighbours can be matched to it afterwards.
            for (size_t corner : { 2u, 3u, 0u, 1u }) {
                float sum = 0.0f;
                for (const TextureLayer& layer : cell.layers) {
                    sum += layer.weights[corner];
                }
                if (sum < 0.001f) {
                    cell.addLayerWeight(textureId, 10.0f, 10.0f, 10.0f, 10.0f);
                    filled.emplace_back(left + j, top + i);
                }
            }
        }
    }
    for (const auto& [c, r] : filled) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            for (int32_t dz = -1; dz <= 1; ++dz) {
                cells.matchNeighbourCorners(c + dx, r + dz);
            }
        }
    }
    // Normalisation comes last and reaches one cell past the matching loops, so the corners that
    // matching around filled cells (-1 .. size - 1, plus one) changed are included.
    for (int32_t i = -2; i <= height; ++i) {
        for (int32_t j = -2; j <= width; ++j) {
            if (cells.contains(left + j, top + i)) {
                cells.cellAt(left + j, top + i).normalizeLayerWeights();
            }
        }
    }
}

void LandBrush::eraseTexture(
    CLandscapeCellMap& cells, int32_t col, int32_t row, int32_t textureId, float strength) const
{
    // Unlike painting, erasing neither matches shared corners nor normalises.
    const float k = strength * 0.05f;
    forEachMaskedCell(*this, cells, col, row, [&](LandscapeCell& cell, const std::array<float, 4>& m) {
        cell.subtractLayerWeight(textureId, k * m[0], k * m[1], k * m[2], k * m[3]);
    });
}

void LandBrush::paintColor(
    CLandscapeCellMap& cells, int32_t col, int32_t row, float percent, uint32_t color) const
{
    // 50 percent under a mask weight of 0.5 gives f = 0.25 at that corner; percents above 100
    // clamp to 1.
    const float t = std::clamp(percent * 0.01f, 0.0f, 1.0f);
    forEachMaskedCell(*this, cells, col, row, [&](LandscapeCell& cell, const std::array<float, 4>& m) {
        for (size_t corner = 0; corner < 4; ++corner) {
            cell.colors[corner] = blendColor(cell.colors[corner], color, t * m[corner]);
        }
    });
}
