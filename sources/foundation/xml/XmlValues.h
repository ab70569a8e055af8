// Values in small XML description files (map descriptions, road splines,
// editor and object catalogues): a value is an element whose attribute
// "value" (older files: "number") holds the text, a vector an element with
// "x", "y", "z", a colour an element with "a", "r", "g", "b".
//
// Readers take possibly null elements and give the default then; attribute
// names are matched without regard to case, element names exactly. Writers
// put numbers in the C runtime's gcvt form with 10 significant digits, and
// documents they start carry the declaration 1.0 and the root element "All".
#pragma once

#include "foundation/math/Color.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

// The first attribute whose name equals `name` without regard to case; the
// default when the element is null or has none.
std::string xmlGetAttribute(const TiXmlElement* element, const char* name, const std::string& defaultValue);
// The same attribute's text into `value`; false, and `value` untouched, when
// the element is null or has no such attribute (an empty one is found).
bool xmlFindAttribute(const TiXmlElement* element, const char* name, std::string& value);

// False for an empty text, true for "1", otherwise whether it is "true" in any case.
bool xmlTextToBool(const std::string& text);
// The default for an empty text, otherwise atof after every "," became ".".
double xmlTextToDouble(const std::string& text, double defaultValue);

// The value of "value", or of "number" when "value" is missing or empty; the
// default when both are.
bool xmlReadBool(const TiXmlElement* element, bool defaultValue);
int32_t xmlReadInt(const TiXmlElement* element, int32_t defaultValue);
double xmlReadFloat(const TiXmlElement* element, double defaultValue);
// The default for a null element; otherwise (0, 0, 0) with each non-empty
// "x", "y", "z" read by atof (a comma ends the number).
Vector3 xmlReadVector3(const Vector3& defaultValue, const TiXmlElement* element);
// The default for a null element; otherwise r = g = b = 0, a = 255 with each
// non-empty "a", "r", "g", "b" read by atof.
Color xmlReadColor(const Color& defaultValue, const TiXmlElement* element);

// The first child element named exactly `name`; null for a null parent, an
// empty name or no such child.
const TiXmlElement* xmlFindChild(const TiXmlElement* parent, const std::string& name);
// The next sibling element named exactly `name`; null for a null element or
// an empty name. With xmlFindChild it walks a list of like children.
const TiXmlElement* xmlNextSibling(const TiXmlElement* element, const std::string& name);
double xmlReadChildFloat(const TiXmlElement* parent, const std::string& name, double defaultValue);
bool xmlReadChildBool(const TiXmlElement* parent, const std::string& name, bool defaultValue);
// The child's "value" (the default when the child or its "value" is missing).
std::string xmlReadChildString(
    const TiXmlElement* parent, const std::string& name, const std::string& defaultValue);
Vector3 xmlReadChildVector3(const TiXmlElement* parent, const std::string& name, const Vector3& defaultValue);
Color xmlReadChildColor(const TiXmlElement* parent, const std::string& name, const Color& defaultValue);
// Clears `values`, then appends the non-empty "value" of every child element
// named `name`, in document order.
void xmlReadChildValues(
    const TiXmlElement* parent, const std::string& name, std::vector<std::string>& values);

// Writers: false for a null parent or an empty name, and, without
// `replace`, when the parent already has a child of that name (nothing
// changes). With `replace` an existing child gets the new value attributes.
bool xmlWriteFloat(TiXmlElement* parent, const std::string& name, double value, bool replace);
bool xmlWriteInt(TiXmlElement* parent, const std::string& name, int32_t value, bool replace);
bool xmlWriteString(TiXmlElement* parent, const std::string& name, const std::string& value, bool replace);
bool xmlWriteVector3(TiXmlElement* parent, const std::string& name, const Vector3& value, bool replace);
// These never replace.
bool xmlWriteBool(TiXmlElement* parent, const std::string& name, bool value);
bool xmlWriteColor(TiXmlElement* parent, const std::string& name, const Color& value);

// A new empty element appended as the parent's last child (null for a null parent).
TiXmlElement* xmlAddElement(TiXmlElement* parent, const std::string& name);
// The first child element named exactly `name`, appended when there is none;
// null for a null parent or an empty name.
TiXmlElement* xmlFindOrAddChild(TiXmlElement* parent, const std::string& name);
// Appends the declaration (version "1.0") and the element "All" to the
// document and returns "All"; null when the document reports an error.
TiXmlElement* xmlNewDocumentRoot(TiXmlDocument& document);
// Loads the file into the document and returns its first child element
// named `rootName`; null (logged, naming the file) when the name is empty,
// the file cannot be read or parsed, or there is no such element.
TiXmlElement* xmlLoadDocumentRoot(
    const std::string& fileName, TiXmlDocument& document, const char* rootName = "All");

// A description file held in memory (a map description, a catalogue) for
// code that needs no TinyXML of its own: start a new root or load one,
// write into it with the helpers above, then save.
class XmlDescription {
public:
    XmlDescription();
    ~XmlDescription();
    XmlDescription(const XmlDescription&) = delete;
    XmlDescription& operator=(const XmlDescription&) = delete;

    // Empties the document and starts it as xmlNewDocumentRoot does.
    TiXmlElement* newRoot();
    // Replaces the document by the file's, as xmlLoadDocumentRoot does.
    TiXmlElement* load(const std::string& fileName, const char* rootName = "All");
    // The same from text held in memory, `source` naming it in the log.
    TiXmlElement* parse(const char* text, size_t length, const std::string& source);
    // Prints the document indented into the file through a temporary file
    // renamed into place, so a failed save keeps the older file. False
    // (logged, naming the file) on failure.
    bool save(const std::string& fileName) const;

private:
    std::unique_ptr<TiXmlDocument> m_document;
};
