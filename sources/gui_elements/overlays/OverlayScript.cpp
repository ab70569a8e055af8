// The ".overlay" script parser of the overlay manager.
//
// Malformed input never stops a file: every fault is logged with the file
// and line and the parser goes on with the next sensible line. An element
// that cannot be made has its block skipped; a stray brace at the top level
// is ignored; an overlay whose name is taken has its block skipped; include
// cycles are refused; blocks nest at most kMaxNesting deep.
#include "foundation/log/Log.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/ScriptLine.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "foundation/vfs/VFSManager.h"
#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

namespace gui_elements {

namespace {

// reader.depth counts the element blocks open, and parseChildren refuses a new block once 64 are
// open, so element blocks nest at most 64 deep below an overlay or template.
constexpr int kMaxNesting = 64;
// Parentheses count as separators, so "container Panel(Box) : Base" splits into container, Panel,
// Box, :, Base.
const char* const kHeaderSeparators = "\t\n ()";
// Angle brackets also split, so "#include <hud.overlay>" gives "#include" and "hud.overlay";
// quotes are not separators and stay part of the name.
const char* const kIncludeSeparators = "\t\n ()<>";

bool startsWith(const std::string& text, const char* prefix)
{
    // rfind from position 0 can only match at the start, so this is a prefix test: "templateX"
    // matches "template" as well.
    return text.rfind(prefix, 0) == 0;
}

bool isComment(const std::string& line)
{
    // Only a "//" at the very start of the returned text marks a comment; one later in the line
    // stays part of the text, and lines shorter than two characters never match.
    return line.compare(0, 2, "//") == 0;
}

} // namespace

// Bundles the text cursor with the file name and line counters, so each warning names the file and
// line. One reader is passed by reference through all the recursive parse functions, and its depth
// is shared by them.
struct OverlayManager::ScriptReader {
    ScriptTextCursor cursor;
    std::string fileName;
    int line = 0; // of the line read last
    int headerLine = 0; // of the element header being read
    int depth = 0; // element blocks open

    ScriptReader(const void* data, size_t size, const std::string& name)
        : cursor(data, size)
        , fileName(name)
    {
    }

    bool atEnd() const { return cursor.atEnd(); }

    // The next line; empty lines and comments come back empty.
    std::string next()
    {
        // The cursor's line is taken before reading, so line holds the number where the returned
        // text starts, and warnings issued inside this call already point at it.
        line = cursor.line;
        bool cut = false;
        std::string text = readScriptLine(cursor, &cut);
        if (cut) {
            warn("the line is longer than %zu characters; the rest is read as the next line",
                kScriptLineMaxLength);
        }
        // Comments come back empty, so each caller's empty-line skip drops them too.
        return isComment(text) ? std::string() : text;
    }

    void warn(const char* format, ...) const __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        report(line, format, args);
        va_end(args);
    }

    // For faults found after the reader has moved on, such as an element whose header lies lines
    // above the current one.
    void warnAt(int at, const char* format, ...) const __attribute__((format(printf, 3, 4)))
    {
        va_list args;
        va_start(args, format);
        report(at, format, args);
        va_end(args);
    }

    void report(int at, const char* format, va_list args) const
    {
        const std::string text = crtFormatV(format, args);
        logWarning("GUI overlay script %s, line %d: %s", fileName.c_str(), at, text.c_str());
    }
};

// Does nothing without a VFS. A file already loaded through an #include in an earlier file is
// skipped by loadScriptFile's parsed list when its own turn comes.
void OverlayManager::loadScripts(const std::string& extension)
{
    VFS::VFSManager* vfs = VFS::VFSManager::getInstance();
    if (vfs == nullptr) {
        return;
    }
    std::vector<SharedPtr<VFS::File>> files;
    vfs->findFilesByExtension(files, extension);
    for (const SharedPtr<VFS::File>& file : files) {
        loadScriptFile(file->getName());
    }
}

