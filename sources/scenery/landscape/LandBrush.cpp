#include "scenery/landscape/LandBrush.h"

#include "foundation/log/Log.h"
#include "foundation/xml/XmlValues.h"
#include "scenery/landscape/TgaImage.h"

namespace {

// 1 / 255 as the masks have always been scaled.
constexpr float kByteToWeight = 0.003921569f;

} // namespace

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
    cx = width / 2 - 1;
    cz = height / 2 - 1;
    mask.resize(image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t word = image.pixels[i];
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
            return false;
        }
        if (!addBrushFromTga(brushes, tga)) {
            logWarning(
                "brushes: %s: the mask %s does not load; the list ends there", xmlPath.c_str(), tga.c_str());
            return false;
        }
        brushes.back()->name = name;
    }
    return true;
}

LandBrush* findBrush(const LandBrushList& brushes, const std::string& name)
{
    for (const auto& brush : brushes) {
        if (brush->name == name) {
            return brush.get();
        }
    }
    return nullptr;
}
