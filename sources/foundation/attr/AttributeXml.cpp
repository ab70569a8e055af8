#include "foundation/attr/AttributeXml.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/vfs/VFSManager.h"
#include "foundation/xml/XmlParse.h"
#include "platform/FileOS.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <tinyxml.h>
#include <vector>
#include <zlib.h>

namespace Attr {

namespace {

constexpr size_t kMaxPathLength = 511;
constexpr size_t kReadChunk = size_t { 1 } << 17;
// The writer refuses trees the reader would refuse: "root" and the top node
// take two of the parser's nesting levels. The reader holds trees built
// through included files to the same depth, or a chain of includes would
// nest deep enough to overflow the stack.
constexpr int kMaxTreeDepth = kMaxXmlDepth - 2;

uint64_t g_sizeLimit = uint64_t { 256 } << 20;

// The files being read, outermost first, by identity on disk (or in the
// virtual file system), to stop include cycles.
thread_local std::vector<std::string> t_loadStack;
// Objects above the element being read, included files counted.
thread_local int t_nodeDepth = 0;

class LoadScope {
public:
    LoadScope(const std::string& key, const std::string& display)
    {
        if (t_loadStack.size() >= static_cast<size_t>(kMaxIncludeDepth)) {
            logError(
                "Attr: %s: included files nest deeper than %d; not read", display.c_str(), kMaxIncludeDepth);
            return;
        }
        if (std::find(t_loadStack.begin(), t_loadStack.end(), key) != t_loadStack.end()) {
            logError("Attr: %s includes itself (directly or through other files); not read again",
                display.c_str());
            return;
        }
        t_loadStack.push_back(key);
        m_entered = true;
    }
    ~LoadScope()
    {
        if (m_entered) {
            t_loadStack.pop_back();
        }
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

    bool entered() const { return m_entered; }

private:
    bool m_entered = false;
};

// Reading
//
// A document is read in two passes. The first copies what the reader needs
// of each element into a flat list and frees the document as it goes; the
// second builds the tree from the list. So the tree is built after the
// document is gone, into the memory it gave back, instead of beside it.

// One element of the flattened document, in document order; an object's
// children follow it, each with its own children.
struct FlatElement {
    enum Kind : uint8_t { node, include };
    static constexpr size_t none = SIZE_MAX;

    Kind kind = node;
    // The element's name as a type code, or -1 when it names no type.
    int8_t typeCode = -1;
    int32_t row = 0;
    uint32_t childCount = 0;
    // Offsets of the texts in the flat document's text store; `none` when
    // the attribute is missing.
    size_t elementName = none; // only when it names no type
    size_t name = none; // "file" of an include
    size_t value = none;
};

struct FlatDocument {
    std::vector<FlatElement> elements;
    std::string texts; // zero-terminated texts, one after the other

