// The listing of subfolders by a search pattern in the Windows form: a
// folder, a separator and a name pattern ("Data\Missions\*").
#pragma once

#include <string>
#include <vector>

// The names of the folders the pattern matches, in the order the file system
// lists them, without "." and "..". The name pattern takes '*' (any run of
// characters) and '?' (any one character) and ignores case in A to Z; "*.*"
// matches every name, dotted or not. A pattern without a folder searches the
// current folder. Empty when the folder cannot be listed.
std::vector<std::string> listSubdirectories(const std::string& pattern);

// Whether the name fits the pattern as listSubdirectories matches it.
bool matchesFilePattern(const std::string& name, const std::string& pattern);
