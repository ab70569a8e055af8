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

// Makes every folder of a layer path's parent ("/" separators); false when
// one cannot be made.
bool makeParentFolders(const std::string& layerPath);

// The layer's file when it exists, else the game file (the virtual file
// system, then the disk); VFS::nullFile when neither holds it.
SharedPtr<VFS::File> open(const std::string& gamePath);

// Writes the bytes to the layer's copy of the path through a temporary file
// renamed into place, making the folders on the way. False, logged with the
// path, when it cannot be written; an older copy then stays as it was.
bool write(const std::string& gamePath, const void* bytes, size_t count);

} // namespace WritableLayer
