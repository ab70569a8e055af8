// Tests that start the real game in a temporary folder: the game folder
// made there, a sound player that plays nothing, and a fixture with both.
#pragma once

#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "gui_elements/GuiTypes.h"
#include "support/TempDir.h"
#include "top/AppHookRegistration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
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

// The game's hooks with the silent player for the GUI's sounds, and an
// application object in the temporary folder, made by makeGame; at the end
// it is shut down and deleted, and the hooks are put back.
class GameFolderTest : public ::testing::Test {
protected:
    // The game folder with `ownLines` as makeGameFolder takes them.
    void makeGame(const std::string& ownLines = std::string())
    {
        makeGameFolder(temp.path(), ownLines);
        registerApplicationHooks();
        appHooks().guiSoundPlayer = [this] { return &soundPlayer; };
        application = std::make_unique<CTorvane>(u"Torvane", 0.0001f);
    }
    void TearDown() override
    {
        if (application != nullptr) {
            application->ShutDown();
            application.reset();
        }
        appHooks() = savedHooks;
    }

    TempDir temp;
    ScopedCurrentDirectory folder { temp.path() };
    AppHooks savedHooks = appHooks();
    SilentSoundPlayer soundPlayer;
    std::unique_ptr<CTorvane> application;
};

} // namespace testing_support