bool OverlayManager::loadScriptFile(const std::string& name)
{
    // Names that differ only in case count as one script in m_parsedScripts.
    const std::string key = toLower(name);
    if (std::find(m_parsedScripts.begin(), m_parsedScripts.end(), key) != m_parsedScripts.end()) {
        // Already parsed: returns quietly, so repeated includes and the loadScripts pass cost
        // nothing.
        return false;
    }
    VFS::VFSManager* vfs = VFS::VFSManager::getInstance();
    SharedPtr<VFS::File> file = vfs != nullptr ? vfs->getFile(name) : SharedPtr<VFS::File>();
    // Missing or empty files are not recorded as parsed, so a later include of the same name tries
    // again and logs again.
    if (!file || file->getSize() == 0) {
        logWarning("GUI overlay script %s is missing or empty", name.c_str());
        return false;
    }
    // The parsed list is updated only after a parse ends, so only this stack of files still being
    // parsed can catch a cycle such as A including B including A; matching is by File pointer.
    if (std::find(m_scriptsInProgress.begin(), m_scriptsInProgress.end(), file.get())
        != m_scriptsInProgress.end()) {
        logWarning("GUI overlay script %s includes itself (directly or through others); not read again",
            name.c_str());
        return false;
    }
    const uint32_t size = file->getSize();
    const uint8_t* data = file->getData(0, 0);
    // After getData, releaseData runs on every path, this one included.
    if (data == nullptr) {
        file->releaseData();
        return false;
    }
    m_scriptsInProgress.push_back(file.get());
    // Warnings use the file's path, not the name it was asked for by.
    parseScript(data, size, file->getPath());
    m_scriptsInProgress.pop_back();
    m_parsedScripts.push_back(key);
    file->releaseData();
    return true;
}

void OverlayManager::parseScript(const void* data, size_t size, const std::string& fileName)
{
    ScriptReader reader(data, size, fileName);
    // Texts are not translated while elements are created by the script; closeOverlay translates a
    // whole overlay at once.
    m_translateOnCreate = false;
    Overlay* overlay = nullptr;
    while (!reader.atEnd()) {
        const std::string line = reader.next();
        // Reset for every line because an #include on the line before ends its nested parseScript
        // by setting the flag back to true.
        m_translateOnCreate = false;
        if (line.empty()) {
            continue;
        }
        // Includes are honoured anywhere, even inside an overlay; the included file is parsed
        // completely before the next line here.
        if (startsWith(line, "#include")) {
            parseInclude(reader, line);
            continue;
        }
        // Only a top-level line starting with "template" sets template mode, and only for that
        // line; lines inside an overlay always use false.
        bool templateMode = false;
        if (overlay == nullptr) {
            if (startsWith(line, "template")) {
                templateMode = true;
            } else if (line == "{" || line == "}") {
                // Taken as a name it would make an overlay and swallow the next header.
                reader.warn("\"%s\" outside any overlay is ignored", line.c_str());
                continue;
            } else {
                // create gives null when the name is taken, which is reported below.
                overlay = create(line);
                if (overlay == nullptr) {
                    reader.warn(
                        "an overlay named \"%s\" exists already; this block is skipped", line.c_str());
                    // Skips through the "{" and the whole nested block; if no "{" comes before the
                    // end of the file, the loop simply ends.
                    if (skipToNextOpenBrace(reader)) {
                        skipBlock(reader);
                    }
                } else if (!skipToNextOpenBrace(reader)) {
                    reader.warn("overlay \"%s\" has no \"{\"", line.c_str());
                }
                continue;
            }
        }
        // Reached only with an overlay open, since a top-level "}" was caught above and a template
        // line cannot equal "}".
        if (line == "}") {
            closeOverlay(overlay);
            overlay = nullptr;
            continue;
        }
        // True whenever the line was an element header, even if its block was skipped; a top-level
        // template gets a null overlay and so joins no overlay.
        if (parseChildren(reader, line, overlay, templateMode, nullptr)) {
            continue;
        }
        if (templateMode) {
            reader.warn("\"%s\" is no template header", line.c_str());
        } else {
            // Any other line in an overlay is a key such as "zorder 300".
            parseAttrib(reader, line, overlay);
        }
    }
    // An overlay left open at the end of the file is still indexed and translated.
    if (overlay != nullptr) {
        reader.warn("overlay \"%s\" is not closed at the end of the file", overlay->getName().c_str());
        closeOverlay(overlay);
    }
    // Left true after the parse so elements created outside scripts translate their texts as they
    // are made.
    m_translateOnCreate = true;
}

