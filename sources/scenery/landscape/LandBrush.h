// Land brushes: masks of weights 0 to 1 that the editor paints textures,
// colours and heights with. The list starts with a built-in square and takes
// the grey-scale TGA masks of "Data\LandTextures\Brushes.xml" behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLandscapeCellMap;

class LandBrush {
public:
    // The default brush: "Default square 3", a 2 x 2 block of ones in a 4 x 4 mask.
    LandBrush();

    // The mask from a TGA: weight (red + green + blue) / 3 / 255 of each
    // pixel, the name the path, the centre just up and left of the middle.
    bool loadTga(const std::string& path);

    // Blends the texture into the cells under the brush (strength * 0.05 a
    // mask step), matches the corners the cells share, gives corners left
    // without any weight the texture outright, and normalises a margin of
    // two cells around the brush.
    void paintTexture(
        CLandscapeCellMap& cells, int32_t col, int32_t row, int32_t textureId, float strength) const;
    // Takes the texture's weight off the cells under the brush.
    void eraseTexture(
        CLandscapeCellMap& cells, int32_t col, int32_t row, int32_t textureId, float strength) const;
    // Blends the colour (ARGB) into the corner colours by percent * mask.
    void paintColor(CLandscapeCellMap& cells, int32_t col, int32_t row, float percent, uint32_t color) const;

    float weight(int32_t x, int32_t y) const { return mask[static_cast<size_t>(x + y * width)]; }

    int32_t width = 0;
    int32_t height = 0;
    std::string name;
    // width * height weights, row by row.
    std::vector<float> mask;
    // The mask cell placed on the brush position: the brush covers columns
    // c - cx .. c - cx + width - 1 and rows r - cz .. r - cz + height - 1.
    int32_t cx = 0;
    int32_t cz = 0;
};

// The brushes in order, the default first.
using LandBrushList = std::vector<std::unique_ptr<LandBrush>>;

// A list holding the default brush alone.
LandBrushList makeBrushList();
// Appends the brushes of the XML file, in file order, named by their "Name".
// False when the file does not read, has no "Brushes", or a brush has no
// "Tga" or a mask that does not load: the brushes before it stay.
bool loadBrushes(LandBrushList& brushes, const std::string& xmlPath);
// Appends a brush made from the TGA; false, and nothing appended, when it does not load.
bool addBrushFromTga(LandBrushList& brushes, const std::string& tgaPath);
// The first brush named exactly `name`, or null.
LandBrush* findBrush(const LandBrushList& brushes, const std::string& name);
