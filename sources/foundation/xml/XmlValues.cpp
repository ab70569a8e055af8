/*
 * Reads and writes the values of small XML description files on top of TinyXML. Files are read
 * whole into memory, are refused above 256 MiB and have their line ends normalised, then go
 * through xmlParseText, so its nesting limit and logging apply to every load. Readers find
 * attributes by a name compared without regard to ASCII case and fall back to the caller's
 * default. Writers share targetElement, which appends a new child or, when asked, reuses the first
 * existing one. XmlDescription owns one document, and newRoot, load and parse each replace it.
 */
#include "foundation/xml/XmlValues.h"

#include "foundation/files/FileWriter.h"
#include "foundation/log/Log.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/xml/XmlParse.h"
#include "platform/FileOS.h"

#include <tinyxml.h>

namespace {

// Description files are small; anything near this is not one.
constexpr uint64_t kMaxDocumentBytes = uint64_t { 256 } << 20;

// Only A to Z are folded. The loop stops when either text ends, and the texts match only if both
// ended there, so "val" against "value" is false.
bool equalsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) {
            return false;
        }
    }
    return *a == *b;
}

// "value", else "number"; empty when both are missing or empty.
std::string valueText(const TiXmlElement* element)
{
    std::string text = xmlGetAttribute(element, "value", std::string());
    // A "value" that is present but empty counts as missing, so "number" is tried next.
    if (text.empty()) {
        text = xmlGetAttribute(element, "number", std::string());
    }
    return text;
}

float atofFloat(const std::string& text)
{
    return static_cast<float>(parseDouble(text.c_str()));
}

// Replaces a float component by the attribute when it is present and not empty.
void readComponent(const TiXmlElement* element, const char* name, float& component)
{
    std::string text = xmlGetAttribute(element, name, std::string());
    // An empty attribute leaves the component as it was, which the vector and colour readers rely
    // on for their starting values.
    if (!text.empty()) {
        component = atofFloat(text);
    }
}

std::string realText(double value)
{
    return gcvtString(value, 10);
}

TiXmlElement* findChildElement(TiXmlElement* parent, const std::string& name)
{
    return parent->FirstChildElement(name);
}

// Steps 1 to 5 of every writer: the element to set the value attributes on,
// or null when writing is refused.
TiXmlElement* targetElement(TiXmlElement* parent, const std::string& name, bool replace)
{
    if (parent == nullptr || name.empty()) {
        return nullptr;
    }
    TiXmlElement* existing = findChildElement(parent, name);
    // An existing child of that name is reused only with replace; without it the call refuses and
    // the document is unchanged.
    if (existing != nullptr) {
        return replace ? existing : nullptr;
    }
    return xmlAddElement(parent, name);
}

// Turns CR LF and lone CR into LF, as TinyXML's own file loader does.
void normaliseLineEnds(std::string& text)
{
    // Compacts in place: out never passes i, so writes never overtake reads; "a\r\nb\rc" (6 bytes)
    // becomes "a\nb\nc" (5).
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            text[out++] = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            text[out++] = text[i];
        }
    }
    text.resize(out);
}

bool readTextFile(const std::string& fileName, std::string& text)
{
    platform::FileHandle file = platform::openFile(fileName, platform::FileOpenMode::read, false);
    if (file == platform::invalidFileHandle) {
        logError("XML: %s cannot be opened", fileName.c_str());
        return false;
    }
    uint64_t size = 0;
    bool ok = platform::getFileSize(file, size);
    // The size is checked before the buffer is sized, so an oversized file is refused without
    // allocating for it; a failed size query also skips the read.
    if (ok && size > kMaxDocumentBytes) {
        logError("XML: %s is larger than %llu bytes; not read", fileName.c_str(),
            static_cast<unsigned long long>(kMaxDocumentBytes));
        ok = false;
    }
    if (ok) {
        text.resize(static_cast<size_t>(size));
        int64_t got = platform::readFile(file, text.data(), text.size());
        // A short read counts as failure; the handle is closed on every path after a successful
        // open.
        ok = got == static_cast<int64_t>(size);
        if (!ok) {
            logError("XML: %s cannot be read", fileName.c_str());
        }
    }
    platform::closeFile(file);
    return ok;
}

} // namespace

bool xmlFindAttribute(const TiXmlElement* element, const char* name, std::string& value)
{
    if (element == nullptr) {
        return false;
    }
    // Attributes are tried in document order, so of two names differing only in case the first
    // wins.
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        if (equalsIgnoringCase(attribute->Name(), name)) {
            value = attribute->ValueStr();
            return true;
        }
    }
    return false;
}

std::string xmlGetAttribute(const TiXmlElement* element, const char* name, const std::string& defaultValue)
{
    std::string value = defaultValue;
    xmlFindAttribute(element, name, value);
    return value;
}

bool xmlTextToBool(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    // "1", "true" and "TRUE" give true; "0", "yes" or " 1" give false.
    return text == "1" || equalsIgnoringCase(text.c_str(), "true");
}

