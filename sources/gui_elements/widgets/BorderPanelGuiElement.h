// BorderPanelGuiElement: a panel with a frame. Besides the panel's own quad
// it draws four bands along the inside of its edges with a second material,
// the border material, each band showing that material's whole texture
// rectangle stretched. Band widths are given per edge in the element's
// metrics. The base of scroll bars and of the composite widgets that carry
// a frame (tooltips, list boxes, combo boxes, the hypertext panel).
// Type name "BorderPanel", dictionary "BorderPanelGuiElement".
#pragma once

#include "gui_elements/containers/PanelGuiElement.h"

#include <cstdint>
#include <string>

namespace gui_elements {

class BorderPanelGuiElement : public PanelGuiElement {
public:
    static const char* const TypeName;

    class CmdBorderSize;
    class CmdBorderMaterial;
    class CmdEnableBorder;

    explicit BorderPanelGuiElement(const std::string& name);
    ~BorderPanelGuiElement() override;

    // The panel's quad, then the 16 vertices of the bands.
    void updatePositionGeometry() override;
    void addBaseParameters() override;
    void initialise() override;
    // In pixel metrics, the relative band sizes follow the pixel ones.
    void _updateFromParent() override;
    // Switching to pixels takes the relative band sizes as pixel counts.
    void setMetricsMode(int32_t mode) override;
    // Nothing at all (children neither) while hidden or transparent; else
    // the panel, then the frame one z-order step above it.
    void _updateRenderQueue(GuiRenderQueue& queue) override;

    // In the element's metrics: pixel counts (truncated) in pixel metrics,
    // fractions of the viewport otherwise.
    void setBorderSize(float left, float right, float top, float bottom);
    float getLeftBorderSize() const;
    float getRightBorderSize() const;
    float getTopBorderSize() const;
    float getBottomBorderSize() const;
    // Rebuilds the frame at once.
    void setBorderMaterialName(const std::string& name);
    const std::string& getBorderMaterialName() const { return m_borderMaterialName; }
    void setBorderEnabled(bool enabled) { m_borderEnabled = enabled; }
    bool isBorderEnabled() const { return m_borderEnabled; }
    const GuiRenderOp& borderRenderOperation() const { return m_borderRenderOp; }

protected:
    float m_relativeBorderLeft = 0.0f;
    float m_relativeBorderRight = 0.0f;
    float m_relativeBorderTop = 0.0f;
    float m_relativeBorderBottom = 0.0f;
    uint16_t m_pixelBorderLeft = 0;
    uint16_t m_pixelBorderRight = 0;
    uint16_t m_pixelBorderTop = 0;
    uint16_t m_pixelBorderBottom = 0;
    std::string m_borderMaterialName;
    GuiRenderOp m_borderRenderOp;
    bool m_borderEnabled = true;
};

} // namespace gui_elements
