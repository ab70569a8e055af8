// GuiElement: the base of every interface element.
//
// An element is named (its full name, under which the GuiManager registers
// it), has its attributes as named text parameters (StringInterface), a flag
// word, a position and size in relative screen units or in whole pixels
// with an alignment against its parent, a material, a wide caption and
// tooltip, a colour and a table of interface sounds. It is a mouse target,
// a motion target and an action target for the event dispatcher.
//
// Coordinates: the viewport is 1.0 wide and 1.0 high, x to the right and y
// downward from the top-left corner. An element in pixel metrics keeps
// whole-pixel values and derives its relative ones from the viewport size.
//
// Scripts reach elements through object tables (gamegui's GUI script
// classes); a destroyed element's tables stop working.
//
// Ownership: elements are made and destroyed only by the GuiManager and
// live in overlays, which supply the viewport, the text translator and the
// sound player through the overlay manager. The material belongs to the
// material manager. Main thread only.
#pragma once

#include "foundation/FlagObject.h"
#include "foundation/math/Color.h"
#include "foundation/script/ScriptBound.h"
#include "gui_elements/elements/GuiRenderOp.h"
#include "gui_elements/elements/StringInterface.h"
#include "gui_elements/events/EventTargets.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <map>
#include <string>

namespace gui_elements {

class GuiContainer;
class Material;
class Overlay;
class TextureUnit;
class ToolTipListener;
struct MouseEvent;

// Bits of an element's flag word.
enum : uint32_t {
    GEF_EVENT_TRANSPARENT = 0x1, // never takes events; skipped by picking that asks so
    GEF_VISIBLE = 0x2, // the element's own flag (see isVisible)
    GEF_CLONEABLE = 0x4, // copied when its parent is copied from a template
    GEF_OFFSET_BY_PRESS = 0x8, // read by buttons
    GEF_POSITION_DIRTY = 0x10,
    GEF_GEOMETRY_DIRTY = 0x20,
    GEF_ENABLED = 0x40, // mouse and action events are delivered
    GEF_TEMPLATE = 0x80, // owned by the template map, never shown
    GEF_LIGHTING = 0x100, // the lighting child blinks
};
constexpr uint32_t kNewElementFlags = GEF_VISIBLE | GEF_CLONEABLE | GEF_OFFSET_BY_PRESS | GEF_POSITION_DIRTY
    | GEF_GEOMETRY_DIRTY | GEF_ENABLED;

// Metrics modes; any value but GMM_PIXELS is relative.
enum : int32_t { GMM_RELATIVE = 0, GMM_PIXELS = 1 };
// Alignments against the parent.
enum : int32_t { GHA_LEFT = 0, GHA_CENTER = 1, GHA_RIGHT = 2 };
enum : int32_t { GVA_TOP = 0, GVA_CENTER = 1, GVA_BOTTOM = 2 };
// Tooltip placement.
enum : int32_t { TT_FREE = 0, TT_RIGHT = 1 };

class GuiRenderable {
public:
    // Copies the element's render operation into the caller's record.
    virtual void getRenderOperation(GuiRenderOp& operation) const = 0;

protected:
    ~GuiRenderable() = default;
};

class GuiElement : public StringInterface,
                   public MouseTarget,
                   public MouseMotionTarget,
                   public ActionTarget,
                   public GuiRenderable,
                   public QCC::FlagObject<uint32_t>,
                   public ScriptMgr::ScriptBound {
public:
    explicit GuiElement(const std::string& name);
    // Releases the element's own data; not its children, not its material.
    ~GuiElement() override;
    GuiElement(const GuiElement&) = delete;
    GuiElement& operator=(const GuiElement&) = delete;

    // Rebuilds the render geometry after a change of size or position.
    virtual void updatePositionGeometry() = 0;
    // Registers the base parameters ("left" ... "sound") in the dictionary.
    virtual void addBaseParameters();
    // One step of the lighting blink; _update runs it while it is on.
    virtual void updateLighting();
    // Sets up the render operation; called once after construction.
    virtual void initialise() = 0;
    virtual void destroyChildren() { }
    // Caption and tooltip through the overlay manager's translator, while
    // its translate switch is on; false when nothing was translated.
    virtual bool translateTexts();
    // Containers make a blinking lighting child; nothing for a leaf.
    virtual void setLightingMaterial(const std::string&) { }
    virtual void show();
    virtual void hide();
    virtual void setEnabled(bool enabled);
    // The top-left corner; in pixels only when asked and in pixel metrics.
    virtual float _getDerivedLeft(bool inPixels);
    virtual float _getDerivedTop(bool inPixels);
    virtual const std::string& getMaterialName() const { return m_materialName; }
    // An unknown name leaves the element without material (drawn without one).
    virtual void setMaterialName(const std::string& name);
    virtual void _positionsOutOfDate();
    // Every frame while the overlay is shown: position, geometry, lighting.
    virtual void _update();
    virtual void _updateFromParent();
    virtual void _notifyParent(GuiContainer* parent, Overlay* overlay);
    // Takes the overlay's z-order in the high 16 bits and the counter in the
    // low ones, then increments the counter.
    virtual void _notifyZOrder(uint16_t& counter);
    virtual void _notifyViewport() { _updateFromParent(); }
    virtual void setCaption(const WString& caption);
    virtual WString getCaption() const { return m_caption; }
    virtual void setToolTip(const WString& tooltip) { m_toolTip = tooltip; }
    virtual WString getToolTip() const { return m_toolTip; }
    virtual void setColour(const Color& colour) { m_colour = colour; }
    virtual Color getColour() const { return m_colour; }
    // Switching to pixels takes the relative values as pixel counts;
    // switching to relative converts nothing.
    virtual void setMetricsMode(int32_t mode);
    virtual int32_t getMetricsMode() const { return m_metricsMode; }
    virtual void setHorizontalAlignment(int32_t alignment);
    virtual int32_t getHorizontalAlignment() const { return m_horizontalAlignment; }
    virtual void setVerticalAlignment(int32_t alignment);
    virtual int32_t getVerticalAlignment() const { return m_verticalAlignment; }
    // Point test in relative units against the derived rectangle as stored,
    // or the circle of the element's width when the contain radius is > 0.
    virtual bool contains(float x, float y) const;
    // The element itself when it contains the point, else null; null at once
    // for an event-transparent element when asked to skip those.
    virtual GuiElement* findElementAt(float x, float y, bool skipTransparent);
    virtual GuiElement* pickElementAt(float x, float y, bool skipTransparent);
    virtual bool isContainer() const { return false; }
    virtual bool isCloneable() const { return testFlag(GEF_CLONEABLE); }
    virtual void setCloneable(bool cloneable) { setFlag(GEF_CLONEABLE, cloneable); }
    // Texture animation tick; panels then queue their drawing.
    virtual void _updateRenderQueue(GuiRenderQueue& queue);
    // Text widgets return their text.
    virtual WString getText() const { return WString(); }
    virtual const std::string& getTypeName() const { return m_typeName; }

    // Event intake (the mouse, motion and action parts share it).
    void processEvent(GuiEvent* event) override;
    // Own left and top in the element's metrics; the parent's mouse-target part.
    float getLeft() const override;
    float getTop() const override;
    PositionTarget* getPositionTargetParent() const override;

    // Geometry in the element's own metrics: pixel values are rounded to
    // whole pixels. Each marks the position dirty only when a value changed.
    void setLeft(float left);
    void setTop(float top);
    void setWidth(float width);
    void setHeight(float height);
    void setPosition(float left, float top);
    void setDimensions(float width, float height);
    // Width and height in the element's own metrics.
    float getWidth() const;
    float getHeight() const;
    float getRelativeLeft() const { return m_relativeLeft; }
    float getRelativeTop() const { return m_relativeTop; }
    float getRelativeWidth() const { return m_relativeWidth; }
    float getRelativeHeight() const { return m_relativeHeight; }
    float getPixelLeft() const { return m_pixelLeft; }
    float getPixelTop() const { return m_pixelTop; }
    float getPixelWidth() const { return m_pixelWidth; }
    float getPixelHeight() const { return m_pixelHeight; }

    // The visible flag is set, every ancestor is visible and the overlay,
    // if any, is shown.
    bool isVisible() const;
    bool isEnabled() const { return testFlag(GEF_ENABLED); }
    bool isEventTransparent() const { return testFlag(GEF_EVENT_TRANSPARENT); }
    bool isTemplate() const { return testFlag(GEF_TEMPLATE); }

    // Starts (shows the lighting child) or stops (hides it) the blink.
    void setLighting(bool on);
    // Through the parent, or the overlay for a root; false otherwise.
    bool bringToFront();
    // Copies the template's parameters and, container to container, its
    // cloneable children: an instance's copies are named after it, a
    // template's keep the child's name unless `namedAfterThis` (a template
    // derived by name, whose source's children may be registered).
    void copyFromTemplate(GuiElement* source, bool namedAfterThis = false);
    // mouseClicked, mousePressed (with the "press" sound), ... by id.
    void fireMouseEvent(MouseEvent* event);

    // The sound key for an event name ("press", "enter"), or "".
    const std::string& getSound(const std::string& eventName) const;
    void setSound(const std::string& eventName, const std::string& soundKey);
    // Every entry as name|key| in name order; "" for an empty table.
    std::string getSoundTableText() const;

    const std::string& getName() const { return m_name; }
    GuiContainer* getParent() const { return m_parent; }
    Overlay* getOverlay() const { return m_overlay; }
    uint32_t getZOrder() const { return m_zOrder; }
    int32_t getAnimationFrame() const { return m_animationFrame; }
    Material* getMaterial() const { return m_material; }
    TextureUnit* getFirstTextureUnit() const { return m_firstTextureUnit; }
    int32_t getToolTipType() const { return m_toolTipType; }
    void setToolTipType(int32_t type) { m_toolTipType = type; }
    float getContainRadius() const { return m_containRadius; }
    void setContainRadius(float radius) { m_containRadius = radius; }
    ToolTipListener* getToolTipListener() const { return m_toolTipListener; }
    void setToolTipListener(ToolTipListener* listener) { m_toolTipListener = listener; }
    const std::string& getLightingMaterialName() const { return m_lightingMaterialName; }
    GuiElement* getLightingChild() const { return m_lightingChild; }
    // The owner sets both before starting a blink; duration 0 blinks until stopped.
    void setBlinkTiming(uint32_t intervalMs, uint32_t durationMs);
    uint32_t getBlinkInterval() const { return m_blinkInterval; }
    uint32_t getBlinkDuration() const { return m_blinkDuration; }

    // The element as the dispatcher and the listeners see it.
    PositionTarget* asPositionTarget() { return static_cast<MouseTarget*>(this); }
    const PositionTarget* asPositionTarget() const { return static_cast<const MouseTarget*>(this); }

protected:
    // The overlay manager's viewport in whole pixels (0 without a manager).
    static int32_t viewportWidth();
    static int32_t viewportHeight();

    uint32_t m_lastBlinkToggle = 0;
    uint32_t m_blinkStart = 0;
    int32_t m_toolTipType = TT_FREE;
    std::string m_lightingMaterialName;
    GuiElement* m_lightingChild = nullptr;
    uint32_t m_blinkInterval = 0;
    uint32_t m_blinkDuration = 0;
    float m_relativeLeft = 0.0f;
    float m_relativeTop = 0.0f;
    float m_relativeWidth = 0.0f;
    float m_relativeHeight = 0.0f;
    std::string m_materialName;
    std::string m_name;
    int32_t m_animationFrame = 0;
    uint32_t m_lastFrameChange = 0;
    Material* m_material = nullptr;
    TextureUnit* m_firstTextureUnit = nullptr;
    WString m_caption;
    WString m_toolTip;
    Color m_colour { 1.0f, 1.0f, 1.0f, 1.0f };
    std::string m_typeName = "BasGuieElement";
    std::map<std::string, std::string> m_sounds;
    int32_t m_metricsMode = GMM_RELATIVE;
    int32_t m_horizontalAlignment = GHA_LEFT;
    int32_t m_verticalAlignment = GVA_TOP;
    float m_pixelTop = 0.0f;
    float m_pixelLeft = 0.0f;
    float m_pixelWidth = 0.0f;
    float m_pixelHeight = 0.0f;
    GuiContainer* m_parent = nullptr;
    Overlay* m_overlay = nullptr;
    float m_derivedLeft = 0.0f;
    float m_derivedTop = 0.0f;
    uint32_t m_zOrder = 0;
    float m_containRadius = -1.0f;
    ToolTipListener* m_toolTipListener = nullptr;

private:
    // Stores one coordinate in the element's metrics; true when it changed.
    bool storeCoordinate(float value, float& pixel, float& relative);
    void markPositionChanged();
};

// A pixel value as the element keeps it: rounded half away from zero and
// wrapped into a signed 16-bit range (non-finite values give 0).
float roundToPixel(float value);

} // namespace gui_elements
