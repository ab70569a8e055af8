// Tests that start the real game in a temporary folder: the game folder
// made there, and a sound player that plays nothing.
#pragma once

#include "gui_elements/GuiTypes.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

struct SilentSoundPlayer : gui_types::MediaCenter {
    int32_t playGuiSound(const std::string&, bool, float) override { return -1; }
};

// Links the repository's data folder into `folder` and copies the shipped
// configuration files there; `ownLines` are appended to "config.own", which
// is read last and so has the last word.
inline void makeGameFolder(const std::filesystem::path& folder, const std::string& ownLines = std::string())
{
    const std::filesystem::path data(KELMO_DATA_DIR);
    std::filesystem::create_directory_symlink(data, folder / "Data");
    for (const char* name : { "config.cfg", "config.ai", "config.options", "config.own" }) {
        std::filesystem::copy_file(data.parent_path() / "defaults" / name, folder / name);
    }
    if (!ownLines.empty()) {
        std::ofstream(folder / "config.own", std::ios::app) << ownLines;
    }
}

} // namespace testing_support