double xmlTextToDouble(const std::string& text, double defaultValue)
{
    if (text.empty()) {
        return defaultValue;
    }
    // Decimal commas become points before parsing, so "1,5" is parsed as "1.5".
    std::string dotted = text;
    for (char& c : dotted) {
        if (c == ',') {
            c = '.';
        }
    }
    return parseDouble(dotted.c_str());
}

bool xmlReadBool(const TiXmlElement* element, bool defaultValue)
{
    std::string text = valueText(element);
    // Only an empty text gives the default; a non-empty text other than "1" or "true" in any case
    // gives false.
    return text.empty() ? defaultValue : xmlTextToBool(text);
}

int32_t xmlReadInt(const TiXmlElement* element, int32_t defaultValue)
{
    std::string text = valueText(element);
    return text.empty() ? defaultValue : parseInt32(text.c_str());
}

double xmlReadFloat(const TiXmlElement* element, double defaultValue)
{
    return xmlTextToDouble(valueText(element), defaultValue);
}

Vector3 xmlReadVector3(const Vector3& defaultValue, const TiXmlElement* element)
{
    if (element == nullptr) {
        return defaultValue;
    }
    // A present element starts from Vector3's default, not from defaultValue, so a missing
    // component is not taken from the default; no comma conversion is done here, unlike
    // xmlReadFloat.
    Vector3 result;
    readComponent(element, "x", result.x);
    readComponent(element, "y", result.y);
    readComponent(element, "z", result.z);
    return result;
}

Color xmlReadColor(const Color& defaultValue, const TiXmlElement* element)
{
    if (element == nullptr) {
        return defaultValue;
    }
    // As with vectors, a missing channel keeps this starting value (0, or 255 for alpha), not the
    // default colour's.
    Color result(0.0f, 0.0f, 0.0f, 255.0f);
    readComponent(element, "a", result.a);
    readComponent(element, "r", result.r);
    readComponent(element, "g", result.g);
    readComponent(element, "b", result.b);
    return result;
}

const TiXmlElement* xmlFindChild(const TiXmlElement* parent, const std::string& name)
{
    if (parent == nullptr || name.empty()) {
        return nullptr;
    }
    return parent->FirstChildElement(name);
}

const TiXmlElement* xmlNextSibling(const TiXmlElement* element, const std::string& name)
{
    if (element == nullptr || name.empty()) {
        return nullptr;
    }
    return element->NextSiblingElement(name);
}

double xmlReadChildFloat(const TiXmlElement* parent, const std::string& name, double defaultValue)
{
    const TiXmlElement* child = xmlFindChild(parent, name);
    return child != nullptr ? xmlReadFloat(child, defaultValue) : defaultValue;
}

bool xmlReadChildBool(const TiXmlElement* parent, const std::string& name, bool defaultValue)
{
    const TiXmlElement* child = xmlFindChild(parent, name);
    return child != nullptr ? xmlReadBool(child, defaultValue) : defaultValue;
}

std::string xmlReadChildString(
    const TiXmlElement* parent, const std::string& name, const std::string& defaultValue)
{
    // A null child goes through xmlGetAttribute and yields the default; only "value" is read, with
    // no fallback to "number".
    return xmlGetAttribute(xmlFindChild(parent, name), "value", defaultValue);
}

Vector3 xmlReadChildVector3(const TiXmlElement* parent, const std::string& name, const Vector3& defaultValue)
{
    return xmlReadVector3(defaultValue, xmlFindChild(parent, name));
}

Color xmlReadChildColor(const TiXmlElement* parent, const std::string& name, const Color& defaultValue)
{
    return xmlReadColor(defaultValue, xmlFindChild(parent, name));
}

void xmlReadChildValues(const TiXmlElement* parent, const std::string& name, std::vector<std::string>& values)
{
    values.clear();
    // Children are walked with NextSiblingElement(name), so other elements between them are passed
    // over; empty values are dropped, so the list can be shorter than the child count.
    for (const TiXmlElement* child = xmlFindChild(parent, name); child != nullptr;
         child = child->NextSiblingElement(name)) {
        std::string text = xmlGetAttribute(child, "value", std::string());
        if (!text.empty()) {
            values.push_back(text);
        }
    }
}

bool xmlWriteFloat(TiXmlElement* parent, const std::string& name, double value, bool replace)
{
    TiXmlElement* element = targetElement(parent, name, replace);
    if (element == nullptr) {
        return false;
    }
    // With replace, SetAttribute overwrites only "value"; the element's other attributes stay.
    element->SetAttribute("value", realText(value));
    return true;
}

bool xmlWriteInt(TiXmlElement* parent, const std::string& name, int32_t value, bool replace)
{
    TiXmlElement* element = targetElement(parent, name, replace);
    if (element == nullptr) {
        return false;
    }
    element->SetAttribute("value", std::to_string(value));
    return true;
}

