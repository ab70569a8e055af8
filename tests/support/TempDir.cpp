/*
 * Makes and removes temporary test folders, switches the process's current folder for the life of
 * an object, and reads and writes whole files as bytes. Entering and leaving a current folder both
 * clear the platform path cache.
 */
#include "support/TempDir.h"

#include "platform/FileSystem.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable string; without
    // a folder no test can run, so the process stops.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code form keeps the destructor from throwing when removal fails.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& path)
    : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(path);
    // The path resolver remembers folder listings by their relative names,
    // which now name other folders. (The game never changes its folder.)
    platform::clearPathCache();
}

ScopedCurrentDirectory::~ScopedCurrentDirectory()
{
    std::error_code ec;
    // Restores the previous folder without throwing, even if it no longer exists.
    std::filesystem::current_path(m_previous, ec);
    platform::clearPathCache();
}

std::string readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace testing_support
