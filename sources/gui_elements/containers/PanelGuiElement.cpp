/*
 * Implements the panel: parameter commands that read and write tiling, need_tiling, transparent,
 * autosize, full_screen and highlight_material through a panel's own getters and setters, and
 * geometry built in two steps: four corner positions from the derived rectangle, then texture
 * coordinates and colour from the material's first pass. Setting the material, the tiling or
 * need_tiling rebuilds the texture step, while full_screen rebuilds the positions. The two
 * geometry methods call each other: a texture update that finds fewer than four vertices builds
 * the positions first, and those resize the list to four before calling back, so the chain stops
 * after one round. Each update also tracks the extent of the children, and each render pass queues
 * the panel's own operation ahead of its children.
 */
#include "gui_elements/containers/PanelGuiElement.h"

#include "foundation/math/Color.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "gui_elements/materials/Material.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <vector>

namespace gui_elements {

const char* const PanelGuiElement::TypeName = "Panel";

namespace {

// The commands sit in the panel dictionary, so the target is cast to a panel without any check.
PanelGuiElement* panel(StringInterface* target)
{
    return static_cast<PanelGuiElement*>(target);
}

const PanelGuiElement* panel(const StringInterface* target)
{
    return static_cast<const PanelGuiElement*>(target);
}

class CmdTiling final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        // Writes "u v" separated by a space, which doSet reads back as two fields.
        return floatToText(panel(target)->getTileU()) + " " + floatToText(panel(target)->getTileV());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        // A value of "2 3" tiles 2 across and 3 down, while "2" alone tiles 2 both ways; an empty
        // first field leaves the tiling unchanged.
        std::vector<std::string> fields = split(value, "\t\n ");
        if (fields.empty() || fields[0].empty()) {
            return;
        }
        const float u = stringToFloat(fields[0]);
        panel(target)->setTiling(u, fields.size() > 1 ? stringToFloat(fields[1]) : u);
    }
};

class CmdNeedTiling final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return boolToString(panel(target)->getNeedTiling());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        panel(target)->setNeedTiling(stringToBool(value));
    }
};

class CmdTransparent final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return boolToString(panel(target)->isTransparent());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        panel(target)->setTransparent(stringToBool(value));
    }
};

class CmdAutosize final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return boolToString(panel(target)->isAutosize());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        panel(target)->setAutosize(stringToBool(value));
    }
};

class CmdFullScreen final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return boolToString(panel(target)->isFullScreen());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        panel(target)->setFullScreen(stringToBool(value));
    }
};

class CmdHighlightMaterial final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return panel(target)->getLightingMaterialName();
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        panel(target)->setLightingMaterial(value);
    }
};

} // namespace

PanelGuiElement::PanelGuiElement(const std::string& name)
    : GuiContainer(name)
{
    m_typeName = TypeName;
    m_renderOp.primitiveType = 5;
    // Parameters are added only when createParamDictionary returns true. The call is qualified, so
    // no override in a derived class is reached from the constructor.
    if (createParamDictionary("PanelGuiElement")) {
        PanelGuiElement::addBaseParameters();
    }
}

PanelGuiElement::~PanelGuiElement() = default;

void PanelGuiElement::addBaseParameters()
{
    // Function-local statics: one command object serves every panel and lives as long as the
    // program, which the dictionary needs because it keeps pointers to the commands.
    static const CmdTiling cmdTiling;
    static const CmdNeedTiling cmdNeedTiling;
    static const CmdTransparent cmdTransparent;
    static const CmdAutosize cmdAutosize;
    static const CmdFullScreen cmdFullScreen;
    static const CmdHighlightMaterial cmdHighlightMaterial;

    // The base entries are added first, so the panel entries come after left, top, material and
    // the rest.
    GuiElement::addBaseParameters();
    ParamDictionary* dictionary = getParamDictionary();
    if (dictionary == nullptr) {
        return;
    }
    dictionary->addParameter(
        ParameterDef { "tiling", "The number of times to repeat the background texture.", PT_STRING },
        &cmdTiling);
    dictionary->addParameter(
        ParameterDef { "need_tiling", "Repeat the background texture.", PT_BOOL }, &cmdNeedTiling);
    dictionary->addParameter(ParameterDef { "transparent",
                                 "Sets whether the panel is transparent, i.e. invisible itself but it's "
                                 "contents are still displayed.",
                                 PT_BOOL },
        &cmdTransparent);
    dictionary->addParameter(
        ParameterDef { "autosize", "Sets whether the panel is autosize.", PT_BOOL }, &cmdAutosize);
    dictionary->addParameter(
        ParameterDef { "full_screen", "Sets whether the panel is fullscreen.", PT_BOOL }, &cmdFullScreen);
    dictionary->addParameter(ParameterDef { "highlight_material", "", PT_STRING }, &cmdHighlightMaterial);
}

