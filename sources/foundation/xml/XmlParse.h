// Parsing XML text with TinyXML without trusting it.
//
// TinyXML's parser and its document destructor recurse once per nesting
// level, so a hostile file of a few hundred kilobytes of "<a>" would overflow
// the stack. Every XML text the game reads from a file goes through
// xmlParseText, which refuses nesting deeper than kMaxXmlDepth before TinyXML
// sees the text, and reports parse errors with the file's name. Text is
// read byte for byte (our narrow text is code page 1251, whatever the
// declaration says); a leading UTF-8 byte order mark is skipped.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class TiXmlDocument;
class TiXmlElement;

// Far deeper than any file the game writes (save games nest a few dozen levels).
constexpr int kMaxXmlDepth = 512;

// True when no element in the first `length` bytes of the text (or up to
// its first NUL) is nested deeper than `maxDepth`. Comments, CDATA sections,
// declarations and quoted attribute values are skipped; the count is an upper
// bound of what TinyXML will recurse through.
bool xmlNestingWithin(const char* text, size_t length, int maxDepth);

// Parses the NUL-terminated text into the document. False, with one log line
// naming `source` and the reason, on a nesting deeper than kMaxXmlDepth or a
// TinyXML parse error.
bool xmlParseText(TiXmlDocument& document, const char* text, size_t length, const std::string& source);

// Parses the text as xmlParseText does and hands every child element of
// the root, in document order, to `visit` with its name and line, so that
// readers above this floor need no TinyXML of their own. False (logged,
// naming `source`) when the text does not parse or has no root element.
bool xmlVisitRootChildren(const char* text, size_t length, const std::string& source,
    const std::function<void(const TiXmlElement& child, const std::string& name, int line)>& visit);