    size_t store(const char* text)
    {
        if (text == nullptr) {
            return FlatElement::none;
        }
        size_t offset = texts.size();
        texts.append(text, std::strlen(text) + 1);
        return offset;
    }
    const char* text(size_t offset) const { return offset == FlatElement::none ? nullptr : &texts[offset]; }
};

// Appends the element and, for a named object, its child elements; each
// child is freed once it is flat.
void flattenElement(TiXmlElement& element, FlatDocument& flat)
{
    FlatElement entry;
    entry.row = element.Row();
    const std::string& elementName = element.ValueStr();
    if (elementName == "include") {
        entry.kind = FlatElement::include;
        entry.name = flat.store(element.Attribute("file"));
        flat.elements.push_back(entry);
        return;
    }
    entry.typeCode = static_cast<int8_t>(typeCodeOf(elementName));
    if (entry.typeCode < 0) {
        entry.elementName = flat.store(elementName.c_str());
    }
    // TinyXML refuses an element that repeats an attribute, so one pass finds both.
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        const std::string& attributeName = attribute->NameTStr();
        if (attributeName == "name") {
            entry.name = flat.store(attribute->Value());
        } else if (attributeName == "value") {
            entry.value = flat.store(attribute->Value());
        }
    }
    size_t index = flat.elements.size();
    flat.elements.push_back(entry);
    if (entry.typeCode != TYPE_OBJECT || entry.name == FlatElement::none) {
        return;
    }
    uint32_t childCount = 0;
    TiXmlElement* child = element.FirstChildElement();
    while (child != nullptr) {
        TiXmlElement* next = child->NextSiblingElement();
        flattenElement(*child, flat);
        ++childCount;
        element.RemoveChild(child);
        child = next;
    }
    flat.elements[index].childCount = childCount;
}

struct DepthScope {
    DepthScope() { ++t_nodeDepth; }
    ~DepthScope() { --t_nodeDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

struct TreeBuilder {
    const FlatDocument& flat;
    const std::string& source;
    size_t next = 0; // the element to read next
    bool reportedDepth = false;

    const char* elementNameOf(const FlatElement& entry) const
    {
        return entry.typeCode >= 0 ? typeNameOf(entry.typeCode).c_str() : flat.text(entry.elementName);
    }

    AttributeHandle readInclude(const FlatElement& entry)
    {
        const char* file = flat.text(entry.name);
        if (file == nullptr) {
            logWarning(
                "Attr: %s: \"include\" without \"file\" at line %d; dropped", source.c_str(), entry.row);
            return nullAttribute();
        }
        AttributeHandle top = loadFromXmlFile(file, "");
        if (!top) {
            logWarning("Attr: %s: included file \"%s\" (line %d) could not be read; dropped", source.c_str(),
                file, entry.row);
        }
        return top;
    }

    // Steps over the element's children and theirs.
    void skipChildren(const FlatElement& entry)
    {
        size_t pending = entry.childCount;
        for (; pending > 0; --pending) {
            pending += flat.elements[next++].childCount;
        }
    }

    // Reads the next element (and its children) as a node; null, with a
    // warning, for an element that cannot be one.
    AttributeHandle readNode()
    {
        const FlatElement& entry = flat.elements[next++];
        if (t_nodeDepth > kMaxTreeDepth) {
            if (!reportedDepth) {
                logError("Attr: %s: <%s> at line %d nests deeper than %d levels (included files "
                         "counted); it and what else is that deep are dropped",
                    source.c_str(), entry.kind == FlatElement::include ? "include" : elementNameOf(entry),
                    entry.row, kMaxTreeDepth);
                reportedDepth = true;
            }
            skipChildren(entry);
            return nullAttribute();
        }
        if (entry.kind == FlatElement::include) {
            return readInclude(entry);
        }
        const char* name = flat.text(entry.name);
        if (name == nullptr) {
            logWarning("Attr: %s: <%s> without \"name\" at line %d; dropped", source.c_str(),
                elementNameOf(entry), entry.row);
            return nullAttribute();
        }
        // The type was told from the element's name when the document was flattened.
        AttributeHandle node = createAttribute(name, entry.typeCode);
        if (!node) {
            logWarning("Attr: %s: unknown element <%s> \"%s\" at line %d; dropped with its contents",
                source.c_str(), elementNameOf(entry), name, entry.row);
            return nullAttribute();
        }
        if (node->getType() == TYPE_OBJECT) {
            AttributeMap* children = node->getValue<TYPE_OBJECT>().get();
            DepthScope below;
            for (uint32_t i = 0; i < entry.childCount; ++i) {
                const int32_t childRow = flat.elements[next].row;
                AttributeHandle childNode = readNode();
                if (childNode && !children->insert(childNode)) {
                    logWarning("Attr: %s: a second \"%s\" in \"%s\" at line %d; the first is kept",
                        source.c_str(), childNode->name.c_str(), name, childRow);
                }
            }
            return node;
        }
        const char* value = flat.text(entry.value);
        if (value == nullptr) {
            logWarning("Attr: %s: <%s> \"%s\" without \"value\" at line %d; the default is kept",
                source.c_str(), elementNameOf(entry), name, entry.row);
            return node;
        }
        if (!node->setValueString(value)) {
            logWarning("Attr: %s: <%s> \"%s\" at line %d holds malformed base64; read as empty",
                source.c_str(), elementNameOf(entry), name, entry.row);
        }
        return node;
    }
};

AttributeHandle parseText(const char* text, size_t length, const std::string& source)
{
    FlatDocument flat;
    {
        TiXmlDocument document;
        if (!xmlParseText(document, text, length, source)) {
            return nullAttribute();
        }
        TiXmlElement* first = document.FirstChildElement();
        if (first == nullptr) {
            logError("Attr: %s holds no element", source.c_str());
            return nullAttribute();
        }
        TiXmlNode* top = first->FirstChild("object");
        if (top == nullptr || top->ToElement() == nullptr) {
            logError("Attr: %s: <%s> holds no \"object\" element", source.c_str(), first->Value());
            return nullAttribute();
        }
        // Every name and value is a shorter copy of a piece of the text.
        flat.texts.reserve(length);
        flattenElement(*top->ToElement(), flat);
    }
    TreeBuilder builder { flat, source };
    return builder.readNode();
}

bool sizeWithinLimit(const std::string& gamePath, uint64_t size)
{
    if (size <= g_sizeLimit) {
        return true;
    }
    logError("Attr: %s is larger than %llu bytes; not read", gamePath.c_str(),
        static_cast<unsigned long long>(g_sizeLimit));
    return false;
}

// A gzip file read through zlib, never more than the size limit.
bool readGzipFile(const std::string& gamePath, std::string& text)
{
    std::string native = platform::resolvePath(gamePath);
    gzFile file = gzopen(native.c_str(), "rb");
    if (file == nullptr) {
        logError("Attr: %s cannot be opened", gamePath.c_str());
        return false;
    }
    gzbuffer(file, static_cast<unsigned>(kReadChunk));
    const uint64_t limit = std::min<uint64_t>(g_sizeLimit, SIZE_MAX - kReadChunk - 1);
    text.clear();
    for (;;) {
        size_t have = text.size();
        // One byte past the limit tells a file of exactly the limit from a larger one.
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(kReadChunk, limit + 1 - have));
        text.resize(have + chunk);
        int got = gzread(file, text.data() + have, static_cast<unsigned>(chunk));
        if (got < 0) {
            int code = 0;
            const char* reason = gzerror(file, &code);
            logError("Attr: %s cannot be read: %s", gamePath.c_str(), reason);
            gzclose(file);
            return false;
        }
        text.resize(have + static_cast<size_t>(got));
        if (!sizeWithinLimit(gamePath, text.size())) {
            gzclose(file);
            return false;
        }
        if (got == 0) {
            break;
        }
    }
    int code = Z_OK;
    const char* reason = gzerror(file, &code);
    if (code != Z_OK) {
        // A truncated stream reads to its end and then reports Z_BUF_ERROR.
        logError("Attr: %s is damaged: %s", gamePath.c_str(), reason);
        gzclose(file);
        return false;
    }
    gzclose(file);
    return true;
}

// The whole (decompressed) content of a gzip or plain file of `size` bytes
// on disk, at most the size limit. False, logged, on any failure. Plain
// files, which zlib would only copy through, are read in one piece.
bool readWholeFile(const std::string& gamePath, uint64_t size, std::string& text)
{
    platform::FileHandle file = platform::openFile(gamePath, platform::FileOpenMode::read, false);
    if (file == platform::invalidFileHandle) {
        logError("Attr: %s cannot be opened", gamePath.c_str());
        return false;
    }
    uint8_t magic[2] = { 0, 0 };
    int64_t got = platform::readFile(file, magic, sizeof magic);
    if (got == 2 && magic[0] == 0x1f && magic[1] == 0x8b) {
        platform::closeFile(file);
        return readGzipFile(gamePath, text);
    }
    bool ok = sizeWithinLimit(gamePath, size);
    if (ok) {
        text.assign(reinterpret_cast<const char*>(magic), got > 0 ? static_cast<size_t>(got) : 0);
        size_t have = text.size();
        text.resize(static_cast<size_t>(size));
        int64_t rest = have < size ? platform::readFile(file, text.data() + have, text.size() - have) : 0;
        ok = rest >= 0 && have + static_cast<uint64_t>(rest) == size;
        if (!ok) {
            logError("Attr: %s cannot be read", gamePath.c_str());
        }
    }
    platform::closeFile(file);
    return ok;
}

AttributeHandle loadFromFileSystem(const std::string& gamePath)
{
    VFS::VFSManager* vfs = VFS::VFSManager::getInstance();
    if (vfs == nullptr) {
        logError("Attr: %s: there is no virtual file system to look in", gamePath.c_str());
        return nullAttribute();
    }
    std::string name = gamePath.substr(6);
    SharedPtr<VFS::File> file = vfs->getFile(name, VFS::VFSManager::byName | VFS::VFSManager::byPath);
    if (!file) {
        return nullAttribute();
    }
    LoadScope scope("res://" + toLower(file->getPath()), gamePath);
    if (!scope.entered()) {
        return nullAttribute();
    }
    uint32_t size = file->getSize();
    if (!sizeWithinLimit(gamePath, size)) {
        return nullAttribute();
    }
    std::string text;
    if (size > 0) {
        const uint8_t* bytes = file->getData(0, size);
        if (bytes == nullptr) {
            logError("Attr: %s cannot be read", gamePath.c_str());
            return nullAttribute();
        }
        text.assign(reinterpret_cast<const char*>(bytes), size);
        file->releaseData();
    }
    return parseText(text.c_str(), text.size(), gamePath);
}

// The candidates in the order they are tried.
std::vector<std::string> candidatePaths(const std::string& path, const std::string& alternativeExtensions)
{
    std::vector<std::string> candidates { path, path + ".gz" };
    std::vector<std::string> extensions = split(alternativeExtensions, " ,\t\n");
    if (extensions.size() == 1 && extensions[0].empty()) {
        return candidates;
    }
    std::string directory;
    std::string base;
    splitPath(path, &directory, &base, nullptr);
    for (const std::string& extension : extensions) {
        candidates.push_back(directory + base + "." + extension);
    }
    return candidates;
}

// Writing

struct TreeWriter {
    bool tooDeep = false;