void OverlayManager::closeOverlay(Overlay* overlay)
{
    // Each closed overlay, including one closed at the end of the file, gets one index entry keyed
    // by its z-order and lowercased name.
    m_zOrderIndex.emplace(overlay->getZOrder(), toLower(overlay->getName()));
    m_translateOnCreate = true;
    for (GuiElement* root : overlay->getRootElements()) {
        root->translateTexts();
    }
    m_translateOnCreate = false;
}

void OverlayManager::parseInclude(ScriptReader& reader, const std::string& line)
{
    // Example: "#include <hud.overlay>" gives tokens[1] == "hud.overlay"; any further tokens are
    // ignored.
    std::vector<std::string> tokens = split(line, kIncludeSeparators);
    if (tokens.size() < 2) {
        reader.warn("#include without a file name");
        return;
    }
    // The result is dropped; loadScriptFile logs its own faults.
    loadScriptFile(tokens[1]);
}

bool OverlayManager::parseChildren(
    ScriptReader& reader, const std::string& line, Overlay* overlay, bool isTemplate, GuiElement* parent)
{
    std::vector<std::string> tokens = split(line, kHeaderSeparators);
    if (tokens.empty()) {
        return false; // a line of parentheses only
    }
    // The "template" prefix appears only on a top-level template header and shifts every index by
    // one; child lines inside a template carry no prefix, so skip stays 0 for them.
    const size_t skip = isTemplate && tokens[0] == "template" ? 1 : 0;
    if (tokens.size() <= skip) {
        return false;
    }
    const std::string& keyword = tokens[skip];
    // "container" is a header anywhere, but "element" only inside templates or under a parent;
    // otherwise the line returns false and is read as a key or attribute.
    if (keyword != "container" && !(keyword == "element" && (isTemplate || parent != nullptr))) {
        return false;
    }
    // Example: "template container Panel(Box) : Base" gives n = 6 = 5 + skip with ":" at
    // tokens[4], so base becomes "Base"; plain "container Panel(Box)" gives n = 3.
    const size_t n = tokens.size();
    std::string base;
    if (n > 3 + skip) {
        if (n != 5 + skip || tokens[3 + skip] != ":") {
            reader.warn("bad element header \"%s\" (Type(Name) or Type(Name) : Base); its block is skipped",
                line.c_str());
            // The header's "{" is not consumed first, and this skip stops at the first "}" line
            // without counting nested braces.
            skipToNextCloseBrace(reader);
            return true;
        }
        base = tokens[4 + skip];
    } else if (n < 3 + skip) {
        reader.warn("element header \"%s\" lacks a type or a name; its block is skipped", line.c_str());
        skipToNextCloseBrace(reader);
        return true;
    }
    // Saved before the brace search reads on, so later warnings about this element point at its
    // header.
    reader.headerLine = reader.line;
    // A missing "{" is only warned; the lines that follow are read as the element's body.
    if (!skipToNextOpenBrace(reader)) {
        reader.warn("element \"%s\" has no \"{\"", tokens[2 + skip].c_str());
    }
    // Skipped as a whole block with nested braces counted, after the element's "{" has been
    // consumed above.
    if (parent != nullptr && !parent->isContainer()) {
        reader.warnAt(reader.headerLine, "%s cannot hold children; the block of %s is skipped",
            parent->getName().c_str(), tokens[2 + skip].c_str());
        skipBlock(reader);
        return true;
    }
    if (reader.depth >= kMaxNesting) {
        reader.warnAt(reader.headerLine, "elements nest deeper than %d; the block of %s is skipped",
            kMaxNesting, tokens[2 + skip].c_str());
        skipBlock(reader);
        return true;
    }
    // tokens[1 + skip] is the type and tokens[2 + skip] the name.
    parseNewElement(reader, tokens[1 + skip], tokens[2 + skip], overlay, isTemplate, base, parent);
    return true;
}

