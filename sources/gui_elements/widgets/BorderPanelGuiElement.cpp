/*
 * Draws a border of four textured bands around a panel's area, with its own material. The border
 * sizes are kept both as 16-bit pixel counts and as fractions of the viewport. setBorderSize
 * writes the set that belongs to the current metrics mode, and in pixel mode _updateFromParent
 * derives the fractions from the pixels. updatePositionGeometry builds the panel's geometry and
 * then sixteen vertices in m_borderRenderOp from these sizes. _updateRenderQueue queues that
 * operation after the panel's, one z-order above it.
 */
#include "gui_elements/widgets/BorderPanelGuiElement.h"

#include "foundation/log/Log.h"
#include "foundation/math/Color.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "gui_elements/materials/Material.h"
#include "gui_elements/materials/MaterialManager.h"
#include "gui_elements/overlays/OverlayManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gui_elements {

const char* const BorderPanelGuiElement::TypeName = "BorderPanel";

namespace {

BorderPanelGuiElement* border(StringInterface* target)
{
    // Parameter commands receive the element as its StringInterface base; addBaseParameters
    // registers them for border panels, so the target is taken to be one.
    return static_cast<BorderPanelGuiElement*>(target);
}

const BorderPanelGuiElement* border(const StringInterface* target)
{
    return static_cast<const BorderPanelGuiElement*>(target);
}

// A band width as the 16-bit pixel fields keep it, truncated toward zero.
uint16_t pixelBand(float value)
{
    // NaN and infinities give 0 instead of an undefined conversion.
    if (!std::isfinite(value)) {
        return 0;
    }
    // Truncation, then a clamp to the uint16_t range: 3.9 gives 3, -2 gives 0 and 70000 gives
    // 65535.
    return static_cast<uint16_t>(std::clamp(std::trunc(value), 0.0f, 65535.0f));
}

// Four bands of four corners each.
constexpr size_t kBorderVertices = 16;

} // namespace

class BorderPanelGuiElement::CmdBorderSize final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        const BorderPanelGuiElement* panel = border(target);
        // Sizes come in the current metrics mode: whole pixels in pixel mode, viewport fractions
        // otherwise.
        return floatToText(panel->getLeftBorderSize()) + " " + floatToText(panel->getRightBorderSize()) + " "
            + floatToText(panel->getTopBorderSize()) + " " + floatToText(panel->getBottomBorderSize());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        BorderPanelGuiElement* panel = border(target);
        const std::vector<std::string> parts = split(value, "\t\n ");
        float sizes[4] = { panel->getLeftBorderSize(), panel->getRightBorderSize(), panel->getTopBorderSize(),
            panel->getBottomBorderSize() };
        size_t given = 0;
        // Reading stops after four values, at the end of the parts or at the first empty part; "2
        // 4" sets left 2 and right 4.
        for (; given < 4 && given < parts.size() && !parts[given].empty(); ++given) {
            sizes[given] = stringToFloat(parts[given]);
        }
        if (given < 4) {
            // Sizes the text leaves out keep their values.
            logWarning("border panel \"%s\": \"border_size\" \"%s\" gives %zu of the four sizes",
                panel->getName().c_str(), value.c_str(), given);
        }
        // All four sizes go through setBorderSize together, which marks the geometry dirty once.
        panel->setBorderSize(sizes[0], sizes[1], sizes[2], sizes[3]);
    }
};

class BorderPanelGuiElement::CmdBorderMaterial final : public CCmdString<BorderPanelGuiElement> {
public:
    CmdBorderMaterial()
        : CCmdString(
            &BorderPanelGuiElement::getBorderMaterialName, &BorderPanelGuiElement::setBorderMaterialName)
    {
    }
};

class BorderPanelGuiElement::CmdEnableBorder final : public CCmdBool<BorderPanelGuiElement> {
public:
    CmdEnableBorder()
        : CCmdBool(&BorderPanelGuiElement::isBorderEnabled, &BorderPanelGuiElement::setBorderEnabled)
    {
    }
};

BorderPanelGuiElement::BorderPanelGuiElement(const std::string& name)
    : PanelGuiElement(name)
{
    m_typeName = TypeName;
    m_borderRenderOp.primitiveType = 5;
    // The dictionary is shared by name; the parameters are added only when createParamDictionary
    // reports true, and the qualified call runs this class's version.
    if (createParamDictionary("BorderPanelGuiElement")) {
        BorderPanelGuiElement::addBaseParameters();
    }
}

BorderPanelGuiElement::~BorderPanelGuiElement() = default;

