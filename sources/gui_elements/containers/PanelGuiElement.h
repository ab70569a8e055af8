// PanelGuiElement: the container that draws: a textured, coloured quad over
// the element's derived rectangle, with optional tiling, transparency,
// growth to its children and full-screen sizing. Every visible widget is a
// panel or derives from one. Type name "Panel", dictionary "PanelGuiElement".
#pragma once

#include "gui_elements/containers/GuiContainer.h"

namespace gui_elements {

class PanelGuiElement : public GuiContainer {
public:
    static const char* const TypeName;

    explicit PanelGuiElement(const std::string& name);
    ~PanelGuiElement() override;

    // Four vertices over the derived rectangle, half a pixel up and left so
    // that texels meet pixel centres; then the texture coordinates.
    void updatePositionGeometry() override;
    void addBaseParameters() override;
    void initialise() override;
    void setMaterialName(const std::string& name) override;
    // The container's update; then, when the child count changed, the
    // children's extent, which an autosize panel grows to (never shrinks).
    void _update() override;
    // Queues the panel (visible, not transparent, with a material name) and
    // then its children.
    void _updateRenderQueue(GuiRenderQueue& queue) override;
    void getRenderOperation(GuiRenderOp& operation) const override { operation = m_renderOp; }

    // Texture coordinates and colour from the material's first pass and unit.
    virtual void updateTextureGeometry();

    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }
    float getTileU() const { return m_tileU; }
    float getTileV() const { return m_tileV; }
    void setTiling(float u, float v);
    bool getNeedTiling() const { return m_needTiling; }
    void setNeedTiling(bool needTiling);
    bool isFullScreen() const { return m_fullScreen; }
    // Switching it on sizes the panel at once.
    void setFullScreen(bool fullScreen);
    bool isAutosize() const { return m_autosize; }
    void setAutosize(bool autosize) { m_autosize = autosize; }
    float getChildrenExtentWidth() const { return m_childrenExtentWidth; }
    float getChildrenExtentHeight() const { return m_childrenExtentHeight; }
    const GuiRenderOp& renderOperation() const { return m_renderOp; }

protected:
    GuiRenderOp m_renderOp;
    bool m_transparent = false;
    float m_tileU = 1.0f;
    float m_tileV = 1.0f;
    bool m_needTiling = false;
    bool m_fullScreen = false;
    float m_childrenExtentWidth = 0.0f;
    float m_childrenExtentHeight = 0.0f;
    bool m_autosize = false;
    uint32_t m_lastChildCount = 0;
};

} // namespace gui_elements
