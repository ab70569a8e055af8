/*
 * Serves the files of one disk folder. ArchiveFS lists or opens them and wraps each in a FileFS
 * that knows only its path and size. A FileFS opens its MappedFile lazily on the first getData and
 * keeps one mapped view at a time. It returns the same view again when the same offset and length
 * are asked for; any other range unmaps the old view first. releaseData drops the view and the
 * open file together, so the next getData opens the file again.
 */
#include "foundation/vfs/ArchiveFS.h"

#include "foundation/log/Log.h"
#include "platform/FileOS.h"

#include <algorithm>
#include <vector>

namespace VFS {

FileFS::FileFS(const std::string& path, uint32_t size)
    : File(path)
    , size(size)
{
}

FileFS::~FileFS()
{
    releaseData();
}

const uint8_t* FileFS::getData(uint32_t offset, uint32_t length)
{
    // The cache key is the length the caller asked for, not the resolved one, which matches what
    // is stored below.
    if (view != nullptr && offset == viewOffset && length == viewLength) {
        return view;
    }
    if (view != nullptr) {
        mappedFile->unmapView(view);
        view = nullptr;
    }
    if (!mappedFile) {
        auto opened = std::make_unique<MappedFile>();
        if (!openSourceFile(*opened, getPath())) {
            platform::PathInfo info;
            // A regular file of size 0 that fails to open is not worth a warning; any other
            // failure is logged.
            const bool empty = platform::getPathInfo(getPath(), info) && info.isRegular && info.size == 0;
            if (!empty) {
                logWarning("VFS: cannot open '%s' (missing, or held by another reader)", getPath().c_str());
            }
            return nullptr;
        }
        mappedFile = std::move(opened);
        // The size is taken again from the opened file, because the file may have changed since it
        // was listed.
        size = mappedFile->getSize();
    }
    uint32_t resolved = length;
    // Checks the range against the file size; a range outside it gives null without a warning.
    if (!resolveRange(size, offset, resolved)) {
        return nullptr;
    }
    view = mappedFile->mapView(offset, resolved);
    if (view == nullptr) {
        logWarning("VFS: cannot map %u bytes at %u of '%s'", resolved, offset, getPath().c_str());
        return nullptr;
    }
    viewOffset = offset;
    // The requested length is stored, not the resolved one, so a repeated identical call hits the
    // cache check above.
    viewLength = length;
    return view;
}

void FileFS::releaseData()
{
    mappedFile.reset();
    view = nullptr;
}

bool ArchiveFS::open(const std::string& path)
{
    root = path;
    return platform::isAccessibleDirectory(path);
}

void ArchiveFS::enumerate(FileEnumerator& enumerator)
{
    std::vector<platform::DirectoryEntry> entries;
    // When the folder cannot be listed, nothing is reported and the enumerator stays as it was.
    if (!platform::listDirectory(root, entries)) {
        logWarning("VFS: cannot list the folder '%s'", root.c_str());
        return;
    }
    // Disks list in no fixed order; byte order keeps "the later file wins" the same everywhere.
    std::sort(entries.begin(), entries.end(),
        [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) { return a.name < b.name; });
    for (const platform::DirectoryEntry& entry : entries) {
        // Only regular files are reported; folders and other entries are skipped.
        if (!entry.isRegular) {
            continue;
        }
        // Each file's path is the folder joined with a backslash, and its size is the one the
        // listing gave.
        enumerator.addFile(
            SharedPtr<File>(new FileFS(root + "\\" + entry.name, static_cast<uint32_t>(entry.size))));
    }
}

SharedPtr<File> ArchiveFS::openFile(const std::string& path)
{
    platform::PathInfo info;
    if (!platform::getPathInfo(path, info) || info.isDirectory) {
        return nullFile;
    }
    MappedFile probe;
    // The probe opens the file once to prove it can be opened and to learn its size. It is then
    // closed, so the returned FileFS holds no handle until its first getData.
    if (!openSourceFile(probe, path)) {
        return nullFile;
    }
    const uint32_t size = probe.getSize();
    probe.close();
    return SharedPtr<File>(new FileFS(path, size));
}

namespace {

class FolderInterface : public ArchiveInterface {
public:
    const std::string& getTypeName() const override
    {
        static const std::string name = "filesystem";
        return name;
    }

    // Each call returns a new folder source; it stays unopened until open is called on it.
    Archive* create() const override { return new ArchiveFS(); }

    bool pack(const std::string& path, const PackFileMap&, PackProgressListener*) const override
    {
        // Packing into a folder always fails and writes nothing.
        logWarning("VFS: '%s' not written: folder sources are not packed", path.c_str());
        return false;
    }
};

} // namespace

const ArchiveInterface& ArchiveFS::getInterface()
{
    static const FolderInterface instance;
    return instance;
}

} // namespace VFS
