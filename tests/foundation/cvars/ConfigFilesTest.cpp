/*
 * Tests reading and writing the game's cvar config files. Each test runs in a fresh temporary
 * folder made the current directory, and the fixture puts every catalogue variable back to its
 * default afterwards. The tests cover the order of the game's file list and which file gets saved,
 * falling back to a config subfolder, empty and damaged files, failed writes, reads through a
 * mounted virtual file system, partial reads of broken files, and shipped default files matching
 * the catalogue.
 */
#include "foundation/cvars/ConfigFiles.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/lexer/idLexer.h"
#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using testing_support::readFileBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

// Puts every catalogue variable back to its default, so tests that load
// files leave the process's registry as they found it.
void restoreDefaults()
{
    for (const CVarDefinition& row : cvarCatalogue()) {
        CVar* variable = *row.record;
        // Text is cleared and the value bytes are zeroed before the default is parsed, so nothing
        // a test set survives into the next test in either form.
        variable->text.clear();
        std::memset(variable->value, 0, sizeof variable->value);
        variable->setFromString(row.defaultText);
    }
}

class ConfigFilesTest : public testing::Test {
protected:
    // The current directory moves into the temporary folder, so the bare file names used by the
    // code under test resolve there. m_dir is declared before m_cwd, so the folder exists before
    // the move.
    ConfigFilesTest()
        : m_cwd(m_dir.path())
    {
    }
    // The destructor body runs before the members are destroyed, so defaults are restored while
    // the temporary folder is still the current directory.
    ~ConfigFilesTest() override { restoreDefaults(); }

    TempDir m_dir;
    ScopedCurrentDirectory m_cwd;
};

} // namespace

TEST_F(ConfigFilesTest, LaterFilesOverrideEarlierOnesAndMissingOnesAreSkipped)
{
    // config.cfg sets ticks to 40 and shadows to 1, then config.options sets shadows to 3 and
    // config.own sets ticks to 25. The expected 25 and 3 show that later files win, and config.ai
    // is never written, so its absence does not stop the list.
    writeFileBytes(
        m_dir.path() / "config.cfg", "g_ticksBySec\t40\t\t// x\nstart\t\"tactic\"\nw_ShadowsQuality 1\n");
    writeFileBytes(m_dir.path() / "config.options", "w_ShadowsQuality\t3\t\t// w_ShadowsQuality\n");
    writeFileBytes(m_dir.path() / "config.own", "g_ticksBySec 25\n");
    loadConfigFiles(gameConfigFiles());
    EXPECT_EQ(cv_g_ticksBySec->intValue(), 25);
    EXPECT_EQ(cv_start->text, "tactic");
    EXPECT_EQ(cv_w_ShadowsQuality->intValue(), 3);
    // loadConfigFile returns false for a file that is not there and true for one it read.
    EXPECT_FALSE(loadConfigFile("config.ai"));
    EXPECT_TRUE(loadConfigFile("config.own"));
}

TEST_F(ConfigFilesTest, GameListReadsInOrderAndWritesOnlyTheOptions)
{
    const auto files = gameConfigFiles();
    ASSERT_EQ(files.size(), 4u);
    EXPECT_STREQ(files[0].name, "config.cfg");
    EXPECT_STREQ(files[1].name, "config.ai");
    EXPECT_STREQ(files[2].name, "config.options");
    EXPECT_STREQ(files[3].name, "config.own");
    // Only config.options carries a save mask, so saving the list writes that one file and, as
    // checked below, creates no config.cfg in either place.
    EXPECT_EQ(files[0].saveMask | files[1].saveMask | files[3].saveMask, 0u);
    EXPECT_EQ(files[2].saveMask, static_cast<uint32_t>(CVAR_OPTIONS));

    // An existing config.options, even one holding junk, is overwritten where it is rather than in
    // the config folder.
    writeFileBytes(m_dir.path() / "config.options", "old");
    cv_wndModeScreen->setBool(true);
    cv_w_PhysicsQuality->setInt(0);
    saveConfigFiles(files);
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "config.cfg"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "config" / "config.cfg"));
    const std::string written = readFileBytes(m_dir.path() / "config.options");
    // Each written line is name, tab, value, two tabs and a // comment; booleans are written as
    // true.
    EXPECT_NE(written.find("w_PhysicsQuality\t0\t\t// w_PhysicsQuality\n"), std::string::npos);
    EXPECT_NE(written.find("wndModeScreen\ttrue\t\t// window screen mode\n"), std::string::npos);
    // After a successful save no .tmp file remains, only the final file.
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "config.options.tmp"));

    // Resetting before loading proves the values come back from the written file, not from memory.
    restoreDefaults();
    loadConfigFiles(files);
    EXPECT_TRUE(cv_wndModeScreen->boolValue());
    EXPECT_EQ(cv_w_PhysicsQuality->intValue(), 0);
}

