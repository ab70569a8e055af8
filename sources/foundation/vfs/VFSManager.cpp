/*
 * Keeps the mounted sources by path and two indexes of their files, keyed by lower-cased name and
 * by lower-cased path, each key holding its files in the order they were added. mount builds a
 * source through the factory of its type, opens it and has it enumerate into addFile. getFile,
 * findInMap and findFilesByExtension return the last-added file of a key, so a later mount shadows
 * an earlier one; findFile and collectFiles return the first-added. mountFolderTree and
 * openGameFile are free entry points that work on the running instance.
 */
#include "foundation/vfs/VFSManager.h"

#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/vfs/ArchiveFS.h"
#include "foundation/vfs/ArchiveSMA.h"
#include "platform/FileOS.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace VFS {

// Three kinds are registered under their type names; emplace keeps the first if two report the
// same name.
VFSManager::VFSManager()
{
    for (const ArchiveInterface* kind :
        { &ArchiveSMA1::getInterface(), &ArchiveSMA2::getInterface(), &ArchiveFS::getInterface() }) {
        factory.emplace(kind->getTypeName(), kind);
    }
}

VFSManager::~VFSManager()
{
    // The indexes let go of their file handles before the archives that produced them are
    // released.
    nameIndex.clear();
    pathIndex.clear();
    archives.clear();
}

const ArchiveInterface* VFSManager::getArchiveInterface(const std::string& typeName) const
{
    auto it = factory.find(typeName);
    return it == factory.end() ? nullptr : it->second;
}

bool VFSManager::mount(const std::string& path, const std::string& typeName)
{
    // A path can be mounted once; mounting it again is refused rather than adding its files to the
    // indexes a second time.
    if (archives.count(path) != 0) {
        return false;
    }
    const ArchiveInterface* kind = getArchiveInterface(typeName);
    if (kind == nullptr) {
        return false;
    }
    SharedPtr<Archive> archive(kind->create());
    if (!archive || !archive->open(path)) {
        return false;
    }
    // Files are indexed before the archive is recorded; an archive that reports no files still
    // counts as mounted.
    archive->enumerate(*this);
    archives.emplace(path, archive);
    return true;
}

bool VFSManager::rescanArchive(const std::string& path)
{
    auto it = archives.find(path);
    if (it == archives.end()) {
        return false;
    }
    // A copy: the archive stays alive even if enumerating changed the map.
    SharedPtr<Archive> archive = it->second;
    // Enumerating again appends every file a second time, so each list grows and getFile returns
    // the newly added handles.
    archive->enumerate(*this);
    return true;
}

const SharedPtr<Archive>& VFSManager::getArchive(const std::string& path) const
{
    auto it = archives.find(path);
    return it == archives.end() ? nullArchive : it->second;
}

const SharedPtr<File>& VFSManager::findInMap(const FileIndex& index, const std::string& pathOrName) const
{
    // Keys are lower-cased, so "Data\A.TXT" and "data\a.txt" find the same list.
    auto it = index.find(toLower(pathOrName));
    if (it == index.end() || it->second.empty()) {
        return nullFile;
    }
    return it->second.back();
}

const SharedPtr<File>& VFSManager::getFile(const std::string& pathOrName, uint32_t mask) const
{
    const std::string key = toLower(pathOrName);
    // With both bits set the name index is searched first, and a hit there is returned even when
    // the path index holds another file under that key.
    for (const auto& [bit, index] : { std::pair<uint32_t, const FileIndex*>(byName, &nameIndex),
             std::pair<uint32_t, const FileIndex*>(byPath, &pathIndex) }) {
        if ((mask & bit) == 0) {
            continue;
        }
        auto it = index->find(key);
        if (it != index->end() && !it->second.empty()) {
            return it->second.back();
        }
    }
    return nullFile;
}

const SharedPtr<File>& VFSManager::findFile(const std::string& pathOrName) const
{
    const std::string key = toLower(pathOrName);
    // Same order as getFile with both bits set, but the first-added handle is returned, so the
    // earliest mounted source wins.
    for (const FileIndex* index : { &nameIndex, &pathIndex }) {
        auto it = index->find(key);
        if (it != index->end() && !it->second.empty()) {
            return it->second.front();
        }
    }
    return nullFile;
}

