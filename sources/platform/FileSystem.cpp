/*
 * Maps game paths to native paths one component at a time. Each component is tried with its
 * literal spelling first; if that is missing, a case-folded lookup is made in a cached listing of
 * the parent folder. PathCache is one process-wide object guarded by a mutex: it lists a folder
 * the first time it is needed and lists it again on any miss, and clearPathCache empties it. The
 * first component that matches nothing stops the matching, and the rest of the path is copied as
 * written.
 */
#include "platform/FileSystem.h"

#include "platform/CodePage.h"

#include <dirent.h>
#include <limits.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// Case folding for matching: ASCII and the Cyrillic letters of code page 1251.
char32_t foldChar(char32_t c)
{
    // Unicode code points: ASCII A to Z, Cyrillic А to Я (0x0410 to 0x042F, plus 32, so Ж 0x0416
    // becomes 0x0436), Ѐ to Џ (plus 80) and Ґ, each mapped to its lower-case form.
    if (c >= 'A' && c <= 'Z') {
        return c + 32;
    }
    if (c >= 0x0410 && c <= 0x042F) {
        return c + 32;
    }
    if (c >= 0x0400 && c <= 0x040F) {
        return c + 80;
    }
    if (c == 0x0490) {
        return 0x0491;
    }
    return c;
}

std::string foldName(std::string_view utf8)
{
    // Folds each UTF-16 unit; surrogate halves lie outside every folded range and pass through
    // unchanged.
    WString wide = utf8ToWide(utf8);
    for (char16_t& c : wide) {
        c = static_cast<char16_t>(foldChar(c));
    }
    return wideToUtf8(wide);
}

struct DirectoryListing {
    std::unordered_map<std::string, std::string> byFoldedName;
};

class PathCache {
public:
    // The disk spelling of `name` inside `dir`, or empty when there is none.
    std::string find(const std::string& dir, const std::string& name)
    {
        // The name is folded before the lock is taken, keeping the conversion outside the critical
        // section.
        std::string folded = foldName(name);
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_dirs.find(dir);
        if (it != m_dirs.end()) {
            auto hit = it->second.byFoldedName.find(folded);
            if (hit != it->second.byFoldedName.end()) {
                return hit->second;
            }
        }
        // A miss may mean the folder changed since it was listed.
        DirectoryListing& listing = m_dirs[dir];
        // Replaces any older listing of the folder. A folder that cannot be opened is stored as an
        // empty listing and gets listed again on the next miss.
        listing = list(dir);
        auto hit = listing.byFoldedName.find(folded);
        return hit == listing.byFoldedName.end() ? std::string() : hit->second;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dirs.clear();
    }

private:
    static DirectoryListing list(const std::string& dir)
    {
        DirectoryListing listing;
        DIR* d = opendir(dir.empty() ? "." : dir.c_str());
        if (d == nullptr) {
            return listing;
        }
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            // Two disk names folding alike: keep the first, deterministically the smaller.
            auto [it, inserted] = listing.byFoldedName.emplace(foldName(name), name);
            // For example, "Data" and "data" both fold to "data"; "Data" is kept because 'D' sorts
            // before 'd', whatever order readdir returns them in.
            if (!inserted && name < it->second) {
                it->second = name;
            }
        }
        closedir(d);
        return listing;
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, DirectoryListing> m_dirs;
};

PathCache& cache()
{
    static PathCache instance;
    return instance;
}

bool exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as present and takes its
    // literal spelling.
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string resolvePath(std::string_view gamePath)
{
    std::string utf8 = ansiToUtf8(gamePath);
    for (char& c : utf8) {
        if (c == '\\') {
            c = '/';
        }
    }

    std::vector<std::string> parts;
    size_t start = 0;
    // Uses <= so that a trailing separator yields a final empty part: "Data\Texts\" splits into
    // "Data", "Texts" and "".
    while (start <= utf8.size()) {
        size_t end = utf8.find('/', start);
        if (end == std::string::npos) {
            end = utf8.size();
        }
        parts.emplace_back(utf8.substr(start, end - start));
        start = end + 1;
    }

    const bool absolute = !utf8.empty() && utf8[0] == '/';
    std::string result = absolute ? "/" : "";
    bool matching = true;
    bool first = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        // Empty parts from "//" or a leading "/" are skipped; the leading "/" is already in
        // result.
        if (part.empty() && !last) {
            continue; // repeated or leading separators
        }
        // Adds a separator between components, but never after the root "/" and never before the
        // first component.
        if (!first && result != "/") {
            result += '/';
        }
        first = false;
        if (part.empty()) {
            // An empty last part means the path ended with a separator, so "Data\Texts\" resolves
            // to "Data/Texts/".
            break; // trailing separator: keep it
        }
        // "." and ".." are kept as written and not looked up.
        if (part == "." || part == "..") {
            result += part;
            continue;
        }
        if (matching) {
            std::string candidate = result + part;
            if (exists(candidate)) {
                result = candidate;
                continue;
            }
            // result ends with the separator just added, so "Data/" becomes the folder "Data", the
            // root stays "/", and an empty result means ".".
            std::string dir = result.empty() ? "." : result;
            if (dir.size() > 1 && dir.back() == '/') {
                dir.pop_back();
            }
            std::string onDisk = cache().find(dir, part);
            if (!onDisk.empty()) {
                result += onDisk;
                continue;
            }
            // Nothing can exist beneath a missing component, so later components are not looked
            // up.
            matching = false;
        }
        result += part;
    }
    return result;
}

void clearPathCache()
{
    cache().clear();
}

std::string currentDirectory()
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) {
        // If getcwd fails, for example because the path is longer than PATH_MAX, the result is
        // ".".
        return ".";
    }
    return utf8ToAnsi(buffer);
}

} // namespace platform