void BorderPanelGuiElement::addBaseParameters()
{
    // Function-local statics: one command object of each kind, shared by every border panel's
    // dictionary entries.
    static const CmdBorderSize cmdBorderSize;
    static const CmdBorderMaterial cmdBorderMaterial;
    static const CmdEnableBorder cmdEnableBorder;

    // Panel parameters first, then the border ones.
    PanelGuiElement::addBaseParameters();
    ParamDictionary* dictionary = getParamDictionary();
    if (dictionary == nullptr) {
        return;
    }
    dictionary->addParameter(ParameterDef { "border_size",
                                 "The sizes of the borders relative to the screen size, in the order left, "
                                 "right, top, bottom.",
                                 PT_STRING },
        &cmdBorderSize);
    dictionary->addParameter(
        ParameterDef { "border_material", "The material to use for the border.", PT_STRING },
        &cmdBorderMaterial);
    dictionary->addParameter(ParameterDef { "border_enable", "", PT_STRING }, &cmdEnableBorder);
}

void BorderPanelGuiElement::initialise()
{
    PanelGuiElement::initialise();
    // The border vertices are rebuilt by updatePositionGeometry, which grows the list back to
    // sixteen.
    m_borderRenderOp.vertices.clear();
    m_borderRenderOp.primitiveType = 5;
}

void BorderPanelGuiElement::setBorderSize(float left, float right, float top, float bottom)
{
    // In pixel mode only the pixel fields change, truncated by pixelBand; the fractions follow at
    // the next _updateFromParent.
    if (m_metricsMode == GMM_PIXELS) {
        m_pixelBorderLeft = pixelBand(left);
        m_pixelBorderRight = pixelBand(right);
        m_pixelBorderTop = pixelBand(top);
        m_pixelBorderBottom = pixelBand(bottom);
    } else {
        m_relativeBorderLeft = left;
        m_relativeBorderRight = right;
        m_relativeBorderTop = top;
        m_relativeBorderBottom = bottom;
    }
    // The border is rebuilt at the next update, not here.
    setFlag(GEF_GEOMETRY_DIRTY, true);
}

float BorderPanelGuiElement::getLeftBorderSize() const
{
    // Pixel sizes read back as whole numbers, so a set 3.7 reads as 3.
    return m_metricsMode == GMM_PIXELS ? static_cast<float>(m_pixelBorderLeft) : m_relativeBorderLeft;
}

float BorderPanelGuiElement::getRightBorderSize() const
{
    return m_metricsMode == GMM_PIXELS ? static_cast<float>(m_pixelBorderRight) : m_relativeBorderRight;
}

float BorderPanelGuiElement::getTopBorderSize() const
{
    return m_metricsMode == GMM_PIXELS ? static_cast<float>(m_pixelBorderTop) : m_relativeBorderTop;
}

float BorderPanelGuiElement::getBottomBorderSize() const
{
    return m_metricsMode == GMM_PIXELS ? static_cast<float>(m_pixelBorderBottom) : m_relativeBorderBottom;
}

void BorderPanelGuiElement::setBorderMaterialName(const std::string& name)
{
    m_borderMaterialName = name;
    m_borderRenderOp.materialName = name;
    // Unlike the size setters, a material change rebuilds the geometry at once.
    updatePositionGeometry();
}

void BorderPanelGuiElement::setMetricsMode(int32_t mode)
{
    // Setting the same mode again converts nothing.
    if (mode == m_metricsMode) {
        return;
    }
    // The base class switches the mode before the pixel fields are filled.
    PanelGuiElement::setMetricsMode(mode);
    if (mode == GMM_PIXELS) {
        m_pixelBorderLeft = pixelBand(m_relativeBorderLeft);
        m_pixelBorderRight = pixelBand(m_relativeBorderRight);
        m_pixelBorderTop = pixelBand(m_relativeBorderTop);
        m_pixelBorderBottom = pixelBand(m_relativeBorderBottom);
    }
}

void BorderPanelGuiElement::_updateFromParent()
{
    const OverlayManager* overlays = OverlayManager::getInstance();
    const bool viewportChanged = overlays != nullptr && overlays->isViewportChanged();
    // Fractions follow the pixels only in pixel mode, and only when the element moved, was resized
    // or the viewport changed.
    if (m_metricsMode == GMM_PIXELS
        && (testFlag(GEF_GEOMETRY_DIRTY) || testFlag(GEF_POSITION_DIRTY) || viewportChanged)) {
        const int32_t w = viewportWidth();
        const int32_t h = viewportHeight();
        // A viewport without size keeps the old fractions; 8 pixels on an 800-pixel-wide viewport
        // give 0.01.
        if (w > 0 && h > 0) {
            m_relativeBorderLeft = static_cast<float>(m_pixelBorderLeft) / static_cast<float>(w);
            m_relativeBorderRight = static_cast<float>(m_pixelBorderRight) / static_cast<float>(w);
            m_relativeBorderTop = static_cast<float>(m_pixelBorderTop) / static_cast<float>(h);
            m_relativeBorderBottom = static_cast<float>(m_pixelBorderBottom) / static_cast<float>(h);
        }
        // Set before the panel's own update below, which then sees the geometry as dirty.
        setFlag(GEF_GEOMETRY_DIRTY, true);
    }
    PanelGuiElement::_updateFromParent();
}