uint32_t VFSManager::findFilesByExtension(
    std::vector<SharedPtr<File>>& files, const std::string& extension) const
{
    files.clear();
    for (const auto& [key, list] : nameIndex) {
        std::string keyExtension;
        // The extension is cut from the lower-cased name key and compared as is, so `extension`
        // must be lower-case and in the form splitPath yields.
        splitPath(key, nullptr, nullptr, &keyExtension);
        if (keyExtension == extension && !list.empty()) {
            files.push_back(list.back());
        }
    }
    return static_cast<uint32_t>(files.size());
}

void VFSManager::collectFiles(std::map<std::string, SharedPtr<File>>& files) const
{
    for (const auto& [key, list] : nameIndex) {
        if (!list.empty()) {
            // Takes the first-added file of each name, keyed by the path it reports.
            files[list.front()->getPath()] = list.front();
        }
    }
}

void VFSManager::addFile(const SharedPtr<File>& file)
{
    if (!file) {
        return;
    }
    // The previous last file of the same name is linked to this one, so getNextSameName walks a
    // name's files from earliest to latest through raw pointers kept alive by the index.
    FileList& sameName = nameIndex[toLower(file->getName())];
    if (!sameName.empty()) {
        sameName.back()->nextSameName = file.get();
    }
    sameName.push_back(file);
    std::string pathKey = toLower(file->getPath());
    // Archives list their entries in path order: appending at the end then needs no search.
    if (!pathIndex.empty() && pathIndex.rbegin()->first < pathKey) {
        pathIndex.emplace_hint(pathIndex.end(), std::move(pathKey), FileList { file });
    } else {
        // When the key equals or sorts before the last key, operator[] finds or creates its list
        // and the file is appended.
        pathIndex[std::move(pathKey)].push_back(file);
    }
}

namespace {

// Identifies a folder by device and inode so that two paths reaching one folder through links
// compare equal.
struct FolderIdentity {
    uint64_t device;
    uint64_t inode;
    bool operator<(const FolderIdentity& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

uint32_t mountTree(VFSManager& manager, const std::string& folder, const std::string& skip,
    std::set<FolderIdentity>& visited)
{
    platform::PathInfo info;
    if (!platform::getPathInfo(folder, info) || !info.isDirectory) {
        return 0;
    }
    if (!visited.insert(FolderIdentity { info.device, info.inode }).second) {
        logWarning("VFS: folder '%s' leads back into a folder mounted already (a link loop?); skipped",
            folder.c_str());
        return 0;
    }
    // The folder is mounted before its subfolders, and a mount refused because the path is mounted
    // already still descends into the tree.
    uint32_t mounted = manager.mount(folder, "filesystem") ? 1 : 0;
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::listDirectory(folder, entries)) {
        return mounted;
    }
    // Sorting by name fixes the mount order depth first, so for getFile a file under "b" shadows
    // one of the same name under "a".
    std::sort(entries.begin(), entries.end(),
        [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) { return a.name < b.name; });
    for (const platform::DirectoryEntry& entry : entries) {
        // Any folder whose name contains `skip` anywhere is passed over with its whole subtree.
        if (!entry.isDirectory || entry.name.find(skip) != std::string::npos) {
            continue;
        }
        mounted += mountTree(manager, folder + "\\" + entry.name, skip, visited);
    }
    return mounted;
}

} // namespace

SharedPtr<File> openGameFile(const std::string& pathOrName, FileMatch match)
{
    if (const VFSManager* manager = VFSManager::getInstance()) {
        const SharedPtr<File>& file
            = match == FileMatch::Earliest ? manager->findFile(pathOrName) : manager->getFile(pathOrName);
        if (file) {
            return file;
        }
    }
    // Falls back to a temporary, unmounted ArchiveFS when no manager runs or no indexed file
    // matches; the handle it returns is not added to the indexes.
    ArchiveFS disk;
    return disk.openFile(pathOrName);
}

uint32_t mountFolderTree(const std::string& folder, const std::string& skip)
{
    VFSManager* manager = VFSManager::getInstance();
    if (manager == nullptr) {
        logError("VFS: no file system to mount '%s' into", folder.c_str());
        return 0;
    }
    std::set<FolderIdentity> visited;
    // `visited` lives for this call only, so loop detection covers one tree at a time.
    return mountTree(*manager, folder, skip, visited);
}

} // namespace VFS
