// Disk folders as sources of the virtual file system ("filesystem").
//
// A folder source reports the files directly inside its folder (sub-folders
// are separate sources, see mountFolderTree). A folder file maps the bytes
// asked for straight from the disk file and holds the file open, unshared,
// until releaseData; loaders release as soon as they have used the bytes.
#pragma once

#include "foundation/files/MappedFile.h"
#include "foundation/vfs/File.h"

#include <memory>
#include <string>

namespace VFS {

class FileFS : public File {
public:
    FileFS(const std::string& path, uint32_t size);
    ~FileFS() override;

    uint32_t getSize() override { return size; }
    const uint8_t* getData(uint32_t offset, uint32_t length) override;
    void releaseData() override;

private:
    std::unique_ptr<MappedFile> mappedFile;
    const uint8_t* view = nullptr;
    uint32_t viewOffset = 0;
    uint32_t viewLength = 0;
    uint32_t size = 0;
};

class ArchiveFS : public Archive {
public:
    // True when the path is a folder the process can enter and list.
    bool open(const std::string& path) override;
    // Reports every file of the folder, in byte order of the names.
    void enumerate(FileEnumerator& enumerator) override;
    // A file at exactly `path` (not joined to the folder), unregistered;
    // null when it is missing, a folder, empty or cannot be opened.
    SharedPtr<File> openFile(const std::string& path) override;

    const std::string& getRoot() const { return root; }

    static const ArchiveInterface& getInterface();

private:
    std::string root;
};

} // namespace VFS
