// Mouse cursors. The cursor is drawn by the GUI: one element made from the
// template "CursorPanelTemplate", alone in the topmost overlay
// "CursorLevelOverlay", follows the mouse and wears the material of the
// current cursor kind. CMouseCursorFactory reads the kinds (cursor name to
// GUI material) from the "Cursors" section of "GameParams.xml", owns the
// current cursor and switches it by name. Without an overlay manager or a
// cursor element the cursors keep their names and draw nothing. Main
// thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "render/objects/CNamedObject.h"

#include <map>
#include <memory>
#include <string>

namespace gui_elements {
class GuiElement;
}

class CMouseCursor : public CNamedObject {
public:
    explicit CMouseCursor(const std::string& cursorName);
    ~CMouseCursor() override = default;

    // Once per tick; no cursor kind animates.
    virtual bool update(double frameCount);
    // x and y in back-buffer pixels: the cursor element's left and top.
    virtual void setPosition(const float* position);
    virtual void setPosition(float x, float y, float z);
    virtual void setHeight(float height);
    virtual void setWidth(float width);

    const std::string& getCursorName() const { return m_cursorName; }

protected:
    // Readies the cursor element for drawing; null when there is none.
    static gui_elements::GuiElement* readyElement();

private:
    std::string m_cursorName;
};

class CMouseCursor_Bitmap : public CMouseCursor {
public:
    // Puts the material on the cursor element.
    CMouseCursor_Bitmap(const std::string& material, const std::string& cursorName);
    ~CMouseCursor_Bitmap() override = default;

    const std::string& getMaterialName() const { return m_material; }

private:
    std::string m_material;
    [[maybe_unused]] uint8_t m_flag = 1; // kept with the record, read by nothing yet
};

class CMouseCursorFactory : public QCC::Singleton<CMouseCursorFactory> {
public:
    // Reads the cursor table from the application's game parameters and
    // makes the cursor overlay and element when the GUI exists.
    CMouseCursorFactory();
    // The same with a given "GameParams" node (tests).
    explicit CMouseCursorFactory(const Attr::AttributeHandle& gameParams);
    ~CMouseCursorFactory() override;
    CMouseCursorFactory(const CMouseCursorFactory&) = delete;
    CMouseCursorFactory& operator=(const CMouseCursorFactory&) = delete;

    // Makes the named kind current; false (nothing changes) for an unknown
    // name, "" included.
    bool SetCursor(const std::string& name);
    // The current cursor's name; empty when there is none.
    std::string getCursorName() const;
    bool hasCursor(const std::string& name) const;
    // Deletes the current cursor; hides the device's own cursor either way.
    void releaseCursor();

    // The input poll's position (x, y pixels, z the wheel), passed on to the
    // current cursor.
    void setMousePosition(const Vector3& position);
    const Vector3& getMousePosition() const { return m_mousePosition; }
    CMouseCursor_Bitmap* getCursor() const { return m_cursor.get(); }
    const std::map<std::string, std::string>& getCursorTable() const { return m_table; }

private:
    void readTable(const Attr::AttributeHandle& gameParams);
    void createCursorElement();

    std::unique_ptr<CMouseCursor_Bitmap> m_cursor;
    Vector3 m_mousePosition;
    std::map<std::string, std::string> m_table;
};
