/*
 * Maps game paths under Data to copies below a settable root folder, and routes reads and writes
 * there. Paths get '/' separators and lose leading "./" and separators before the root is put in
 * front. Reads fall back to the game file when the layer holds no copy, and writes make the parent
 * folders before replacing the file. One function-local string holds the root for every call.
 */
#include "foundation/files/WritableLayer.h"

#include "foundation/files/FileWriter.h"
#include "foundation/log/Log.h"
#include "foundation/vfs/ArchiveFS.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/FileOS.h"

#include <cctype>

namespace {

std::string& layerRoot()
{
    static std::string folder = "Written";
    return folder;
}

// The path with "/" separators, without "./" and leading separators.
std::string relativeGamePath(const std::string& gamePath)
{
    std::string relative = gamePath;
    for (char& c : relative) {
        // Separators become '/' first, so ".\Data\x" also loses its "./" prefix below.
        if (c == '\\') {
            c = '/';
        }
    }
    // "./Data/x" and "Data/x" are one file of the layer.
    while (relative.rfind("./", 0) == 0) {
        relative.erase(0, 2);
    }
    while (!relative.empty() && relative.front() == '/') {
        relative.erase(0, 1);
    }
    return relative;
}

} // namespace

namespace WritableLayer {

bool makeParentFolders(const std::string& path)
{
    // Each prefix that ends before a '/' is made in turn, so the last part, the file name, is
    // never made a folder. "Written/Data/Maps/a.dat" makes "Written", "Written/Data" and
    // "Written/Data/Maps". A '/' at index 0 is skipped, and the walk stops at the first failure.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (slash == 0) {
            continue;
        }
        if (!platform::createDirectory(path.substr(0, slash))) {
            return false;
        }
    }
    return true;
}

const std::string& root()
{
    return layerRoot();
}

void setRoot(const std::string& folder)
{
    layerRoot() = folder;
}

std::string pathFor(const std::string& gamePath)
{
    if (gamePath.empty()) {
        return std::string();
    }
    const std::string relative = relativeGamePath(gamePath);
    std::string folder = root();
    // The separator is added only when it is missing. Root "Written" with "Data\x" gives
    // "Written/Data/x"; an empty root gives the relative path alone.
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder + relative;
}

bool isDataPath(const std::string& gamePath)
{
    // An absolute path names some other folder, never the game's own Data.
    if (gamePath.empty() || gamePath.front() == '/' || gamePath.front() == '\\') {
        return false;
    }
    const std::string relative = relativeGamePath(gamePath);
    // The first part must be exactly four characters: "Database/x" fails at index 4, and a bare
    // "Data" is too short.
    if (relative.size() < 5 || relative[4] != '/') {
        return false;
    }
    std::string first = relative.substr(0, 4);
    for (char& c : first) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return first == "data";
}

std::string writeTargetFor(const std::string& gamePath)
{
    if (!isDataPath(gamePath)) {
        return gamePath;
    }
    const std::string layered = pathFor(gamePath);
    // A failure is only logged, and the layered path is returned anyway.
    if (!makeParentFolders(layered)) {
        logWarning("writable layer: the folders of \"%s\" could not be made", layered.c_str());
    }
    return layered;
}

std::string readSourceFor(const std::string& gamePath)
{
    if (!isDataPath(gamePath)) {
        return gamePath;
    }
    const std::string layered = pathFor(gamePath);
    return platform::pathExists(layered) ? layered : gamePath;
}

SharedPtr<VFS::File> open(const std::string& gamePath)
{
    // Any non-empty path is looked up in the layer, not only Data paths. A copy that exists but
    // fails to open falls through to the game file.
    const std::string layered = pathFor(gamePath);
    if (!layered.empty() && platform::pathExists(layered)) {
        VFS::ArchiveFS disk;
        SharedPtr<VFS::File> file = disk.openFile(layered);
        if (file) {
            return file;
        }
    }
    return VFS::openGameFile(gamePath);
}

bool write(const std::string& gamePath, const void* bytes, size_t count)
{
    const std::string layered = pathFor(gamePath);
    if (layered.empty()) {
        logWarning("writable layer: no path to write to");
        return false;
    }
    if (!makeParentFolders(layered) || !core::writeFileReplacing(layered, bytes, count)) {
        logWarning("writable layer: \"%s\" could not be written", layered.c_str());
        return false;
    }
    return true;
}

} // namespace WritableLayer