TEST_F(ConfigFilesTest, UnknownFileIsWrittenIntoTheConfigFolder)
{
    // With config.options found nowhere, saving creates it under a config subfolder.
    EXPECT_TRUE(saveConfigFile("config.options", CVAR_OPTIONS));
    const std::string written = readFileBytes(m_dir.path() / "config" / "config.options");
    // missionMenu is the first line written.
    EXPECT_EQ(written.substr(0, 12), "missionMenu\t");
    // Found there the next time, and written back there.
    cv_w_ShadowsQuality->setInt(1);
    EXPECT_TRUE(saveConfigFile("config.options", CVAR_OPTIONS));
    restoreDefaults();
    // The next load finds the file in the config folder, and the second save wrote the changed
    // value back to that same place.
    EXPECT_TRUE(loadConfigFile("config.options"));
    EXPECT_EQ(cv_w_ShadowsQuality->intValue(), 1);
}

TEST_F(ConfigFilesTest, AnEmptyFileIsAFileReadAsNothingAndWrittenInPlace)
{
    // A zero-length file still counts as found: loading it returns true, and a save overwrites it
    // in place instead of creating the config folder.
    writeFileBytes(m_dir.path() / "config.options", "");
    EXPECT_TRUE(loadConfigFile("config.options"));
    cv_w_ShadowsQuality->setInt(2);
    EXPECT_TRUE(saveConfigFile("config.options", CVAR_OPTIONS));
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "config"));
    const std::string written = readFileBytes(m_dir.path() / "config.options");
    EXPECT_NE(written.find("w_ShadowsQuality\t2\t"), std::string::npos);
}

TEST_F(ConfigFilesTest, ADamagedFileIsNamedWhenReadAndWhenWrittenOver)
{
    // A fixed linear congruential sequence gives 600 bytes that are the same on every run. Adding
    // 1 to a value in 0..254 keeps every byte in 1..255.
    std::string noise;
    uint32_t seed = 12345;
    for (int i = 0; i < 600; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>(1 + (seed >> 16) % 255);
    }
    const struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "random bytes", noise },
        { "a zero byte", std::string("w_ShadowsQuality 2\n\0w_ShadowsQuality 3\n", 39) },
        { "a broken quote", "g_playMission \"never closed\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFileBytes(m_dir.path() / "config.options", c.bytes);
        QCC::LogCapture log;
        // A damaged file still loads with true, but a warning naming the file is logged.
        EXPECT_TRUE(loadConfigFile("config.options"));
        EXPECT_TRUE(log.contains("config.options", "WARNING"));
        log.clear();
        // Saving over a file that was damaged when read logs a second warning that says so.
        EXPECT_TRUE(saveConfigFile("config.options", CVAR_OPTIONS));
        EXPECT_TRUE(log.contains("config.options was damaged when it was read", "WARNING"));
        // The file written is sound: reading and writing it again says nothing.
        log.clear();
        EXPECT_TRUE(loadConfigFile("config.options"));
        EXPECT_TRUE(saveConfigFile("config.options", CVAR_OPTIONS));
        // The streamed text is evaluated only when the assertion fails, that is when the count is
        // nonzero, so records()[0] exists whenever it is read.
        EXPECT_EQ(log.count(), 0u) << log.records()[0].text;
        restoreDefaults();
    }
}