void OverlayManager::parseNewElement(ScriptReader& reader, const std::string& type, const std::string& name,
    Overlay* overlay, bool isTemplate, const std::string& baseTemplate, GuiElement* parent)
{
    GuiManager* manager = GuiManager::getInstance();
    GuiElement* element = nullptr;
    // Three routes: a part inside a template is made unregistered and copies its base; a top-level
    // template with a base is registered among the templates once its base is found; everything
    // else, base or not, goes through createElementFromTemplate.
    if (manager != nullptr && isTemplate && parent != nullptr) {
        element = manager->createElement(type, name);
        if (element != nullptr) {
            element->setFlag(GEF_TEMPLATE, true);
            if (!baseTemplate.empty()) {
                GuiElement* source = manager->findElement(ElementMap::Templates, baseTemplate);
                // A missing base is only warned here; the part is still kept.
                if (source == nullptr) {
                    reader.warnAt(reader.headerLine, "%s: there is no template \"%s\"", name.c_str(),
                        baseTemplate.c_str());
                }
                element->copyFromTemplate(source);
            }
        }
    } else if (manager != nullptr && isTemplate && !baseTemplate.empty()) {
        // A template of the script copies its base as a template does: its
        // parts keep their names (ge_derive_template names them after it).
        GuiElement* source = manager->findElement(ElementMap::Templates, baseTemplate);
        // A missing base leaves element null, so the block is skipped with the general warning
        // below.
        element = source != nullptr ? manager->createAndRegisterElement(name, type, ElementMap::Templates)
                                    : nullptr;
        if (element != nullptr) {
            element->setFlag(GEF_TEMPLATE, true);
            element->copyFromTemplate(source);
        }
    } else if (manager != nullptr) {
        element = manager->createElementFromTemplate(baseTemplate, type, name, isTemplate);
    }
    if (element == nullptr) {
        reader.warnAt(reader.headerLine,
            "element \"%s\" of type \"%s\"%s%s cannot be made (no such type or template, or the name is "
            "taken); its block is skipped",
            name.c_str(), type.c_str(), baseTemplate.empty() ? "" : " from template ", baseTemplate.c_str());
        skipBlock(reader);
        return;
    }
    // Set again so an element from the last route carries the script's template state; the first
    // two routes keep it true.
    element->setFlag(GEF_TEMPLATE, isTemplate);
    // Copied because headers of nested children overwrite reader.headerLine while the loop below
    // runs.
    const int headerLine = reader.headerLine;

    // Counts this block while its children parse, so the limit in parseChildren covers the whole
    // chain of nested blocks.
    ++reader.depth;
    bool closed = false;
    while (!reader.atEnd()) {
        const std::string line = reader.next();
        if (line.empty()) {
            continue;
        }
        if (line == "}") {
            closed = true;
            break;
        }
        // A line that is not a child header becomes an attribute; a stray "{" lands there and is
        // warned as having no value.
        if (!parseChildren(reader, line, overlay, isTemplate, element)) {
            parseElementAttrib(reader, line, element);
        }
    }
    --reader.depth;
    if (!closed) {
        reader.warn("the block of %s is not closed at the end of the file", name.c_str());
    }
    // Without a parent the element is a root of the overlay; a top-level template has no overlay
    // and is not added anywhere here.
    if (parent == nullptr) {
        if (overlay != nullptr) {
            overlay->add2D(element);
        }
        return;
    }
    // parseChildren already skips blocks whose parent is not a container, so parent is a
    // GuiContainer here.
    auto* container = static_cast<GuiContainer*>(parent);
    container->addChild(element);
    // addChild keeps an existing child of the same name, which shows up as getChild returning the
    // other element.
    if (container->getChild(name) != element) {
        // Two template parts of one name: the parent keeps the first.
        reader.warnAt(headerLine, "%s has a child named %s already; this one is dropped",
            parent->getName().c_str(), name.c_str());
        // Destroyed through the manager only when its map holds this very element under the name;
        // an unregistered template part, or a name mapped to another element, is deleted directly
        // with its children.
        if (manager != nullptr
            && manager->findElement(isTemplate ? ElementMap::Templates : ElementMap::Instances, name)
                == element) {
            manager->destroyElement(name, isTemplate ? ElementMap::Templates : ElementMap::Instances);
        } else {
            element->destroyChildren();
            GuiManager::deleteThroughFactory(element);
        }
    }
}