bool xmlWriteString(TiXmlElement* parent, const std::string& name, const std::string& value, bool replace)
{
    TiXmlElement* element = targetElement(parent, name, replace);
    if (element == nullptr) {
        return false;
    }
    element->SetAttribute("value", value);
    return true;
}

bool xmlWriteVector3(TiXmlElement* parent, const std::string& name, const Vector3& value, bool replace)
{
    TiXmlElement* element = targetElement(parent, name, replace);
    if (element == nullptr) {
        return false;
    }
    // Written as upper case "X", "Y", "Z"; readers compare names without case, so xmlReadVector3
    // reads them back.
    element->SetAttribute("X", realText(value.x));
    element->SetAttribute("Y", realText(value.y));
    element->SetAttribute("Z", realText(value.z));
    return true;
}

bool xmlWriteBool(TiXmlElement* parent, const std::string& name, bool value)
{
    // Passing false means an existing child of this name makes the write fail.
    TiXmlElement* element = targetElement(parent, name, false);
    if (element == nullptr) {
        return false;
    }
    element->SetAttribute("value", value ? "1" : "0");
    return true;
}

bool xmlWriteColor(TiXmlElement* parent, const std::string& name, const Color& value)
{
    TiXmlElement* element = targetElement(parent, name, false);
    if (element == nullptr) {
        return false;
    }
    element->SetAttribute("a", realText(value.a));
    element->SetAttribute("r", realText(value.r));
    element->SetAttribute("g", realText(value.g));
    element->SetAttribute("b", realText(value.b));
    return true;
}

TiXmlElement* xmlAddElement(TiXmlElement* parent, const std::string& name)
{
    if (parent == nullptr) {
        return nullptr;
    }
    // LinkEndChild hands ownership of the new element to the parent, which deletes it with itself.
    auto* element = new TiXmlElement(name);
    parent->LinkEndChild(element);
    return element;
}

TiXmlElement* xmlFindOrAddChild(TiXmlElement* parent, const std::string& name)
{
    return targetElement(parent, name, true);
}

TiXmlElement* xmlNewDocumentRoot(TiXmlDocument& document)
{
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* root = new TiXmlElement("All");
    document.LinkEndChild(root);
    // An error flag left on the document from an earlier parse makes this return null even though
    // both nodes were linked.
    if (document.Error()) {
        return nullptr;
    }
    return root;
}

TiXmlElement* xmlLoadDocumentRoot(const std::string& fileName, TiXmlDocument& document, const char* rootName)
{
    if (fileName.empty()) {
        return nullptr;
    }
    std::string text;
    if (!readTextFile(fileName, text)) {
        return nullptr;
    }
    // The text is read raw rather than through TinyXML's file loader, so line ends are normalised
    // here to give the same text it would.
    normaliseLineEnds(text);
    if (!xmlParseText(document, text.c_str(), text.size(), fileName)) {
        return nullptr;
    }
    // The declaration is not an element, so this takes the first element named rootName, matched
    // exactly.
    TiXmlElement* root = document.FirstChildElement(rootName);
    if (root == nullptr) {
        logError("XML: %s has no element \"%s\"", fileName.c_str(), rootName);
    }
    return root;
}

XmlDescription::XmlDescription()
    : m_document(std::make_unique<TiXmlDocument>())
{
}

XmlDescription::~XmlDescription() = default;

TiXmlElement* XmlDescription::newRoot()
{
    // Assigning a new document destroys the old one and every element returned from it; the
    // declaration and "All" are then its only nodes.
    m_document = std::make_unique<TiXmlDocument>();
    return xmlNewDocumentRoot(*m_document);
}

TiXmlElement* XmlDescription::load(const std::string& fileName, const char* rootName)
{
    m_document = std::make_unique<TiXmlDocument>();
    return xmlLoadDocumentRoot(fileName, *m_document, rootName);
}

TiXmlElement* XmlDescription::parse(const char* text, size_t length, const std::string& source)
{
    m_document = std::make_unique<TiXmlDocument>();
    // The caller's bytes need not end in a NUL and normaliseLineEnds edits the text, so both are
    // done on a copy.
    std::string copy(text, length);
    normaliseLineEnds(copy);
    if (!xmlParseText(*m_document, copy.c_str(), copy.size(), source)) {
        return nullptr;
    }
    // Unlike load, parse always looks for the root "All".
    TiXmlElement* root = m_document->FirstChildElement("All");
    if (root == nullptr) {
        logError("XML: %s has no element \"All\"", source.c_str());
    }
    return root;
}

bool XmlDescription::save(const std::string& fileName) const
{
    TiXmlPrinter printer;
    m_document->Accept(&printer);
    // A failure is logged here and reported as false; nothing is retried.
    if (!core::writeFileReplacing(fileName, printer.CStr(), printer.Size())) {
        logError("XML: cannot write %s", fileName.c_str());
        return false;
    }
    return true;
}