TEST_F(ConfigFilesTest, FailedWriteKeepsTheOldFile)
{
    // A directory sitting at the temporary path makes the save return false, and the existing file
    // must keep its bytes.
    std::filesystem::create_directories(m_dir.path() / "config.options.tmp");
    writeFileBytes(m_dir.path() / "config.options", "w_ShadowsQuality 1\n");
    EXPECT_FALSE(saveConfigFile("config.options", CVAR_OPTIONS));
    EXPECT_EQ(readFileBytes(m_dir.path() / "config.options"), "w_ShadowsQuality 1\n");
}

TEST_F(ConfigFilesTest, ReadsThroughTheVirtualFileSystemWhenThereIsOne)
{
    // The same name exists in the mounted Settings folder and in the current directory. With the
    // mount active, reading takes 55 from Settings.
    writeFileBytes(m_dir.path() / "Settings" / "config.own", "g_delayKey 55\n");
    writeFileBytes(m_dir.path() / "config.own", "g_delayKey 66\n");
    VFS::VFSManager vfs;
    ASSERT_TRUE(vfs.mount("Settings", "filesystem"));
    EXPECT_TRUE(loadConfigFile("config.own"));
    EXPECT_EQ(cv_g_delayKey->intValue(), 55);
    // A name found neither through the mount nor on disk still returns false.
    EXPECT_FALSE(loadConfigFile("config.ai"));

    cv_g_delayKey->setInt(1);
    // The save goes back to the Settings copy that was read and leaves the current-directory copy
    // untouched.
    EXPECT_TRUE(saveConfigFile("config.own", CVAR_SETTING));
    EXPECT_NE(
        readFileBytes(m_dir.path() / "Settings" / "config.own").find("g_delayKey\t1\t"), std::string::npos);
    EXPECT_EQ(readFileBytes(m_dir.path() / "config.own"), "g_delayKey 66\n");
}

TEST_F(ConfigFilesTest, AFileTheVirtualFileSystemLacksIsReadFromDisk)
{
    writeFileBytes(m_dir.path() / "Settings" / "config.own", "g_delayKey 55\n");
    // config.ai exists only in the config folder on disk, not in the mount, so loading falls back
    // to disk and saving writes it back there.
    writeFileBytes(m_dir.path() / "config" / "config.ai", "g_delayKey 77\n");
    VFS::VFSManager vfs;
    ASSERT_TRUE(vfs.mount("Settings", "filesystem"));
    EXPECT_TRUE(loadConfigFile("config.ai"));
    EXPECT_EQ(cv_g_delayKey->intValue(), 77);

    cv_g_delayKey->setInt(2);
    EXPECT_TRUE(saveConfigFile("config.ai", CVAR_SETTING));
    EXPECT_NE(
        readFileBytes(m_dir.path() / "config" / "config.ai").find("g_delayKey\t2\t"), std::string::npos);
}

TEST_F(ConfigFilesTest, BrokenFileKeepsWhatWasReadBeforeTheFault)
{
    // The file mixes a non-ASCII byte inside quotes, control bytes, an unknown name with extra
    // numbers and a 5000-character string. Reading passes over or cuts all of these, since
    // g_lsTexQuality after them still reads 3.
    std::string text = "g_delayKey 12\ng_playMission \"m\xE0p\"\n";
    text += std::string("\x01\x02", 2) + "notAVariable 1 2 3\n";
    text += "d_psName \"" + std::string(5000, 'p') + "\"\n";
    text += "g_lsTexQuality 3\n= g_miscTexQuality 9\n";
    writeFileBytes(m_dir.path() / "config.cfg", text);
    EXPECT_TRUE(loadConfigFile("config.cfg"));
    EXPECT_EQ(cv_g_delayKey->intValue(), 12);
    EXPECT_EQ(cv_g_playMission->text, "m\xE0p");
    // A quoted value longer than the limit is cut to 511 characters rather than rejected.
    EXPECT_EQ(cv_d_psName->text.size(), 511u);
    EXPECT_EQ(cv_g_lsTexQuality->intValue(), 3);
    // The stray '=' ends reading, so the 9 after it is never applied.
    EXPECT_EQ(cv_g_miscTexQuality->intValue(), 1);
}