void OverlayManager::parseAttrib(ScriptReader& reader, const std::string& line, Overlay* overlay)
{
    std::vector<std::string> parts = split(line, " \t", 1);
    // Keys match case-blind: "ZOrder" and "zorder" are the same key.
    const std::string name = toLower(parts[0]);
    if (parts.size() < 2) {
        reader.warn("overlay key \"%s\" has no value", parts[0].c_str());
        return;
    }
    if (name == "zorder") {
        // Only the low 16 bits are kept: 70000 becomes 70000 & 0xFFFF = 4464.
        overlay->setZOrder(static_cast<uint16_t>(stringToInt(parts[1]) & 0xFFFF));
    } else if (name == "event_transparent") {
        overlay->setEventTransparent(stringToBool(parts[1]));
    } else {
        reader.warn("unknown overlay key \"%s\"", parts[0].c_str());
    }
}

void OverlayManager::parseElementAttrib(ScriptReader& reader, const std::string& line, GuiElement* element)
{
    std::vector<std::string> parts = split(line, " \t", 1);
    if (parts.size() < 2) {
        reader.warn("attribute \"%s\" of %s has no value", parts[0].c_str(), element->getName().c_str());
        return;
    }
    // The attribute name is lowercased; setParameter returns false when the element has no such
    // parameter.
    if (!element->setParameter(toLower(parts[0]), parts[1])) {
        reader.warn("%s (%s) has no attribute \"%s\"", element->getName().c_str(),
            element->getTypeName().c_str(), parts[0].c_str());
    }
}

bool OverlayManager::skipToNextOpenBrace(ScriptReader& reader)
{
    bool skippedText = false;
    while (!reader.atEnd()) {
        const std::string line = reader.next();
        if (line == "{") {
            return true;
        }
        // Only the first stray line is warned, yet every line up to the "{" is consumed, headers
        // included.
        if (!line.empty() && !skippedText) {
            reader.warn("\"%s\" stands where \"{\" was expected and is skipped", line.c_str());
            skippedText = true;
        }
    }
    return false;
}

// Stops at the first "}" line without counting nested braces; false at the end of the file.
bool OverlayManager::skipToNextCloseBrace(ScriptReader& reader)
{
    while (!reader.atEnd()) {
        if (reader.next() == "}") {
            return true;
        }
    }
    return false;
}

void OverlayManager::skipBlock(ScriptReader& reader)
{
    // Starts at 1 because the block's "{" was already consumed; only lines that are exactly "{" or
    // "}" change the count.
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        const std::string line = reader.next();
        if (line == "{") {
            ++depth;
        } else if (line == "}") {
            --depth;
        }
    }
}

} // namespace gui_elements
