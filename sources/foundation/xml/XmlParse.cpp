#include "foundation/xml/XmlParse.h"

#include "foundation/log/Log.h"

#include <cstring>
#include <tinyxml.h>

namespace {

// Position just past the first occurrence of `terminator` at or after
// `from`, or `end` when there is none.
size_t skipPast(const char* text, size_t from, size_t end, const char* terminator)
{
    size_t length = std::strlen(terminator);
    for (size_t i = from; i + length <= end; ++i) {
        if (std::memcmp(text + i, terminator, length) == 0) {
            return i + length;
        }
    }
    return end;
}

bool startsWith(const char* text, size_t at, size_t end, const char* prefix)
{
    size_t length = std::strlen(prefix);
    return at + length <= end && std::memcmp(text + at, prefix, length) == 0;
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
        if (startsWith(text, i, end, "<!--")) {
            i = skipPast(text, i + 4, end, "-->");
        } else if (startsWith(text, i, end, "<![CDATA[")) {
            i = skipPast(text, i + 9, end, "]]>");
        } else if (startsWith(text, i, end, "<?") || startsWith(text, i, end, "<!")) {
            i = skipPast(text, i + 2, end, ">");
        } else if (startsWith(text, i, end, "</")) {
            if (depth > 0) {
                --depth;
            }
            i = skipPast(text, i + 2, end, ">");
        } else {
            // An opening tag: find its '>' outside quoted attribute values.
            char quote = 0;
            size_t j = i + 1;
            for (; j < end; ++j) {
                char c = text[j];
                if (quote != 0) {
                    if (c == quote) {
                        quote = 0;
                    }
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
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
    document.Parse(text);
    if (document.Error()) {
        logError("XML: %s: %s (line %d, column %d)", source.c_str(), document.ErrorDesc(),
            document.ErrorRow(), document.ErrorCol());
        return false;
    }
    return true;
}
