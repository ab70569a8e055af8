#include "foundation/xml/XmlParse.h"

#include "foundation/log/Log.h"

#include <cstring>
#include <string_view>
#include <tinyxml.h>

namespace {

// Position just past the first occurrence of `terminator` at or after
// `from`, or `end` when there is none.
size_t skipPast(const char* text, size_t from, size_t end, std::string_view terminator)
{
    size_t i = from;
    while (i + terminator.size() <= end) {
        const void* hit = std::memchr(text + i, terminator[0], end - i - terminator.size() + 1);
        if (hit == nullptr) {
            return end;
        }
        i = static_cast<size_t>(static_cast<const char*>(hit) - text);
        if (std::memcmp(text + i, terminator.data(), terminator.size()) == 0) {
            return i + terminator.size();
        }
        ++i;
    }
    return end;
}

bool startsWith(const char* text, size_t at, size_t end, std::string_view prefix)
{
    return at + prefix.size() <= end && std::memcmp(text + at, prefix.data(), prefix.size()) == 0;
}

// The characters that end a run of plain text inside a tag.
struct TagStops {
    bool stop[256] = {};

    constexpr TagStops()
    {
        stop[static_cast<unsigned char>('"')] = true;
        stop[static_cast<unsigned char>('\'')] = true;
        stop[static_cast<unsigned char>('>')] = true;
    }
};
constexpr TagStops kTagStops;

// The position of the '>' closing the tag whose name starts at `from`, quoted
// attribute values skipped; `end` when the tag is not closed. Tags are most
// of a file, so this is the scan's inner loop.
size_t tagEnd(const char* text, size_t from, size_t end)
{
    size_t j = from;
    for (;;) {
        while (j < end && !kTagStops.stop[static_cast<unsigned char>(text[j])]) {
            ++j;
        }
        if (j >= end || text[j] == '>') {
            return j;
        }
        const char quote = text[j];
        for (++j; j < end && text[j] != quote; ++j) { }
        if (j >= end) {
            return end;
        }
        ++j;
    }
}

} // namespace

bool xmlNestingWithin(const char* text, size_t length, int maxDepth)
{
    if (text == nullptr) {
        return true;
    }
    const void* nul = std::memchr(text, 0, length);
    size_t end = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length;
    int depth = 0;
    size_t i = 0;
    while (i < end) {
        const void* open = std::memchr(text + i, '<', end - i);
        if (open == nullptr) {
            break;
        }
        i = static_cast<size_t>(static_cast<const char*>(open) - text);
        const char next = i + 1 < end ? text[i + 1] : '\0';
        if (next == '!') {
            if (startsWith(text, i, end, "<!--")) {
                i = skipPast(text, i + 4, end, "-->");
            } else if (startsWith(text, i, end, "<![CDATA[")) {
                i = skipPast(text, i + 9, end, "]]>");
            } else {
                i = skipPast(text, i + 2, end, ">");
            }
        } else if (next == '?') {
            i = skipPast(text, i + 2, end, ">");
        } else if (next == '/') {
            if (depth > 0) {
                --depth;
            }
            i = skipPast(text, i + 2, end, ">");
        } else {
            size_t j = tagEnd(text, i + 1, end);
            bool selfClosing = j < end && text[j - 1] == '/';
            if (!selfClosing && ++depth > maxDepth) {
                return false;
            }
            i = j < end ? j + 1 : end;
        }
    }
    return true;
}

bool xmlParseText(TiXmlDocument& document, const char* text, size_t length, const std::string& source)
{
    if (!xmlNestingWithin(text, length, kMaxXmlDepth)) {
        logError("XML: %s nests elements deeper than %d levels; not read", source.c_str(), kMaxXmlDepth);
        return false;
    }
    // Our narrow text is code page 1251 and is read byte for byte. Left to
    // itself, TinyXML takes a declaration without an encoding for UTF-8 and
    // then reads a Cyrillic letter as the lead of a longer sequence: the
    // bytes after it are swallowed (a value ending in "\xe0" loses its
    // closing quote and the file no longer parses), and a lead byte just
    // before the end makes it step past the terminator.
    const char* start = text;
    if (start != nullptr && length >= 3 && std::memcmp(start, "\xef\xbb\xbf", 3) == 0) {
        start += 3; // the byte order mark editors put before UTF-8 text
    }
    document.Parse(start, nullptr, TIXML_ENCODING_LEGACY);
    if (document.Error()) {
        logError("XML: %s: %s (line %d, column %d)", source.c_str(), document.ErrorDesc(),
            document.ErrorRow(), document.ErrorCol());
        return false;
    }
    return true;
}

bool xmlVisitRootChildren(const char* text, size_t length, const std::string& source,
    const std::function<void(const TiXmlElement& child, const std::string& name, int line)>& visit)
{
    TiXmlDocument document;
    // TinyXML reads up to a NUL; the caller's bytes need not end in one.
    const std::string copy(text != nullptr ? text : "", text != nullptr ? length : 0);
    if (!xmlParseText(document, copy.c_str(), copy.size(), source)) {
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) {
        logError("XML: %s has no root element", source.c_str());
        return false;
    }
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        visit(*child, child->ValueStr(), child->Row());
    }
    return true;
}