void BorderPanelGuiElement::updatePositionGeometry()
{
    PanelGuiElement::updatePositionGeometry();
    // Without border or material the border vertices stay as they were.
    if (!m_borderEnabled || m_borderMaterialName.empty()) {
        return;
    }
    const auto w = static_cast<float>(viewportWidth());
    const auto h = static_cast<float>(viewportHeight());
    float left = static_cast<float>(m_pixelBorderLeft);
    float right = static_cast<float>(m_pixelBorderRight);
    float top = static_cast<float>(m_pixelBorderTop);
    float bottom = static_cast<float>(m_pixelBorderBottom);
    // In relative mode the fractions become pixels: 0.01 on 800 pixels is 8.
    if (m_metricsMode != GMM_PIXELS) {
        left = w * m_relativeBorderLeft;
        right = w * m_relativeBorderRight;
        top = h * m_relativeBorderTop;
        bottom = h * m_relativeBorderBottom;
    }
    const float x0 = _getDerivedLeft(false);
    const float y0 = _getDerivedTop(false);
    float extentW = m_relativeWidth;
    float extentH = m_relativeHeight;
    // In relative mode the size is a fraction of the parent's, so it is scaled by the parent's
    // relative size; pixel mode takes m_relativeWidth and m_relativeHeight as they stand.
    if (m_metricsMode != GMM_PIXELS && m_parent != nullptr) {
        extentW *= m_parent->getRelativeWidth();
        extentH *= m_parent->getRelativeHeight();
    }
    // Edges in screen pixels, shifted by half a pixel: x0 0.1 and extentW 0.5 on 800 pixels give l
    // 79.5 and r 479.5.
    const float l = x0 * w - 0.5f;
    const float r = (x0 + extentW) * w - 0.5f;
    const float t = y0 * h - 0.5f;
    const float b = (y0 + extentH) * h - 0.5f;

    MaterialManager* materials = MaterialManager::getInstance();
    Material* material = materials != nullptr ? materials->getMaterial(m_borderMaterialName) : nullptr;
    Pass* pass = material != nullptr ? material->getFirstPass() : nullptr;
    // A missing manager, material or pass leaves the vertices untouched.
    if (pass == nullptr) {
        return;
    }
    TextureRect rect;
    // Without a texture unit the default TextureRect serves as coordinates.
    if (TextureUnit* unit = pass->getFirstTextureUnit()) {
        rect = unit->getTextureRect();
        unit->setTextureAddressingMode(3);
    }
    std::vector<GuiVertex>& vertices = m_borderRenderOp.vertices;
    // The list never shrinks here; the first sixteen entries are written below.
    if (vertices.size() < kBorderVertices) {
        vertices.resize(kBorderVertices);
    }
    // Each band: top-left, bottom-left, top-right, bottom-right. The top and
    // bottom bands span the full width, the side bands fill between them.
    const float bands[4][4] = {
        { l, t, r, t + top },
        { l, b - bottom, r, b },
        { l, t + top, l + left, b - bottom },
        { r - right, t + top, r, b - bottom },
    };
    // Every vertex takes the pass's diffuse colour packed as ARGB.
    const uint32_t colour = colorToARGB(pass->getDiffuse());
    // With l 79.5, r 479.5, t 59.5, b 259.5, top and bottom 10 and left 8, the top band spans y
    // 59.5 to 69.5 and the left band x 79.5 to 87.5 between y 69.5 and 249.5.
    for (size_t band = 0; band < 4; ++band) {
        const float x[4] = { bands[band][0], bands[band][0], bands[band][2], bands[band][2] };
        const float y[4] = { bands[band][1], bands[band][3], bands[band][1], bands[band][3] };
        // Every band maps the whole texture rectangle, stretched over its size.
        const float u[4] = { rect.left, rect.left, rect.right, rect.right };
        const float v[4] = { rect.top, rect.bottom, rect.top, rect.bottom };
        for (size_t corner = 0; corner < 4; ++corner) {
            // Band n fills vertices 4n to 4n + 3.
            GuiVertex& vertex = vertices[band * 4 + corner];
            vertex.x = x[corner];
            vertex.y = y[corner];
            vertex.z = 1.0f;
            vertex.rhw = 1.0f;
            vertex.u = u[corner];
            vertex.v = v[corner];
            vertex.colour = colour;
        }
    }
}

void BorderPanelGuiElement::_updateRenderQueue(GuiRenderQueue& queue)
{
    // A hidden or transparent element queues nothing, not even the panel.
    if (!testFlag(GEF_VISIBLE) || m_transparent) {
        return;
    }
    PanelGuiElement::_updateRenderQueue(queue);
    if (m_borderEnabled && !m_borderMaterialName.empty()) {
        m_borderRenderOp.frame = m_animationFrame;
        // One z-order above the panel's; the queue keeps the operation's address, so it must stay
        // valid as long as the queue uses it.
        m_borderRenderOp.zOrder = m_zOrder + 1;
        queue.push_back(&m_borderRenderOp);
    }
}

} // namespace gui_elements
