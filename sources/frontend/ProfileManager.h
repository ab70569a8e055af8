// ProfileManager: the players' profiles under the save folder. So far there
// is the one profile "default" in the folder "<save folder>\default". Its
// file "proData.xml" (an uncompressed attribute tree: "Name", "DirPath",
// the settings under "UserData", the saved games under "Saves") is read at
// start and written anew, through a temporary file, on every change and
// when the manager goes. Each saved game is a gzip-compressed attribute-tree
// file "save<N>.xml" in the profile's folder.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "platform/CodePage.h"

#include <map>
#include <string>

struct UserProfile {
    std::string name;
    // The settings of "UserData", as text; written back with their types.
    std::map<std::string, WString> options;
    // The profile's folder (the save folder, "\", the name).
    std::string folder;
    // "Saves": one object "Save<N>" a game with "Name", "Path", "TimeMini"
    // and the strategic level's description ("MyPlayerNation", "GameDate").
    Attr::AttributeHandle saves;
    // The tree of "proData.xml"; "Saves" is its child.
    Attr::AttributeHandle root;
};

class ProfileManager : public QCC::Singleton<ProfileManager> {
public:
    // Makes the save folder when it is missing (logged when it cannot be
    // made) and reads the profile's "proData.xml"; a missing or unreadable
    // file gives a new profile, written at once.
    explicit ProfileManager(const std::string& saveFolder);
    // Writes every profile a last time.
    ~ProfileManager() override;

    // The profile's "proData.xml"; false, logged, when it cannot be written
    // (the file on disk stays as it was).
    static bool saveProfile(UserProfile& profile);
    static constexpr const char* kProfileFile = "proData.xml";

    UserProfile* getProfile(const std::string& name);
    const std::string& getSaveFolder() const { return m_saveFolder; }

    // The option's text, or the default when the profile lacks it.
    static WString getOption(
        const UserProfile& profile, const std::string& name, const WString& defaultValue);
    // Sets the option and writes the profile.
    static void setOption(UserProfile& profile, const std::string& name, const WString& value);

    // The file of the saved game of that name; empty when there is none.
    static std::string getSavePath(const UserProfile& profile, const WString& saveName);
    // The entry of the saved game of that name, or null.
    static Attr::AttributeHandle findSave(const UserProfile& profile, const WString& saveName);
    // Writes the game tree into the slot's file (a new entry gets the first
    // free "save<N>.xml") and records the slot with its time and the
    // strategic level's description, then writes the profile. False,
    // logged, when the file cannot be written: the slot's previous file and
    // entry stay as they were.
    static bool saveGame(UserProfile& profile, const Attr::AttributeHandle& game, const WString& saveName);

    // The option that keeps the video mode: "1024 x 768 , 60 Hz".
    static constexpr const char* kVideoModeOption = "VideoMode";
    // False when the profile has no readable video mode.
    static bool readVideoMode(const UserProfile& profile, int& width, int& height, int& refreshRate);

private:
    // Reads the profile's file into it, or makes the new profile's values.
    static void loadProfile(UserProfile& profile);

    std::string m_saveFolder;
    std::map<std::string, UserProfile> m_profiles;
};
