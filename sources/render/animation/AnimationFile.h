// What the two animation resources share in reading their files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TextTokenizer;

// Finds the file of `name` (the virtual file system, then the disk), hands
// its whole data to `parse` and releases it. False when there is no such
// file (quietly: the container then drops the resource), it cannot be read
// (logged) or `parse` refuses it.
bool readAnimationFile(const std::string& name, const std::function<bool(TextTokenizer&)>& parse);
