// OverlayManager: the registry of overlays and the hub of the toolkit.
//
// It owns the event dispatcher and finds the element under a point for it,
// keeps the one modal overlay (z-order 50000 while modal), the cursor
// overlay and the tooltip, the global key listeners and the per-frame time
// listeners, reads the ".overlay" scripts, and once per frame queues the
// visible elements of every shown overlay of its draw index for drawing.
// Overlay names are compared in lower case. Elements are the GuiManager's,
// never the overlays'. Main thread only; no locks.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/resources/Resource.h"
#include "gui_elements/elements/GuiRenderOp.h"
#include "gui_elements/events/EventTargets.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ScriptTextCursor;

namespace gui_types {
class MediaCenter;
class StringInterface;
} // namespace gui_types

namespace gui_elements {

class EventDispatcher;
class FrameListener;
class GuiContainer;
class GuiElement;
class KeyListener;
class MouseListener;
class MouseMotionListener;
class Overlay;

class OverlayManager : public ResourceMgr,
                       public QCC::Singleton<OverlayManager>,
                       public TargetManager,
                       public EventTarget {
public:
    static constexpr uint16_t kModalZOrder = 50000;
    static constexpr uint16_t kCursorZOrder = 999;

    OverlayManager();
    // Deletes the dispatcher and forgets the listeners; the overlays go with
    // the registry. Elements are not destroyed.
    ~OverlayManager() override;

    // A new hidden overlay (z-order 100), registered and loaded but not yet
    // in the draw index; null when the name is taken.
    Overlay* create(const std::string& name);
    // The overlay of that name, or null.
    Overlay* getOverlay(const std::string& name) const;

    // The topmost element at the point over every shown overlay, in name
    // order (equal z-orders: the first name wins). With a modal overlay only
    // it is searched while modality is respected; respecting it also skips
    // event-transparent overlays. The cursor overlay never answers.
    GuiElement* getElementAt(float x, float y, bool pick, bool respectModality);
    GuiElement* pickElementAt(float x, float y);
    PositionTarget* getPositionTargetAt(float x, float y, bool respectModality) override;

    // Every input event: the tooltip first, then the dispatcher; what the
    // dispatcher leaves goes to the global key listeners (2500 keyPressed,
    // 2501 keyReleased).
    void processEvent(GuiEvent* event) override;

    void addKeyListener(KeyListener* listener);
    void removeKeyListener(KeyListener* listener);
    void addTimeListener(FrameListener* listener);
    void removeTimeListener(FrameListener* listener);

    // Makes the overlay (or none) modal and returns the modal overlay it replaces.
    Overlay* setModalOverlay(Overlay* overlay);
    Overlay* getModalOverlay() const { return m_modalOverlay; }
    bool isModalOpen() const;

    // "CursorLevelOverlay" at z-order 999, shown and event transparent, with
    // the cursor element when there is one. Never in the draw index.
    void createCursorOverlay();
    void setToolTip(GuiElement* element, MouseMotionListener* motionListener);
    GuiElement* getToolTipElement() const { return m_toolTipElement; }

    // A new size re-lays out every drawn overlay and sets viewportChanged
    // for the frame; the same size clears it.
    void setViewportSize(int32_t width, int32_t height);
    // The frame's render queue: emptied, filled from the draw index in
    // ascending z-order, then the time listeners are told the time.
    void _queueOverlaysForRendering(int32_t width, int32_t height);
    // The queue the frame presentation draws; its storage is kept.
    GuiRenderQueue& getRenderQueue() { return m_renderQueue; }

    // Every file of the extension the virtual file system lists.
    void loadScripts(const std::string& extension);
    // Parses one file, once per process; false when it was not read now
    // (parsed before, missing, empty, or part of an include cycle).
    bool loadScriptFile(const std::string& name);
    // Parses one script text; `fileName` names it in messages.
    void parseScript(const void* data, size_t size, const std::string& fileName);

    bool isTranslateOnCreate() const { return m_translateOnCreate; }
    void setTranslateOnCreate(bool on) { m_translateOnCreate = on; }
    gui_types::MediaCenter* getSoundPlayer() const { return m_soundPlayer; }
    void setSoundPlayer(gui_types::MediaCenter* player) { m_soundPlayer = player; }
    gui_types::StringInterface* getTextTranslator() const { return m_textTranslator; }
    void setTextTranslator(gui_types::StringInterface* translator) { m_textTranslator = translator; }
    EventDispatcher* getDispatcher() const { return m_dispatcher.get(); }
    GuiElement* getCursorElement() const { return m_cursorElement; }
    void setCursorElement(GuiElement* element) { m_cursorElement = element; }
    Overlay* getCursorOverlay() const { return m_cursorOverlay; }
    bool isCursorReady() const { return m_cursorReady; }
    void setCursorReady(bool ready) { m_cursorReady = ready; }
    float getViewportAspect() const { return m_viewportAspect; }
    // The screen's width / height until the next new viewport size sets it.
    void setViewportAspect(float aspect) { m_viewportAspect = aspect; }
    int32_t getViewportWidth() const { return m_viewportWidth; }
    int32_t getViewportHeight() const { return m_viewportHeight; }
    bool isViewportChanged() const { return m_viewportChanged; }
    // Overlays drawn, by ascending z-order, as lower-cased names.
    const std::multimap<uint16_t, std::string>& getZOrderIndex() const { return m_zOrderIndex; }
    std::multimap<uint16_t, std::string>& zOrderIndex() { return m_zOrderIndex; }
    const std::vector<std::string>& getParsedScripts() const { return m_parsedScripts; }

private:
    struct ScriptReader;

    // Looks a name up that is lower-cased already (the draw index's), without copying it.
    Overlay* overlayByKey(const std::string& lowerCaseName) const;

    // A container or element header opens an element block (true); false
    // for any other line.
    bool parseChildren(
        ScriptReader& reader, const std::string& line, Overlay* overlay, bool isTemplate, GuiElement* parent);
    void parseNewElement(ScriptReader& reader, const std::string& type, const std::string& name,
        Overlay* overlay, bool isTemplate, const std::string& baseTemplate, GuiElement* parent);
    void parseAttrib(ScriptReader& reader, const std::string& line, Overlay* overlay);
    void parseElementAttrib(ScriptReader& reader, const std::string& line, GuiElement* element);
    void parseInclude(ScriptReader& reader, const std::string& line);
    bool skipToNextOpenBrace(ScriptReader& reader);
    bool skipToNextCloseBrace(ScriptReader& reader);
    // Skips the rest of a block whose "{" was read, nested blocks included.
    void skipBlock(ScriptReader& reader);
    void closeOverlay(Overlay* overlay);

    bool m_translateOnCreate = true;
    gui_types::MediaCenter* m_soundPlayer = nullptr;
    gui_types::StringInterface* m_textTranslator = nullptr;
    std::multimap<uint16_t, std::string> m_zOrderIndex;
    std::unique_ptr<EventDispatcher> m_dispatcher;
    GuiElement* m_cursorElement = nullptr;
    Overlay* m_cursorOverlay = nullptr;
    Overlay* m_modalOverlay = nullptr;
    bool m_cursorReady = false;
    float m_viewportAspect = 1.0f;
    GuiElement* m_toolTipElement = nullptr;
    MouseMotionListener* m_toolTipMotionListener = nullptr;
    MouseListener* m_toolTipMouseListener = nullptr;
    std::vector<KeyListener*> m_keyListeners;
    std::vector<FrameListener*> m_timeListeners;
    int32_t m_viewportWidth = 0;
    int32_t m_viewportHeight = 0;
    bool m_viewportChanged = false;
    std::vector<std::string> m_parsedScripts;
    // Files whose parse has not returned yet, to stop include cycles.
    std::vector<const void*> m_scriptsInProgress;
    GuiRenderQueue m_renderQueue;
};

} // namespace gui_elements
