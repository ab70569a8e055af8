// ProfileManager: the players' profiles under the save folder. So far there
// is the one profile "default", kept in memory with its options and its list
// of saved games; each saved game is a gzip-compressed attribute-tree file
// "save<N>.xml" in the profile's folder. The file "proData.xml" that keeps
// the profile between runs comes with the front end's own work.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "platform/CodePage.h"

#include <map>
#include <string>

struct UserProfile {
    std::string name;
    std::map<std::string, WString> options;
    // The profile's folder (the save folder, "\", the name).
    std::string folder;
    // "Saves": one object "Save<N>" a game with "Name", "Path", "TimeMini"
    // and the strategic level's description ("MyPlayerNation", "GameDate").
    Attr::AttributeHandle saves;
};

class ProfileManager : public QCC::Singleton<ProfileManager> {
public:
    // Makes the save folder when it is missing (logged when it cannot be made).
    explicit ProfileManager(const std::string& saveFolder);

    UserProfile* getProfile(const std::string& name);
    const std::string& getSaveFolder() const { return m_saveFolder; }

    // The option's text, or the default when the profile lacks it.
    static WString getOption(
        const UserProfile& profile, const std::string& name, const WString& defaultValue);
    static void setOption(UserProfile& profile, const std::string& name, const WString& value);

    // The file of the saved game of that name; empty when there is none.
    static std::string getSavePath(const UserProfile& profile, const WString& saveName);
    // The entry of the saved game of that name, or null.
    static Attr::AttributeHandle findSave(const UserProfile& profile, const WString& saveName);
    // Writes the game tree into the slot's file (a new entry gets the first
    // free "save<N>.xml") and records the slot with its time and the
    // strategic level's description. False, logged, when the file cannot
    // be written: the slot's previous file and entry stay as they were.
    static bool saveGame(UserProfile& profile, const Attr::AttributeHandle& game, const WString& saveName);

    // The option that keeps the video mode: "1024 x 768 , 60 Hz".
    static constexpr const char* kVideoModeOption = "VideoMode";
    // False when the profile has no readable video mode.
    static bool readVideoMode(const UserProfile& profile, int& width, int& height, int& refreshRate);

private:
    std::string m_saveFolder;
    std::map<std::string, UserProfile> m_profiles;
};
