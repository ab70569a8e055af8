/*
 * Ties a bar to a GUI element found by name through the manager, records a 100 percent size and
 * the texture window of the material's first texture unit, and in setValue cuts the element and
 * that window by the same fraction. The constructors differ in where the full size comes from and
 * whether the material is first copied under its own name. The destructor and setMaterial put the
 * stored window back, and ThermometerBar records and restores its element's geometry.
 */
#include "gamegui/widgets/SpecProgressBar.h"

#include "foundation/log/Log.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/materials/MaterialManager.h"

#include <algorithm>

using gui_elements::GuiElement;

namespace {

// A missing manager counts as a missing element; either way the warning names the caller's kind
// and the name asked for.
GuiElement* findBarElement(const std::string& name, const char* kind)
{
    gui_elements::GuiManager* manager = gui_elements::GuiManager::getInstance();
    GuiElement* element = manager ? manager->findElement(name) : nullptr;
    if (element == nullptr) {
        logWarning("%s: no element \"%s\"", kind, name.c_str());
    }
    return element;
}

} // namespace

SpecProgressBar::SpecProgressBar(
    const std::string& elementName, const std::string& materialName, int left, int top, int width, int height)
{
    findElement(elementName);
    if (m_element == nullptr) {
        return;
    }
    m_element->setPosition(static_cast<float>(left), static_cast<float>(top));
    m_element->setDimensions(static_cast<float>(width), static_cast<float>(height));
    m_element->setMaterialName(materialName);
    // These given sizes, not any later size of the element, stand for 100 percent.
    m_fullWidth = static_cast<float>(width);
    m_fullHeight = static_cast<float>(height);
    // Read after setMaterialName, so the window comes from the material just set.
    readWindow();
}

SpecProgressBar::SpecProgressBar(const std::string& materialName, const std::string& elementName)
{
    findElement(elementName);
    if (m_element == nullptr) {
        return;
    }
    m_element->setMaterialName(materialName);
    // The size as found is taken as 100 percent, even if the element is already cut.
    m_fullWidth = m_element->getWidth();
    m_fullHeight = m_element->getHeight();
    readWindow();
}

SpecProgressBar::SpecProgressBar(
    const std::string& materialName, const std::string& elementName, const std::string& ownMaterial)
{
    findElement(elementName);
    if (m_element == nullptr) {
        return;
    }
    gui_elements::MaterialManager* materials = gui_elements::MaterialManager::getInstance();
    const gui_elements::Material* source = materials ? materials->getMaterial(materialName) : nullptr;
    gui_elements::Material* own = materials ? materials->getMaterial(ownMaterial) : nullptr;
    if (source == nullptr) {
        logWarning("SpecProgressBar: no material \"%s\" to copy for \"%s\"", materialName.c_str(),
            elementName.c_str());
    } else if (own != nullptr) {
        // An existing material of the own name is overwritten with the source's content.
        own->copyContentFrom(*source);
    } else {
        source->clone(ownMaterial);
    }
    // Set even when the source was missing, in which case readWindow may warn and keep the default
    // window.
    m_element->setMaterialName(ownMaterial);
    m_fullWidth = m_element->getWidth();
    m_fullHeight = m_element->getHeight();
    readWindow();
}

SpecProgressBar::~SpecProgressBar()
{
    if (m_element == nullptr) {
        return;
    }
    m_element->setDimensions(m_fullWidth, m_fullHeight);
    if (gui_elements::TextureUnit* unit = textureUnit()) {
        unit->setTextureRect(m_window);
    }
}

void SpecProgressBar::findElement(const std::string& elementName)
{
    m_element = findBarElement(elementName, "SpecProgressBar");
}

gui_elements::TextureUnit* SpecProgressBar::textureUnit() const
{
    const gui_elements::Material* material = m_element ? m_element->getMaterial() : nullptr;
    return material ? material->getFirstTextureUnit() : nullptr;
}

void SpecProgressBar::readWindow()
{
    if (const gui_elements::TextureUnit* unit = textureUnit()) {
        m_window = unit->getTextureRect();
    } else {
        logWarning("SpecProgressBar: the element \"%s\" has no textured material \"%s\"",
            m_element->getName().c_str(), m_element->getMaterialName().c_str());
    }
}

void SpecProgressBar::setValue(float percent)
{
    if (m_element == nullptr) {
        return;
    }
    // NaN counts as nothing.
    const float fraction = percent > 0.0f ? std::min(percent, 100.0f) * 0.01f : 0.0f;
    // Each call cuts from the stored full window, never from the previous cut. Example: 150 gives
    // fraction 1 and -5 gives 0; at 40, with window left 0.2 and right 0.6, right becomes 0.2 +
    // 0.4 * 0.4 = 0.36, and a full width of 200 becomes 80.
    gui_elements::TextureRect window = m_window;
    if (m_horizontal) {
        window.right = m_window.left + fraction * (m_window.right - m_window.left);
        m_element->setWidth(fraction * m_fullWidth);
    } else {
        window.bottom = m_window.top + fraction * (m_window.bottom - m_window.top);
        m_element->setHeight(fraction * m_fullHeight);
    }
    if (gui_elements::TextureUnit* unit = textureUnit()) {
        unit->setTextureRect(window);
    }
    m_element->_positionsOutOfDate();
}

void SpecProgressBar::setMaterial(const std::string& materialName)
{
    if (m_element == nullptr || m_element->getMaterialName() == materialName) {
        return;
    }
    // The old material gets its full window back before the switch; the new one takes the window
    // read from the first material, and the element's cut size stays until the next setValue.
    if (gui_elements::TextureUnit* unit = textureUnit()) {
        unit->setTextureRect(m_window);
    }
    m_element->setMaterialName(materialName);
    if (gui_elements::TextureUnit* unit = textureUnit()) {
        unit->setTextureRect(m_window);
    }
}

ThermometerBar::ThermometerBar(const std::string& elementName)
    : m_element(findBarElement(elementName, "ThermometerBar"))
{
    if (m_element == nullptr) {
        return;
    }
    m_left = m_element->getLeft();
    m_top = m_element->getTop();
    m_width = m_element->getWidth();
    m_height = m_element->getHeight();
    m_bottom = m_top + m_height;
}

ThermometerBar::~ThermometerBar()
{
    if (m_element != nullptr) {
        m_element->setPosition(m_left, m_top);
        m_element->setDimensions(m_width, m_height);
    }
}
