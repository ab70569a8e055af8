/*
 * Composes a panel from two optional children built from templates: a text part and a picture
 * part. Listeners added to the element are remembered, forwarded to whichever parts exist and
 * attached again to each part built later, so events on either part reach them. Caption and colour
 * go to the text part. layoutChildren places the picture from its left, top, width, height and
 * mode, and sets the text beside it or across the whole element. The parameter dictionary reads
 * and writes all of these as text.
 */
#include "gui_elements/widgets/CPictTextGuiElement.h"

#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "gui_elements/events/EventListener.h"

#include <algorithm>

namespace gui_elements {

const char* const CPictTextGuiElement::TypeName = "PictText";

namespace {

// The commands are only registered in this class's dictionary, so the target is taken to be a
// CPictTextGuiElement.
CPictTextGuiElement* pictText(StringInterface* target)
{
    return static_cast<CPictTextGuiElement*>(target);
}

const CPictTextGuiElement* pictText(const StringInterface* target)
{
    return static_cast<const CPictTextGuiElement*>(target);
}

} // namespace

class CPictTextGuiElement::CmdTextElement final : public ParamCommand {
public:
    // Reads back as template name and caption, which doSet splits again.
    std::string doGet(const StringInterface* target) const override
    {
        return pictText(target)->getTextElementText();
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        pictText(target)->setTextTemplate(value);
    }
};

class CPictTextGuiElement::CmdPictureElement final : public CCmdString<CPictTextGuiElement> {
public:
    CmdPictureElement()
        : CCmdString(&CPictTextGuiElement::getPictureTemplate, &CPictTextGuiElement::setPictureTemplate)
    {
    }
};

class CPictTextGuiElement::CmdPictureMaterial final : public CCmdString<CPictTextGuiElement> {
public:
    CmdPictureMaterial()
        : CCmdString(&CPictTextGuiElement::getPictureMaterial, &CPictTextGuiElement::setPictureMaterial)
    {
    }
};

CPictTextGuiElement::CPictTextGuiElement(const std::string& name)
    : CContainerHelper(name)
{
    m_typeName = TypeName;
    // Parameters are added only when createParamDictionary returns true.
    if (createParamDictionary("CPictTextGuiElement")) {
        CPictTextGuiElement::addBaseParameters();
    }
}

CPictTextGuiElement::~CPictTextGuiElement()
{
    detachListeners(m_textPart);
    detachListeners(m_picturePart);
}

void CPictTextGuiElement::addBaseParameters()
{
    // Static and shared by every instance; each only holds member function pointers into this
    // class.
    static const CmdTextElement cmdText;
    static const CmdPictureElement cmdPicture;
    static const CCmdFloat<CPictTextGuiElement> cmdMode(
        &CPictTextGuiElement::getPictureMode, &CPictTextGuiElement::setPictureMode);
    static const CCmdFloat<CPictTextGuiElement> cmdLeft(
        &CPictTextGuiElement::getPictureLeft, &CPictTextGuiElement::setPictureLeft);
    static const CCmdFloat<CPictTextGuiElement> cmdTop(
        &CPictTextGuiElement::getPictureTop, &CPictTextGuiElement::setPictureTop);
    static const CCmdFloat<CPictTextGuiElement> cmdWidth(
        &CPictTextGuiElement::getPictureWidth, &CPictTextGuiElement::setPictureWidth);
    static const CCmdFloat<CPictTextGuiElement> cmdHeight(
        &CPictTextGuiElement::getPictureHeight, &CPictTextGuiElement::setPictureHeight);
    static const CmdPictureMaterial cmdMaterial;

    // The panel's own parameters come first; this class's go into the same dictionary.
    PanelGuiElement::addBaseParameters();
    ParamDictionary* dictionary = getParamDictionary();
    if (dictionary == nullptr) {
        return;
    }
    dictionary->addParameters({
        { "text_element", "Template for text element.", PT_STRING, &cmdText },
        { "picture_element", "Template for picture element.", PT_STRING, &cmdPicture },
        { "picture_mode", "Mode for picture element.", PT_STRING, &cmdMode },
        { "picture_left", "Left coordinate of the picture element.", PT_STRING, &cmdLeft },
        { "picture_top", "Top coordinate of the picture element.", PT_STRING, &cmdTop },
        { "picture_width", "Width of the picture element.", PT_STRING, &cmdWidth },
        { "picture_height", "Height of the picture element.", PT_STRING, &cmdHeight },
        { "picture_material", "Material of the picture element.", PT_STRING, &cmdMaterial },
    });
}

std::string CPictTextGuiElement::getTextElementText() const
{
    if (m_textPart == nullptr) {
        return m_textTemplate;
    }
    // With template "Label" and caption "Hi" this gives "Label Hi", which setTextTemplate reads
    // back as the same template and caption.
    return m_textTemplate + " " + wideToString(m_textPart->getCaption());
}

void CPictTextGuiElement::attachListeners(GuiElement* part)
{
    if (part == nullptr) {
        return;
    }
    // Gives a newly built part every listener the element already has.
    for (ActionListener* listener : m_actionListeners) {
        part->addActionListener(listener);
    }
    for (MouseListener* listener : m_mouseListeners) {
        part->addMouseListener(listener);
    }
}

void CPictTextGuiElement::detachListeners(GuiElement* part)
{
    if (part == nullptr) {
        return;
    }
    for (ActionListener* listener : m_actionListeners) {
        part->removeActionListener(listener);
    }
    for (MouseListener* listener : m_mouseListeners) {
        part->removeMouseListener(listener);
    }
}

void CPictTextGuiElement::dropPart(GuiElement*& part)
{
    if (part == nullptr) {
        return;
    }
    // The reference is cleared and the listeners taken off before the child is destroyed, so the
    // element never holds a part that is gone.
    GuiElement* old = part;
    part = nullptr;
    detachListeners(old);
    destroyWidgetChild(old, this);
}

void CPictTextGuiElement::setTextTemplate(const std::string& value)
{
    // The first piece names the template and a second piece, if any, becomes the caption; an empty
    // value leaves no text part.
    const std::vector<std::string> pieces = split(value, " \t\n", 1);
    m_textTemplate = pieces.empty() ? std::string() : pieces[0];
    // The old text part is dropped even when the new name is empty or builds no part.
    dropPart(m_textPart);
    if (m_textTemplate.empty()) {
        return;
    }
    m_textPart = createWidgetChild(this, m_textTemplate, "", "TextPart", this);
    if (m_textPart == nullptr) {
        return;
    }
    if (pieces.size() > 1) {
        setCaption(stringToWide(pieces[1]));
    }
    // A template element still gets its text part, but no listeners and no layout.
    if (!isTemplate()) {
        attachListeners(m_textPart);
        runLayout();
    }
}

void CPictTextGuiElement::setPictureTemplate(const std::string& value)
{
    // An empty name keeps the current picture part and template.
    if (value.empty()) {
        return;
    }
    m_pictureTemplate = value;
    if (isTemplate()) {
        return;
    }
    dropPart(m_picturePart);
    m_picturePart = createWidgetChild(this, value, "", "PicturePart", this);
    if (m_picturePart == nullptr) {
        return;
    }
    attachListeners(m_picturePart);
    // The part takes the material stored before it existed.
    m_picturePart->setMaterialName(m_pictureMaterialName);
    if (m_textPart != nullptr) {
        // A newly added child goes to the front: the text lies over the picture.
        removeChild(m_textPart->getName());
        addChild(m_textPart);
    }
    runLayout();
}

void CPictTextGuiElement::setPictureMaterial(const std::string& name)
{
    m_pictureMaterialName = name;
    if (m_picturePart != nullptr) {
        m_picturePart->setMaterialName(name);
    }
}

const std::string& CPictTextGuiElement::getPictureMaterial() const
{
    // Falls back to the stored name when there is no picture part.
    return m_picturePart != nullptr ? m_picturePart->getMaterialName() : m_pictureMaterialName;
}

void CPictTextGuiElement::setPictureMode(float mode)
{
    // Each picture setter lays the children out again at once.
    m_pictureMode = mode;
    runLayout();
}

void CPictTextGuiElement::setPictureLeft(float value)
{
    m_pictureLeft = value;
    runLayout();
}

void CPictTextGuiElement::setPictureTop(float value)
{
    m_pictureTop = value;
    runLayout();
}

void CPictTextGuiElement::setPictureWidth(float value)
{
    m_pictureWidth = value;
    runLayout();
}

void CPictTextGuiElement::setPictureHeight(float value)
{
    m_pictureHeight = value;
    runLayout();
}

void CPictTextGuiElement::setCaption(const WString& caption)
{
    if (m_textPart != nullptr) {
        m_textPart->setCaption(caption);
    }
}

WString CPictTextGuiElement::getCaption() const
{
    return m_textPart != nullptr ? m_textPart->getCaption() : m_caption;
}

void CPictTextGuiElement::setColour(const Color& colour)
{
    if (m_textPart != nullptr) {
        m_textPart->setColour(colour);
    }
    // Stored as well, so getColour has a value when there is no text part.
    m_colour = colour;
}

Color CPictTextGuiElement::getColour() const
{
    return m_textPart != nullptr ? m_textPart->getColour() : m_colour;
}

void CPictTextGuiElement::addMouseListener(MouseListener* listener)
{
    // Template elements take no listeners.
    if (listener == nullptr || isTemplate()) {
        return;
    }
    // Remembered once however often added, so attachListeners gives a later part each listener
    // only once.
    if (std::find(m_mouseListeners.begin(), m_mouseListeners.end(), listener) == m_mouseListeners.end()) {
        m_mouseListeners.push_back(listener);
    }
    // Also added to each existing part and to the element itself, so events on either part reach
    // the listener.
    for (GuiElement* part : { m_textPart, m_picturePart }) {
        if (part != nullptr) {
            part->addMouseListener(listener);
        }
    }
    CContainerHelper::addMouseListener(listener);
}

void CPictTextGuiElement::removeMouseListener(MouseListener* listener)
{
    if (listener == nullptr || isTemplate()) {
        return;
    }
    // Erases every copy from the list, then unhooks the listener from both parts and the element.
    std::erase(m_mouseListeners, listener);
    for (GuiElement* part : { m_textPart, m_picturePart }) {
        if (part != nullptr) {
            part->removeMouseListener(listener);
        }
    }
    CContainerHelper::removeMouseListener(listener);
}

void CPictTextGuiElement::addActionListener(ActionListener* listener)
{
    if (listener == nullptr || isTemplate()) {
        return;
    }
    // Same bookkeeping as for mouse listeners: remembered once, forwarded to the parts and the
    // element.
    if (std::find(m_actionListeners.begin(), m_actionListeners.end(), listener) == m_actionListeners.end()) {
        m_actionListeners.push_back(listener);
    }
    for (GuiElement* part : { m_textPart, m_picturePart }) {
        if (part != nullptr) {
            part->addActionListener(listener);
        }
    }
    CContainerHelper::addActionListener(listener);
}

void CPictTextGuiElement::removeActionListener(ActionListener* listener)
{
    if (listener == nullptr || isTemplate()) {
        return;
    }
    std::erase(m_actionListeners, listener);
    for (GuiElement* part : { m_textPart, m_picturePart }) {
        if (part != nullptr) {
            part->removeActionListener(listener);
        }
    }
    CContainerHelper::removeActionListener(listener);
}

void CPictTextGuiElement::layoutChildren()
{
    const float ew = getWidth();
    const float eh = getHeight();
    // Unset fields take defaults: left and top 0, width and height the rest of the element from
    // that corner; a 100 by 40 element with only left 10 gives a 90 by 40 picture at (10, 0).
    const float left = m_pictureLeft == kUnset ? 0.0f : m_pictureLeft;
    const float width = m_pictureWidth == kUnset ? ew - left : m_pictureWidth;
    const float top = m_pictureTop == kUnset ? 0.0f : m_pictureTop;
    const float height = m_pictureHeight == kUnset ? eh - top : m_pictureHeight;
    float x = left;
    if (m_textPart != nullptr) {
        float textLeft = 0.0f;
        float textWidth = ew;
        // Mode 0 puts the text right of the picture: with width 100, left 4 and picture width 20
        // the text starts at 24 and is 76 wide. Mode 1 keeps the picture at its left with the text
        // over the whole element. Any other mode moves the picture to the right edge, ignoring its
        // left: x = 80 for width 20.
        if (m_picturePart != nullptr && m_pictureMode == 0.0f) {
            textLeft = left + width;
            textWidth = ew - (left + width);
        } else if (m_picturePart != nullptr && m_pictureMode != 1.0f) {
            x = ew - width;
        }
        m_textPart->setDimensions(textWidth, eh);
        m_textPart->setPosition(textLeft, 0.0f);
    } else if (m_picturePart != nullptr && m_pictureMode != 0.0f && m_pictureMode != 1.0f) {
        x = ew - width;
    }
    if (m_picturePart != nullptr) {
        m_picturePart->setPosition(x, top);
        m_picturePart->setDimensions(width, height);
    }
}

void CPictTextGuiElement::destroyChildren()
{
    // The parts go through dropPart first, so listeners are taken off and members cleared before
    // the base destroys any other children.
    dropPart(m_picturePart);
    dropPart(m_textPart);
    CContainerHelper::destroyChildren();
}

} // namespace gui_elements
