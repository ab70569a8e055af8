// What the seed writers share: one seed file written into its folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// Writes the bytes as the file `name` of the folder, made when missing.
inline void writeSeed(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace fuzz
