// Game paths to files on disk.
//
// The game writes paths Windows-style ("Data\Texts\strings.st") in code page
// 1251 and spells them in whatever case its data happens to use. Every direct
// file access goes through resolvePath, which turns '\' into '/', converts the
// text to UTF-8 and matches each component case-insensitively against the
// disk, so any spelling of an existing path opens the one file.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The native (UTF-8) path for a game path. Components that exist on disk take
// the disk's spelling; the first one that does not ends the matching and the
// rest keep the caller's spelling, so a new file is created as named. Thread
// safe; folder listings are cached and re-read on a miss.
std::string resolvePath(std::string_view gamePath);

// Forgets every cached folder listing.
void clearPathCache();

// Native path of the current folder (the game folder), in code page 1251.
std::string currentDirectory();

} // namespace platform
