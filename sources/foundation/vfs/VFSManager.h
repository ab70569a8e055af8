// The virtual file system: every file the game reads comes through here.
//
// Sources (disk folders and SMA archives) are mounted under the path text
// they were given and report their files into two indexes, by bare file name
// and by path, both keyed in lower case (A to Z only; other bytes are kept).
// A look-up gives the most recently registered file of its key, so a later
// mount hides the same files of earlier ones. Sources are only ever added.
// Mounting and look-ups run on the main thread. File handles must be
// released before the manager goes.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Singleton.h"
#include "foundation/vfs/File.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace VFS {

class VFSManager : public FileEnumerator, public QCC::Singleton<VFSManager> {
public:
    using ArchiveCreator = ArchiveInterface;
    using FileList = std::vector<SharedPtr<File>>;
    using FileIndex = std::map<std::string, FileList>;

    // Look-up masks of getFile.
    static constexpr uint32_t byName = 1;
    static constexpr uint32_t byPath = 2;

    VFSManager();
    ~VFSManager() override;

    // Mounts the source at `path` as the kind `typeName` ("sma1", "sma2",
    // "filesystem"). False when the path text is mounted already (compared
    // exactly), the kind is unknown, or the source does not open.
    bool mount(const std::string& path, const std::string& typeName);
    // Registers every file of the source mounted under exactly this text again.
    bool rescanArchive(const std::string& path);
    const SharedPtr<Archive>& getArchive(const std::string& path) const;

    // Mask bit 0: the name index, then bit 1: the path index; the first
    // index holding the lower-cased text gives its last file. Loaders use 3.
    const SharedPtr<File>& getFile(const std::string& pathOrName, uint32_t mask = byName | byPath) const;
    const SharedPtr<File>& findInMap(const FileIndex& index, const std::string& pathOrName) const;
    // As getFile with mask 3, but the first file registered under the key.
    const SharedPtr<File>& findFile(const std::string& pathOrName) const;
    // Clears `files`, then the last file of every name key whose extension
    // (with its point) equals `extension` exactly, keys in order. Returns the count.
    uint32_t findFilesByExtension(std::vector<SharedPtr<File>>& files, const std::string& extension) const;
    // The first file of every name key, keyed by its path.
    void collectFiles(std::map<std::string, SharedPtr<File>>& files) const;

    void addFile(const SharedPtr<File>& file) override;

    const FileIndex& getNameIndex() const { return nameIndex; }
    const FileIndex& getPathIndex() const { return pathIndex; }
    // The interface of an archive kind, or null.
    const ArchiveInterface* getArchiveInterface(const std::string& typeName) const;

private:
    std::map<std::string, const ArchiveInterface*> factory;
    std::map<std::string, SharedPtr<Archive>> archives;
    FileIndex nameIndex;
    FileIndex pathIndex;
};

// Which of several files held under one key a look-up gives: the one
// registered last (getFile), or first (findFile).
enum class FileMatch { Latest, Earliest };

// The file a loader asks for by path or name: the virtual file system's when
// there is one and it holds it (by name, then by path), else the file at
// that game path on disk, read straight and not registered. VFS::nullFile
// when neither has it.
SharedPtr<File> openGameFile(const std::string& pathOrName, FileMatch match = FileMatch::Latest);

// Mounts the folder and every folder below it as "filesystem" sources, each
// under its own composed path text. Folders whose name contains `skip`
// anywhere (an empty text is contained in every name) are left out with
// everything below them, and so is a folder reached again through a link.
// Returns the number of folders newly mounted.
uint32_t mountFolderTree(const std::string& folder, const std::string& skip);

} // namespace VFS
