// The writable layer of the game folder. The shipped Data folder is only
// ever read: a file the game makes at run time under a Data path (a rebuilt
// table, a derived grid) goes to the same relative path below the layer's
// folder ("Written" in the game folder), and reads of that path look there
// first. Tests point the layer at their own folder. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/vfs/File.h"

#include <cstddef>
#include <string>

namespace WritableLayer {

// The layer's folder, a game path ("Written" until set).
const std::string& root();
void setRoot(const std::string& folder);

// Where a game path ("Data\StrategicMap\x.spt") is written: below the
// layer's folder, with "/" separators. Empty for an empty path.
std::string pathFor(const std::string& gamePath);

// Whether the game path lies under the game folder's Data ("data\x",
// "./Data/x", any case): the shipped folder the game never writes into.
bool isDataPath(const std::string& gamePath);
// Where a write by the path must go: the layer's path, its folders made,
// for a path under Data; the path itself otherwise. The file writers
// take every path through it, so no write reaches the shipped Data.
std::string writeTargetFor(const std::string& gamePath);

// Makes every folder of a layer path's parent ("/" separators); false when
// one cannot be made.
bool makeParentFolders(const std::string& layerPath);

// The layer's file when it exists, else the game file (the virtual file
// system, then the disk); VFS::nullFile when neither holds it.
SharedPtr<VFS::File> open(const std::string& gamePath);

// What reads the path should open: the layer's file for a Data path that
// the layer holds, else the path itself.
std::string readSourceFor(const std::string& gamePath);

// Writes the bytes to the layer's copy of the path through a temporary file
// renamed into place, making the folders on the way. False, logged with the
// path, when it cannot be written; an older copy then stays as it was.
bool write(const std::string& gamePath, const void* bytes, size_t count);

} // namespace WritableLayer