void PanelGuiElement::initialise()
{
    // Emptying the vertices makes the next texture update rebuild all four corners through
    // updatePositionGeometry.
    m_renderOp.vertices.clear();
    m_renderOp.primitiveType = 5;
}

void PanelGuiElement::setMaterialName(const std::string& name)
{
    // The base resolves the material, and the texture coordinates are then taken from its first
    // pass.
    GuiElement::setMaterialName(name);
    updateTextureGeometry();
}

void PanelGuiElement::setTiling(float u, float v)
{
    m_tileU = u;
    m_tileV = v;
    updateTextureGeometry();
}

void PanelGuiElement::setNeedTiling(bool needTiling)
{
    m_needTiling = needTiling;
    updateTextureGeometry();
}

// Switching it off keeps the size and position that full-screen sizing wrote.
void PanelGuiElement::setFullScreen(bool fullScreen)
{
    m_fullScreen = fullScreen;
    if (fullScreen) {
        updatePositionGeometry();
    }
}

void PanelGuiElement::updatePositionGeometry()
{
    const auto viewportW = static_cast<float>(viewportWidth());
    const auto viewportH = static_cast<float>(viewportHeight());
    if (m_fullScreen) {
        // Parent sizes above 1 count as pixels and are divided by the viewport. With a 1600-pixel
        // viewport, 800 becomes 0.5 while 0.75 stays 0.75; with no parent the viewport width gives
        // 1. The result is then capped at 1.
        float width = m_parent != nullptr ? m_parent->getRelativeWidth() : viewportW;
        float height = m_parent != nullptr ? m_parent->getRelativeHeight() : viewportH;
        if (width > 1.0f && viewportW > 0.0f) {
            width /= viewportW;
        }
        if (height > 1.0f && viewportH > 0.0f) {
            height /= viewportH;
        }
        m_relativeWidth = std::min(width, 1.0f);
        m_relativeHeight = std::min(height, 1.0f);
        m_relativeLeft = 0.0f;
        m_relativeTop = 0.0f;
        m_horizontalAlignment = GHA_LEFT;
        m_verticalAlignment = GVA_TOP;
        // The corner the quad starts from follows the values just set.
        _updateFromParent();
    }
    const float l = _getDerivedLeft(false);
    const float t = _getDerivedTop(false);
    float w = m_relativeWidth;
    float h = m_relativeHeight;
    // A relative size is a fraction of the parent's size, so width 0.5 inside a parent of width
    // 0.4 covers 0.2 of the viewport.
    if (m_metricsMode != GMM_PIXELS && m_parent != nullptr) {
        w *= m_parent->getRelativeWidth();
        h *= m_parent->getRelativeHeight();
    }
    std::vector<GuiVertex>& vertices = m_renderOp.vertices;
    if (vertices.size() < 4) {
        vertices.resize(4);
    }
    // With an 800-pixel viewport, l = 0.25 and w = 0.5, left is 199.5 and right is 599.5.
    const float left = viewportW * l - 0.5f;
    const float right = viewportW * (l + w) - 0.5f;
    const float top = viewportH * t - 0.5f;
    const float bottom = viewportH * (t + h) - 0.5f;
    // Corner order is top-left, bottom-left, top-right, bottom-right; the u and v arrays in
    // updateTextureGeometry use the same order.
    const float xs[4] = { left, left, right, right };
    const float ys[4] = { top, bottom, top, bottom };
    for (size_t i = 0; i < 4; ++i) {
        vertices[i].x = xs[i];
        vertices[i].y = ys[i];
        vertices[i].z = 1.0f;
        vertices[i].rhw = 1.0f;
    }
    updateTextureGeometry();
}