    void writeNode(TiXmlElement& parent, const AbstractAttribute& node, int depth)
    {
        auto* element = new TiXmlElement(node.getTypeName());
        parent.LinkEndChild(element);
        element->SetAttribute("name", node.name);
        if (node.getType() != TYPE_OBJECT) {
            element->SetAttribute("value", node.toString());
            return;
        }
        AttributeMapHandle children = node.getValue<TYPE_OBJECT>();
        if (!children || children->empty()) {
            return;
        }
        if (depth >= kMaxTreeDepth) {
            tooDeep = true;
            return;
        }
        for (const auto& entry : *children) {
            if (entry.second) {
                writeNode(*element, *entry.second, depth + 1);
            }
        }
    }
};

std::string compactText(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);
    return printer.Str();
}

bool writeCompressed(const std::string& native, const TiXmlDocument& document)
{
    std::string text = compactText(document);
    gzFile file = gzopen(native.c_str(), "wb9");
    if (file == nullptr) {
        return false;
    }
    // The zero byte after the text is part of the format.
    const char* bytes = text.c_str();
    size_t left = text.size() + 1;
    bool ok = true;
    while (ok && left > 0) {
        unsigned piece = static_cast<unsigned>(std::min<size_t>(left, 1u << 30));
        int written = gzwrite(file, bytes, piece);
        ok = written == static_cast<int>(piece);
        bytes += piece;
        left -= piece;
    }
    return gzclose(file) == Z_OK && ok;
}

bool writePlain(const std::string& native, const TiXmlDocument& document)
{
    FILE* file = std::fopen(native.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    document.Print(file);
    bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
    return std::fclose(file) == 0 && ok;
}

bool writeCompact(const std::string& native, const TiXmlDocument& document)
{
    std::ofstream out(native);
    if (!out) {
        return false;
    }
    out << compactText(document);
    out.close();
    return !out.fail();
}

} // namespace

uint64_t xmlFileSizeLimit()
{
    return g_sizeLimit;
}

void setXmlFileSizeLimit(uint64_t bytes)
{
    g_sizeLimit = bytes;
}

AttributeHandle parseAttributeXml(const char* text)
{
    if (text == nullptr) {
        return nullAttribute();
    }
    return parseText(text, std::strlen(text), "XML text");
}

AttributeHandle loadFromXmlFile(const std::string& path, const std::string& alternativeExtensions)
{
    if (path.compare(0, 6, "res://") == 0) {
        return loadFromFileSystem(path);
    }
    const std::string usedPath = path.substr(0, kMaxPathLength);
    for (const std::string& candidate : candidatePaths(usedPath, alternativeExtensions)) {
        platform::PathInfo info;
        if (!platform::getPathInfo(candidate, info) || !info.isRegular) {
            continue;
        }
        LoadScope scope(std::to_string(info.device) + ":" + std::to_string(info.inode), candidate);
        if (!scope.entered()) {
            return nullAttribute();
        }
        std::string text;
        if (!readWholeFile(candidate, info.size, text)) {
            return nullAttribute();
        }
        return parseText(text.c_str(), text.size(), candidate);
    }
    return nullAttribute();
}

bool saveToXmlFile(const std::string& path, const AttributeHandle& tree, bool compressed, bool plainText)
{
    if (!tree) {
        logError("Attr: %s: there is no tree to save", path.c_str());
        return false;
    }
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", "yes"));
    auto* root = new TiXmlElement("root");
    document.LinkEndChild(root);
    TreeWriter writer;
    writer.writeNode(*root, *tree, 0);
    if (writer.tooDeep) {
        logError("Attr: %s: the tree nests deeper than %d levels (a node inside itself?); not saved",
            path.c_str(), kMaxTreeDepth);
        return false;
    }

    const std::string temporary = path + ".tmp";
    const std::string native = platform::resolvePath(temporary);
    bool written = compressed ? writeCompressed(native, document)
        : plainText           ? writePlain(native, document)
                              : writeCompact(native, document);
    if (!written) {
        logError("Attr: %s could not be written; the previous file is kept", path.c_str());
        platform::removeFile(temporary);
        return false;
    }
    if (!platform::renameFile(temporary, path)) {
        logError("Attr: %s could not replace the previous file", path.c_str());
        platform::removeFile(temporary);
        return false;
    }
    return true;
}

} // namespace Attr

Attr::AttributeHandle loadAttributeFile(const std::string& path, const std::string& alternativeExtensions)
{
    return Attr::loadFromXmlFile(path, alternativeExtensions);
}
