// The saved games of the profile: slot files, their entries, and a failed
// write that keeps the slot as it was.
#include "frontend/ProfileManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Builds the smallest save tree a test needs, with the day counter at
// StrategLevelModule.DayCounter as its only value, so each write can be told apart by its day.
Attr::AttributeHandle gameTree(int32_t day)
{
    Attr::AttributeHandle root = Attr::createAttribute("TorvaneSave", Attr::TYPE_OBJECT);
    const Attr::AttributeHandle module = Attr::createChild(root, Attr::TYPE_OBJECT, "StrategLevelModule");
    Attr::createChild(module, Attr::TYPE_INTEGER, "DayCounter")->setValueString(std::to_string(day));
    return root;
}

// Loads a save file and returns its day counter; -1 is the fallback passed in for when the counter
// can't be read from the loaded tree.
int32_t savedDay(const std::string& path)
{
    const Attr::AttributeHandle root = Attr::loadFromXmlFile(path);
    return Attr::getIntegerValue(Attr::findPath(root, "StrategLevelModule.DayCounter"), -1);
}

// Members are built in declaration order: the temporary folder is made current before the manager
// is built, so the relative "save" root lands inside it, and profile refers into profiles, which
// must already exist.
class ProfileSaves : public ::testing::Test {
protected:
    testing_support::TempDir temp;
    testing_support::ScopedCurrentDirectory folder { temp.path() };
    ProfileManager profiles { "save" };
    UserProfile& profile = *profiles.getProfile("default");
};

TEST_F(ProfileSaves, ASlotKeepsItsFileAndAnotherNameGetsTheNext)
{
    // Before the first write the slot has no file, so its path comes back empty.
    EXPECT_TRUE(ProfileManager::getSavePath(profile, u"Quick save").empty());
    ASSERT_TRUE(ProfileManager::saveGame(profile, gameTree(3), u"Quick save"));
    const std::string quick = ProfileManager::getSavePath(profile, u"Quick save");
    EXPECT_EQ(savedDay(quick), 3);

    // Writing again under the same name rewrites the same file instead of taking a new one.
    ASSERT_TRUE(ProfileManager::saveGame(profile, gameTree(8), u"Quick save"));
    EXPECT_EQ(ProfileManager::getSavePath(profile, u"Quick save"), quick);
    EXPECT_EQ(savedDay(quick), 8);

    ASSERT_TRUE(ProfileManager::saveGame(profile, gameTree(30), u"Autosave"));
    const std::string autosave = ProfileManager::getSavePath(profile, u"Autosave");
    EXPECT_NE(autosave, quick);
    EXPECT_EQ(savedDay(autosave), 30);
    // Two different names leave two entries under profile.saves, and a save with an empty name is
    // refused.
    EXPECT_EQ(Attr::childCount(profile.saves), 2u);
    EXPECT_FALSE(ProfileManager::saveGame(profile, gameTree(1), WString()));
}

TEST_F(ProfileSaves, AFailedWriteKeepsTheSlotAsItWas)
{
    ASSERT_TRUE(ProfileManager::saveGame(profile, gameTree(5), u"Quick save"));
    const std::string quick = ProfileManager::getSavePath(profile, u"Quick save");
    // A folder where the temporary file would go: nothing can be written.
    std::string onDisk = quick + ".tmp";
    // Backslashes become forward slashes before the filesystem is touched, since stored paths can
    // use them, as the DirPath value "save\\default" below shows.
    std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
    // A directory at the temporary file's path makes the write fail, and the slot file must still
    // hold day 5.
    ASSERT_TRUE(std::filesystem::create_directory(onDisk));
    EXPECT_FALSE(ProfileManager::saveGame(profile, gameTree(9), u"Quick save"));
    EXPECT_EQ(savedDay(quick), 5);

    // With the profile folder pointing at a plain file, no slot file can be made, and the failed
    // save must leave no entry for the new name.
    profile.folder = (temp.path() / "a_file").string();
    std::ofstream(profile.folder) << "x";
    EXPECT_FALSE(ProfileManager::saveGame(profile, gameTree(2), u"Elsewhere"));
    EXPECT_TRUE(ProfileManager::getSavePath(profile, u"Elsewhere").empty());
}

// Location of the profile's data file inside the temporary folder: save/default/proData.xml.
std::filesystem::path profileFile(const testing_support::TempDir& temp)
{
    return temp.path() / "save" / "default" / "proData.xml";
}

TEST_F(ProfileSaves, TheSlotsAndSettingsComeBackFromProData)
{
    ASSERT_TRUE(ProfileManager::saveGame(profile, gameTree(4), u"Quick save"));
    ProfileManager::setOption(profile, "Nation", u"France");
    const std::string quick = ProfileManager::getSavePath(profile, u"Quick save");
    // Written at once, uncompressed, with the new profile's values.
    const Attr::AttributeHandle file = Attr::loadFromXmlFile(profileFile(temp).string());
    ASSERT_TRUE(file);
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(file, "UserData.Nation"), ""), "France");
    EXPECT_EQ(Attr::getFloatValue(Attr::findPath(file, "UserData.MusicVol"), 0.0), 50.0);
    // The stored folder uses a backslash as its separator.
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(file, "DirPath"), ""), "save\\default");
    // The first slot is stored as Save0 and carries a Time value.
    EXPECT_TRUE(Attr::findPath(file, "Saves.Save0.Time"));

    // The next run reads them back.
    ProfileManager nextRun("save");
    // A second manager over the same root reads proData.xml again from disk.
    UserProfile& again = *nextRun.getProfile("default");
    EXPECT_EQ(ProfileManager::getSavePath(again, u"Quick save"), quick);
    EXPECT_EQ(ProfileManager::getOption(again, "Nation", u"Neutral"), u"France");
    ASSERT_TRUE(ProfileManager::saveGame(again, gameTree(6), u"Autosave"));
    // The reloaded profile still knows Quick save's file, so a new name gets a different one.
    EXPECT_NE(ProfileManager::getSavePath(again, u"Autosave"), quick);
}

TEST_F(ProfileSaves, AnUnreadableProfileStartsAnewAndAFailedWriteKeepsTheFile)
{
    ProfileManager::setOption(profile, "Nation", u"Germany");
    // A folder where the temporary file would go: the file on disk stays.
    const std::filesystem::path blocker = profileFile(temp).string() + ".tmp";
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    // The blocked write fails; after the blocker goes, the next run still reads Germany from the
    // file setOption wrote earlier.
    EXPECT_FALSE(ProfileManager::saveProfile(profile));
    std::filesystem::remove(blocker);
    {
        ProfileManager nextRun("save");
        EXPECT_EQ(ProfileManager::getOption(*nextRun.getProfile("default"), "Nation", WString()), u"Germany");
    }

    // Malformed XML in the profile file makes the next manager start a fresh profile with default
    // values.
    std::ofstream(profileFile(temp), std::ios::trunc) << "<not a profile";
    ProfileManager damaged("save");
    UserProfile& fresh = *damaged.getProfile("default");
    EXPECT_EQ(ProfileManager::getOption(fresh, "Nation", u"Neutral"), u"Neutral");
    // A fresh profile has its defaults filled in, so this sound setting is not empty.
    EXPECT_FALSE(ProfileManager::getOption(fresh, "SndFXVol", WString()).empty());
    // The damaged file has been replaced on disk by one that loads.
    EXPECT_TRUE(Attr::loadFromXmlFile(profileFile(temp).string()));
}

} // namespace
