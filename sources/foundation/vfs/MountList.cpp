/*
 * Reads the mount list's attribute tree and mounts each child of its "VFS" node into the running
 * VFSManager, in list order, so later entries are mounted after earlier ones. textOf and flagOf
 * read child nodes leniently, turning a missing node into empty text or false rather than failing
 * the entry.
 */
#include "foundation/vfs/MountList.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/FileOS.h"

namespace VFS {

const char* const mountListPath = "data\\xmlFiles\\Resources.xml";

namespace {

std::string textOf(const Attr::AttributeHandle& node)
{
    if (!node) {
        return std::string();
    }
    std::string text;
    node->getValueString(text);
    return text;
}

// A flag written as a boolean, a number or a text.
bool flagOf(const Attr::AttributeHandle& node)
{
    if (!node) {
        return false;
    }
    // Only the exact texts "1" and "true" count as set; "True" or "yes" read as false, as does a
    // missing node.
    if (node->getType() == Attr::TYPE_BOOLEAN) {
        return node->getValue<Attr::TYPE_BOOLEAN>();
    }
    if (node->getType() == Attr::TYPE_INTEGER) {
        return node->getValue<Attr::TYPE_INTEGER>() != 0;
    }
    const std::string text = textOf(node);
    return text == "1" || text == "true";
}

} // namespace

uint32_t mountResourceList(const std::string& listPath)
{
    VFSManager* manager = VFSManager::getInstance();
    if (manager == nullptr) {
        logError("VFS: no file system to mount the list '%s' into", listPath.c_str());
        return 0;
    }
    const Attr::AttributeHandle list = Attr::loadFromXmlFile(listPath);
    if (!list) {
        logError("VFS: cannot read the mount list '%s'", listPath.c_str());
        return 0;
    }
    const Attr::AttributeHandle& sources = Attr::findChild(list, "VFS");
    if (!sources) {
        logError("VFS: the mount list '%s' has no node \"VFS\"", listPath.c_str());
        return 0;
    }
    uint32_t mounted = 0;
    // Children are visited in the order the tree's iterator gives; it->first is the child's key,
    // used only to name the entry in the log.
    for (auto it = Attr::childrenBegin(sources); it != Attr::childrenEnd(sources); ++it) {
        const Attr::AttributeHandle& entry = it->second;
        const std::string type = textOf(Attr::findChild(entry, "Type"));
        if (type.empty()) {
            continue;
        }
        const std::string path = textOf(Attr::findChild(entry, "Path"));
        // A recursive entry counts every folder of the tree it mounted, and its "Type" only needs
        // to be non-empty to be used.
        if (flagOf(Attr::findChild(entry, "Recursive"))) {
            const uint32_t folders = mountFolderTree(path, ".svn");
            if (folders == 0) {
                logWarning("VFS: mount list '%s', entry '%s': no new folder mounted from '%s'",
                    listPath.c_str(), it->first.c_str(), path.c_str());
            }
            mounted += folders;
        } else if (manager->mount(path, type)) {
            ++mounted;
        } else {
            logWarning("VFS: mount list '%s', entry '%s': '%s' not mounted as \"%s\"%s", listPath.c_str(),
                it->first.c_str(), path.c_str(), type.c_str(),
                platform::pathExists(path) ? "" : " (no such file or folder)");
        }
    }
    // The total counts sources, not files: a recursive entry over three folders adds 3.
    return mounted;
}

} // namespace VFS
