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
// take two of the parser's nesting levels.
constexpr int kMaxTreeDepth = kMaxXmlDepth - 2;

uint64_t g_sizeLimit = uint64_t { 256 } << 20;

// The files being read, outermost first, by identity on disk (or in the
// virtual file system), to stop include cycles.
thread_local std::vector<std::string> t_loadStack;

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

AttributeHandle readNode(TiXmlElement& element, const std::string& source);

AttributeHandle readInclude(TiXmlElement& element, const std::string& source)
{
    const char* file = element.Attribute("file");
    if (file == nullptr) {
        logWarning(
            "Attr: %s: \"include\" without \"file\" at line %d; dropped", source.c_str(), element.Row());
        return nullAttribute();
    }
    AttributeHandle top = loadFromXmlFile(file, "");
    if (!top) {
        logWarning("Attr: %s: included file \"%s\" (line %d) could not be read; dropped", source.c_str(),
            file, element.Row());
    }
    return top;
}

// Reads the element's children and frees each once it is a node, so the
// tree grows into the memory the document gives back.
AttributeHandle readNode(TiXmlElement& element, const std::string& source)
{
    const std::string& elementName = element.ValueStr();
    if (elementName == "include") {
        return readInclude(element, source);
    }
    const char* name = element.Attribute("name");
    if (name == nullptr) {
        logWarning("Attr: %s: <%s> without \"name\" at line %d; dropped", source.c_str(), elementName.c_str(),
            element.Row());
        return nullAttribute();
    }
    AttributeHandle node = createAttributeByTypeName(name, elementName);
    if (!node) {
        logWarning("Attr: %s: unknown element <%s> \"%s\" at line %d; dropped with its contents",
            source.c_str(), elementName.c_str(), name, element.Row());
        return nullAttribute();
    }
    if (node->getType() == TYPE_OBJECT) {
        AttributeMap* children = node->getValue<TYPE_OBJECT>().get();
        TiXmlElement* child = element.FirstChildElement();
        while (child != nullptr) {
            TiXmlElement* next = child->NextSiblingElement();
            AttributeHandle childNode = readNode(*child, source);
            if (childNode && !children->insert(childNode)) {
                logWarning("Attr: %s: a second \"%s\" in \"%s\" at line %d; the first is kept",
                    source.c_str(), childNode->name.c_str(), name, child->Row());
            }
            element.RemoveChild(child);
            child = next;
        }
        return node;
    }
    const char* value = element.Attribute("value");
    if (value == nullptr) {
        logWarning("Attr: %s: <%s> \"%s\" without \"value\" at line %d; the default is kept", source.c_str(),
            elementName.c_str(), name, element.Row());
        return node;
    }
    if (!node->setValueString(value)) {
        logWarning("Attr: %s: <%s> \"%s\" at line %d holds malformed base64; read as empty", source.c_str(),
            elementName.c_str(), name, element.Row());
    }
    return node;
}

AttributeHandle parseText(const char* text, size_t length, const std::string& source)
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
    return readNode(*top->ToElement(), source);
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
