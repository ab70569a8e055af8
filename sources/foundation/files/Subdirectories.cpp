/*
 * Lists the folders that a Windows-style search pattern matches. The pattern is split at its last
 * separator, the folder part is listed by the platform layer, and folder entries whose names fit
 * the name part are kept. Names are matched by a case-insensitive walk over '*' and '?'.
 */
#include "foundation/files/Subdirectories.h"

#include "foundation/text/StringUtils.h"
#include "platform/FileOS.h"

namespace {

bool wildcardMatch(const std::string& name, const std::string& pattern)
{
    // Backtracking to the last '*' alone is enough: an earlier one could
    // only have matched less.
    size_t n = 0;
    size_t p = 0;
    size_t starPattern = std::string::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size()
            && (pattern[p] == '?' || toLowerChar(pattern[p]) == toLowerChar(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "ab*" fits "ab".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

bool matchesFilePattern(const std::string& name, const std::string& pattern)
{
    if (pattern == "*.*") {
        return true;
    }
    return wildcardMatch(name, pattern);
}

std::vector<std::string> listSubdirectories(const std::string& pattern)
{
    std::vector<std::string> names;
    const size_t cut = pattern.find_last_of("\\/");
    // For "\*" the separator comes first and leaves an empty folder, which is then listed as the
    // root.
    const std::string folder = cut == std::string::npos ? std::string(".") : pattern.substr(0, cut);
    const std::string namePattern = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::listDirectory(folder.empty() ? std::string("\\") : folder, entries)) {
        return names;
    }
    for (const platform::DirectoryEntry& entry : entries) {
        if (entry.isDirectory && matchesFilePattern(entry.name, namePattern)) {
            names.push_back(entry.name);
        }
    }
    return names;
}
