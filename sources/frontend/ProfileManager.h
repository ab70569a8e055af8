// ProfileManager: the players' profiles under the save folder. So far there
// is the one profile "default", kept in memory with its options; the files
// "proData.xml" and the saved games come with the front end's own work.
#pragma once

#include "foundation/Singleton.h"
#include "platform/CodePage.h"

#include <map>
#include <string>

struct UserProfile {
    std::string name;
    std::map<std::string, WString> options;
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

    // The option that keeps the video mode: "1024 x 768 , 60 Hz".
    static constexpr const char* kVideoModeOption = "VideoMode";
    // False when the profile has no readable video mode.
    static bool readVideoMode(const UserProfile& profile, int& width, int& height, int& refreshRate);

private:
    std::string m_saveFolder;
    std::map<std::string, UserProfile> m_profiles;
};
