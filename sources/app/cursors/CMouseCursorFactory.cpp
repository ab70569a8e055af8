/*
 * Draws the mouse cursor with one GUI element that the overlay manager holds, so every cursor
 * object sizes and moves that same element. The factory reads cursor names and their GUI materials
 * from the "Cursors" children of the game parameters. It then makes the cursor overlay and element
 * from a template. SetCursor replaces the factory's one owned CMouseCursor_Bitmap, whose
 * constructor puts its material on the shared element. Polled mouse positions are stored in the
 * factory and passed on to the current cursor.
 */
#include "app/cursors/CMouseCursorFactory.h"

#include "app/AppHooks.h"
#include "app/BaseLevel.h"
#include "app/CTorvane.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "render/device/CD3DDevice.h"

namespace {

const char* const kCursorTemplate = "CursorPanelTemplate";
const char* const kCursorElementName = "KelmoCursor";

// Without an application this gives the null attribute, so readTable finds no "Cursors" section,
// warns, and the table stays empty.
Attr::AttributeHandle applicationGameParams()
{
    const CTorvane* application = CTorvane::getInstance();
    return application != nullptr ? application->gameParams : Attr::nullAttribute();
}

} // namespace

// Every cursor gets the "MC_" prefix and the object name "DefaultCursor"; the kind that SetCursor
// compares against is kept apart in m_cursorName.
CMouseCursor::CMouseCursor(const std::string& cursorName)
    : CNamedObject("MC_")
    , m_cursorName(cursorName)
{
    setName("DefaultCursor");
}

// Always true; there is nothing to advance per tick.
bool CMouseCursor::update(double)
{
    return true;
}

gui_elements::GuiElement* CMouseCursor::readyElement()
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    gui_elements::GuiElement* element = overlays != nullptr ? overlays->getCursorElement() : nullptr;
    if (element == nullptr) {
        return nullptr;
    }
    // Lazily, once: initialising again empties the element's quad, which
    // only a change of position builds anew, and a still mouse makes none.
    if (!overlays->isCursorReady()) {
        element->initialise();
        overlays->setCursorReady(true);
    }
    return element;
}

// Only x and y reach the element; z, the wheel, is dropped. Even with a null position,
// readyElement has already run, so the element may still be initialised.
void CMouseCursor::setPosition(const float* position)
{
    gui_elements::GuiElement* element = readyElement();
    if (element != nullptr && position != nullptr) {
        element->setPosition(position[0], position[1]);
    }
}

void CMouseCursor::setPosition(float x, float y, float z)
{
    const float position[3] = { x, y, z };
    setPosition(position);
}

void CMouseCursor::setHeight(float height)
{
    if (gui_elements::GuiElement* element = readyElement()) {
        element->setHeight(height);
    }
}

void CMouseCursor::setWidth(float width)
{
    if (gui_elements::GuiElement* element = readyElement()) {
        element->setWidth(width);
    }
}

// The material is applied only here; an element made after this cursor keeps whatever material it
// already has.
CMouseCursor_Bitmap::CMouseCursor_Bitmap(const std::string& material, const std::string& cursorName)
    : CMouseCursor(cursorName)
    , m_material(material)
{
    const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    if (overlays != nullptr && overlays->getCursorElement() != nullptr) {
        overlays->getCursorElement()->setMaterialName(m_material);
    }
}

CMouseCursorFactory::CMouseCursorFactory()
    : CMouseCursorFactory(applicationGameParams())
{
}

// The table is read before the element is made, so cursor names resolve even when there is no GUI
// to draw them.
CMouseCursorFactory::CMouseCursorFactory(const Attr::AttributeHandle& gameParams)
{
    readTable(gameParams);
    createCursorElement();
}

CMouseCursorFactory::~CMouseCursorFactory()
{
    releaseCursor();
    m_table.clear();
}

// Each child's "Type" string, not the child's own name, becomes the key, so two kinds with the
// same type leave the later one's material in the table.
void CMouseCursorFactory::readTable(const Attr::AttributeHandle& gameParams)
{
    const Attr::AttributeHandle cursors = Attr::getChild(gameParams, "Cursors");
    if (cursors.isNull()) {
        logWarning("cursors: no \"Cursors\" section in the game parameters; no cursor can be shown");
        return;
    }
    for (auto it = Attr::childrenBegin(cursors); it != Attr::childrenEnd(cursors); ++it) {
        const Attr::AttributeHandle& kind = it->second;
        const std::string type = Attr::getStringValue(Attr::findChild(kind, "Type"), "");
        const std::string material = Attr::getStringValue(Attr::findChild(kind, "Material"), "");
        if (type.empty() || material.empty()) {
            logWarning("cursors: \"%s\" lacks its type or material; skipped", kind->name.c_str());
            continue;
        }
        m_table[type] = material;
    }
}

// The new element is marked ready at once, so readyElement never calls initialise on it. An
// earlier cursor element is only hidden, not removed, and stays in its overlay.
void CMouseCursorFactory::createCursorElement()
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    if (overlays == nullptr || elements == nullptr) {
        return;
    }
    overlays->createCursorOverlay();
    gui_elements::GuiElement* element
        = elements->createElementFromTemplate(kCursorTemplate, "", kCursorElementName, false);
    if (element == nullptr) {
        logError("cursors: no cursor element from the template \"%s\"", kCursorTemplate);
        return;
    }
    if (gui_elements::GuiElement* previous = overlays->getCursorElement()) {
        previous->hide();
    }
    overlays->setCursorElement(element);
    overlays->setCursorReady(true);
    if (gui_elements::Overlay* overlay = overlays->getCursorOverlay()) {
        overlay->add2D(element);
    }
    element->show();
}

// The attack cursor unit is cleared on every call, even for an unknown name or for the cursor that
// is already current.
bool CMouseCursorFactory::SetCursor(const std::string& name)
{
    if (TacticLevelBase* tactic = tacticLevel()) {
        tactic->clearAttackCursorUnit();
    }
    const auto entry = m_table.find(name);
    if (entry == m_table.end()) {
        return false;
    }
    // Asking for the current kind again keeps the cursor object and reports success.
    if (m_cursor != nullptr && m_cursor->getCursorName() == name) {
        return true;
    }
    // Releasing also hides the device's own cursor, before the new bitmap cursor takes over.
    releaseCursor();
    m_cursor = std::make_unique<CMouseCursor_Bitmap>(entry->second, name);
    // The last polled position is applied now, so the new kind does not wait for the next
    // setMousePosition to be placed.
    const float position[3] = { m_mousePosition.x, m_mousePosition.y, m_mousePosition.z };
    m_cursor->setPosition(position);
    return true;
}

std::string CMouseCursorFactory::getCursorName() const
{
    return m_cursor != nullptr ? m_cursor->getCursorName() : std::string();
}

bool CMouseCursorFactory::hasCursor(const std::string& name) const
{
    return m_table.count(name) != 0;
}

void CMouseCursorFactory::releaseCursor()
{
    m_cursor.reset();
    if (renderDevice != nullptr) {
        renderDevice->ShowCursor(FALSE);
    }
}

void CMouseCursorFactory::setMousePosition(const Vector3& position)
{
    // Stored even without a cursor, so a later SetCursor places its cursor here.
    m_mousePosition = position;
    if (m_cursor != nullptr) {
        const float xyz[3] = { position.x, position.y, position.z };
        m_cursor->setPosition(xyz);
    }
}