// The shipped files are the writer's own text for the catalogue's defaults:
// reading them reaches the end and changes no value but the shipped ones.
TEST_F(ConfigFilesTest, ShippedDefaultsMatchTheCatalogueAndChangeNothing)
{
    // The shipped files live in a defaults folder next to the data directory.
    const std::filesystem::path shipped = std::filesystem::path(KELMO_DATA_DIR).parent_path() / "defaults";
    // Expected values are the catalogue defaults, with shippedValue replacing them for the rows
    // that have one.
    CVarRegistry defaults;
    for (const CVarDefinition& row : cvarCatalogue()) {
        const char* shipped = shippedValue(row.name);
        defaults.registerCVar(row.name, row.type, shipped ? shipped : row.defaultText, row.flags, row.help);
    }
    for (const ConfigFile& file : gameConfigFiles()) {
        const std::string text = readFileBytes(shipped / file.name);
        EXPECT_EQ(text, defaultConfigText(file.name))
            << file.name << " differs from defaultConfigText; regenerate defaults/ from the catalogue";

        // Each file is read into its own fresh registry, so a value it changes cannot be hidden by
        // another file.
        CVarRegistry registry;
        for (const CVarDefinition& row : cvarCatalogue()) {
            const char* shipped = shippedValue(row.name);
            registry.registerCVar(
                row.name, row.type, shipped ? shipped : row.defaultText, row.flags, row.help);
        }
        idLexer lexer(text.data(), static_cast<int32_t>(text.size()), file.name);
        registry.loadCVars(lexer);
        // Reaching the end shows the whole file was parsed without stopping at a fault.
        EXPECT_TRUE(lexer.IsAtEnd()) << file.name;
        for (const CVarDefinition& row : cvarCatalogue()) {
            const CVar* loaded = registry.findCVar(row.name);
            const CVar* expected = defaults.findCVar(row.name);
            EXPECT_EQ(loaded->text, expected->text) << row.name;
            // Values are compared byte for byte as well as by text.
            EXPECT_EQ(std::memcmp(loaded->value, expected->value, sizeof loaded->value), 0) << row.name;
        }
    }
    EXPECT_NE(defaultConfigText("config.cfg").find("\ng_ticksBySec\t30\t\t// max ticks by second\n"),
        std::string::npos);
    // Three decimals would turn 0.7854 into 0.785: such values stay unwritten.
    EXPECT_EQ(defaultConfigText("config.cfg").find("tl_camProj"), std::string::npos);
    // Floats are written with three decimals, as 500.000 here.
    EXPECT_NE(defaultConfigText("config.ai").find("\nai_slFortBattleRad\t500.000\t\t// fort battle radius\n"),
        std::string::npos);
    // A name outside the game list gives an empty text.
    EXPECT_EQ(defaultConfigText("config.unknown"), "");
    // The strategic map ships named; the catalogue keeps its blank.
    EXPECT_NE(
        defaultConfigText("config.ai").find("\nai_slZoneMap\t\"Data\\StrategicMap\\EuropeZones.bin\"\t"),
        std::string::npos);
    // g_ticksBySec has no shipped override, so the 30 written for it comes from its catalogue
    // value.
    EXPECT_EQ(shippedValue("g_ticksBySec"), nullptr);
}
