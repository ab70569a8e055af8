/*
 * Builds table cells as GUI elements made from a named template and registered with the
 * GuiManager. The base constructor makes, sizes, parents and shows the element. The derived
 * constructors then find their picture and text children by the name "cell name/child name"
 * through findChild, which puts each found child in pixel metrics and lets events pass through it.
 * Derived setPosition and setSize call the base version first, then place their children from the
 * element's size. The methods check their element pointers for null, so a cell whose template
 * failed does nothing.
 */
#include "gamegui/widgets/CBaseCell.h"

#include "foundation/log/Log.h"
#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/text/TextAreaGuiElement.h"

#include <cstdint>

using gui_elements::GuiElement;
using gui_elements::GuiManager;

namespace {

void makePixelAndTransparent(GuiElement* element)
{
    element->setMetricsMode(gui_elements::GMM_PIXELS);
    element->setFlag(gui_elements::GEF_EVENT_TRANSPARENT, true);
}

} // namespace

CBaseCell::CBaseCell(const std::string& templateName, gui_elements::GuiContainer* parent,
    const std::string& highlightMaterial, const std::string& normalMaterial)
    : m_highlightMaterial(highlightMaterial)
    , m_normalMaterial(normalMaterial)
{
    GuiManager* manager = GuiManager::getInstance();
    // The address is written as a decimal integer, so two live cells never share a name; a cell
    // made after another is destroyed can take its name again.
    const std::string name = templateName + std::to_string(reinterpret_cast<uintptr_t>(this));
    m_element
        = manager ? manager->createElementFromTemplate(templateName, "BorderPanel", name, false) : nullptr;
    if (m_element == nullptr) {
        logWarning("CBaseCell: cannot make the cell \"%s\" from the template \"%s\"", name.c_str(),
            templateName.c_str());
        return;
    }
    m_element->setDimensions(100.0f, 25.0f);
    m_element->setPosition(100.0f, 100.0f);
    if (parent != nullptr) {
        parent->addChild(m_element);
    }
    m_element->show();
    // Applied after show, once the element is in its parent.
    makePixelAndTransparent(m_element);
}

CBaseCell::~CBaseCell()
{
    GuiManager* manager = GuiManager::getInstance();
    if (m_element != nullptr && manager != nullptr) {
        // Destroyed by the name made in the constructor, in the instance map.
        manager->destroyElement(m_element->getName(), gui_elements::ElementMap::Instances);
    }
}

GuiElement* CBaseCell::findChild(const std::string& childName) const
{
    if (m_element == nullptr) {
        return nullptr;
    }
    // A cell named "T12345" looking for "Icon" asks for "T12345/Icon".
    const std::string fullName = m_element->getName() + "/" + childName;
    GuiManager* manager = GuiManager::getInstance();
    GuiElement* child = manager ? manager->findElement(fullName) : nullptr;
    // A child the manager does not know is looked for under the same full name among the
    // container's children.
    if (child == nullptr && m_element->isContainer()) {
        child = static_cast<gui_elements::GuiContainer*>(m_element)->getChild(fullName);
    }
    if (child == nullptr) {
        logWarning("CBaseCell: the cell \"%s\" has no child \"%s\"; it is left out",
            m_element->getName().c_str(), childName.c_str());
        return nullptr;
    }
    makePixelAndTransparent(child);
    return child;
}

void CBaseCell::destroyChild(GuiElement*& child)
{
    GuiManager* manager = GuiManager::getInstance();
    if (child != nullptr && manager != nullptr) {
        // Children the cell element owns go with it; only registered ones are destroyed here.
        manager->destroyElement(child->getName(), gui_elements::ElementMap::Instances);
    }
    // The caller's pointer is cleared, so a second call does nothing.
    child = nullptr;
}

void CBaseCell::setPosition(float left, float top)
{
    if (m_element != nullptr) {
        m_element->setPosition(left, top);
    }
}

void CBaseCell::setSize(float width, float height)
{
    if (m_element != nullptr) {
        m_element->setDimensions(width, height);
    }
}

void CBaseCell::show()
{
    if (m_element != nullptr) {
        m_element->show();
    }
}

void CBaseCell::hide()
{
    if (m_element != nullptr) {
        m_element->hide();
    }
}

void CBaseCell::setHighlighted(bool on)
{
    if (m_element != nullptr) {
        // Both materials come from the constructor.
        m_element->setMaterialName(on ? m_highlightMaterial : m_normalMaterial);
    }
}