void PanelGuiElement::updateTextureGeometry()
{
    std::vector<GuiVertex>& vertices = m_renderOp.vertices;
    if (vertices.size() < 4) {
        updatePositionGeometry();
        return;
    }
    // The material name is copied even when no pass exists, and in that case coordinates and
    // colour stay as they were.
    m_renderOp.materialName = m_materialName;
    Pass* pass = m_material != nullptr ? m_material->getFirstPass() : nullptr;
    if (pass == nullptr) {
        return;
    }
    if (TextureUnit* unit = pass->getFirstTextureUnit()) {
        // The addressing mode is reset to 3 on every call and changes to 1 only for tiling whose
        // counts differ from 1.
        unit->setTextureAddressingMode(3);
        float us[4];
        float vs[4];
        if (m_needTiling) {
            TextureScreenRatio ratio;
            CTextureContainer* textures = CTextureContainer::getInstance();
            // When the texture's screen ratio is known and positive, the tile counts follow the
            // size: relative width 0.5 over a width ratio of 0.25 tiles 2 times. Otherwise the
            // tiling that was set stays.
            if (textures != nullptr && textures->getScreenRatio(unit->getFrameName(0), ratio)
                && ratio.widthRatio > 0.0f && ratio.heightRatio > 0.0f) {
                m_tileU = m_relativeWidth / ratio.widthRatio;
                m_tileV = m_relativeHeight / ratio.heightRatio;
            }
            const float tiledU[4] = { 0.0f, 0.0f, m_tileU, m_tileU };
            const float tiledV[4] = { 0.0f, m_tileV, 0.0f, m_tileV };
            std::copy(tiledU, tiledU + 4, us);
            std::copy(tiledV, tiledV + 4, vs);
            if (m_tileU != 1.0f || m_tileV != 1.0f) {
                unit->setTextureAddressingMode(1);
            }
        } else {
            // Without tiling, the corners take the unit's texture rectangle, so a sub-image of the
            // texture is shown stretched.
            const TextureRect& rect = unit->getTextureRect();
            const float rectU[4] = { rect.left, rect.left, rect.right, rect.right };
            const float rectV[4] = { rect.top, rect.bottom, rect.top, rect.bottom };
            std::copy(rectU, rectU + 4, us);
            std::copy(rectV, rectV + 4, vs);
        }
        for (size_t i = 0; i < 4; ++i) {
            vertices[i].u = us[i];
            vertices[i].v = vs[i];
        }
    }
    // Every corner gets the pass's diffuse colour, even when the pass has no texture unit.
    const uint32_t colour = colorToARGB(pass->getDiffuse());
    for (size_t i = 0; i < 4; ++i) {
        vertices[i].colour = colour;
    }
}

void PanelGuiElement::_update()
{
    GuiContainer::_update();
    // The extent is recomputed only when the child count changes; moving or resizing a child while
    // the count stays the same leaves it stale.
    if (m_children.size() == m_lastChildCount) {
        return;
    }
    m_childrenExtentWidth = 0.0f;
    m_childrenExtentHeight = 0.0f;
    // Children at left 0.1 with width 0.3 and at left 0.5 with width 0.2 give an extent width of
    // 0.7.
    for (const GuiElement* child : m_children) {
        m_childrenExtentWidth
            = std::max(m_childrenExtentWidth, child->getRelativeLeft() + child->getRelativeWidth());
        m_childrenExtentHeight
            = std::max(m_childrenExtentHeight, child->getRelativeTop() + child->getRelativeHeight());
    }
    if (m_autosize) {
        m_relativeWidth = std::max(m_relativeWidth, m_childrenExtentWidth);
        m_relativeHeight = std::max(m_relativeHeight, m_childrenExtentHeight);
        // Growth marks the geometry dirty, so the next update rebuilds the quad at the new size.
        _positionsOutOfDate();
    }
    m_lastChildCount = static_cast<uint32_t>(m_children.size());
}

void PanelGuiElement::_updateRenderQueue(GuiRenderQueue& queue)
{
    if (testFlag(GEF_VISIBLE) && !m_transparent && !m_materialName.empty()) {
        m_renderOp.frame = m_animationFrame;
        m_renderOp.zOrder = m_zOrder;
        // The queue holds a pointer to this panel's operation, so the entry is only good while the
        // panel exists; the panel is queued before its children.
        queue.push_back(&m_renderOp);
    }
    GuiContainer::_updateRenderQueue(queue);
}

} // namespace gui_elements
