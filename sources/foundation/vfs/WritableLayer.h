// Where the game writes files that belong under a Data path (caches and
// derived data): the same relative path below the folder "Written" of the
// game folder, so the game's own Data (often a link to a read-only copy)
// is never written. Readers of such a path look in the layer first.
#pragma once

#include <string>

// "Written\" followed by the game path.
std::string writableLayerPath(const std::string& gamePath);
// Makes every folder of the path up to its last separator; false when one
// could not be made.
bool createFoldersFor(const std::string& gamePath);