void CBaseCell::setToolTip(const WString& tooltip)
{
    if (m_element != nullptr) {
        m_element->setToolTip(tooltip);
    }
}

// Picture cells --------------------------------------------------------------

CPicCell::CPicCell(const std::string& templateName, gui_elements::GuiContainer* parent,
    const std::string& highlightMaterial, const std::string& normalMaterial, const std::string& pictureName)
    : CBaseCell(templateName, parent, highlightMaterial, normalMaterial)
    , m_picture(findChild(pictureName))
{
}

CPicCell::~CPicCell()
{
    // Runs before ~CBaseCell, so the picture goes before the cell element.
    destroyChild(m_picture);
}

void CPicCell::centrePicture()
{
    if (m_element == nullptr || m_picture == nullptr) {
        return;
    }
    const float width = m_element->getWidth();
    const float height = m_element->getHeight();
    const float pictureWidth = m_picture->getWidth();
    const float pictureHeight = m_picture->getHeight();
    // A 100 by 25 cell with a 32 by 16 picture puts it at ((100 - 32) * 0.5, (25 - 16) * 0.5) =
    // (34, 4.5); a picture 120 wide sits at x 0.
    m_picture->setPosition(pictureWidth < width ? (width - pictureWidth) * 0.5f : 0.0f,
        pictureHeight < height ? (height - pictureHeight) * 0.5f : 0.0f);
}

// Text cells -----------------------------------------------------------------

CTextCell::CTextCell(const std::string& templateName, gui_elements::GuiContainer* parent,
    const std::string& highlightMaterial, const std::string& normalMaterial, const std::string& textName)
    : CBaseCell(templateName, parent, highlightMaterial, normalMaterial)
    , m_text(findChild(textName))
{
    if (m_text == nullptr) {
        return;
    }
    m_text->setPosition(0.0f, 0.0f);
    // Only a text area gets word wrap; other kinds of text element are left as they are.
    if (auto* area = dynamic_cast<gui_elements::TextAreaGuiElement*>(m_text)) {
        // Long texts break into lines inside the cell.
        area->setWordWrap(true);
        area->refreshText();
    }
}

CTextCell::~CTextCell()
{
    destroyChild(m_text);
}

void CTextCell::setPosition(float left, float top)
{
    CBaseCell::setPosition(left, top);
    if (m_text != nullptr) {
        // The text goes to (7, 0) whatever left and top are.
        m_text->setPosition(kTextInset, 0.0f);
    }
}

void CTextCell::setSize(float width, float height)
{
    CBaseCell::setSize(width, height);
    if (m_text != nullptr) {
        // A 200-pixel cell gives a text 193 wide.
        m_text->setDimensions(width - kTextInset, height);
    }
}

// Picture and text cells -----------------------------------------------------

CPicTextCell::CPicTextCell(const std::string& templateName, gui_elements::GuiContainer* parent,
    const std::string& highlightMaterial, const std::string& normalMaterial, const std::string& pictureName,
    const std::string& textName)
    : CBaseCell(templateName, parent, highlightMaterial, normalMaterial)
    , m_picture(findChild(pictureName))
    , m_text(findChild(textName))
{
    // The picture is not placed here; layout runs only from setSize.
    if (m_text != nullptr) {
        m_text->setPosition(0.0f, 0.0f);
    }
}

CPicTextCell::~CPicTextCell()
{
    // Both children go before ~CBaseCell destroys the cell element.
    destroyChild(m_text);
    destroyChild(m_picture);
}

void CPicTextCell::setSize(float width, float height)
{
    CBaseCell::setSize(width, height);
    layout();
}

void CPicTextCell::layout()
{
    if (m_element == nullptr) {
        return;
    }
    const float width = m_element->getWidth();
    const float height = m_element->getHeight();
    float pictureWidth = 0.0f;
    if (m_picture != nullptr) {
        pictureWidth = m_picture->getWidth();
        const float pictureHeight = m_picture->getHeight();
        // A 200 by 25 cell with a 16 by 16 picture puts the picture at (7, 4.5) and the text at x
        // 30, 170 wide. With no picture, the text starts at 14 and is 186 wide.
        m_picture->setPosition(7.0f, pictureHeight < height ? (height - pictureHeight) * 0.5f : 0.0f);
    }
    if (m_text != nullptr) {
        m_text->setPosition(pictureWidth + 14.0f, 0.0f);
        m_text->setDimensions(width - pictureWidth - 14.0f, height);
    }
}
