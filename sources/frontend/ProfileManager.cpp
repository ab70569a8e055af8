#include "frontend/ProfileManager.h"

#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "platform/FileOS.h"

#include <cstdio>

ProfileManager::ProfileManager(const std::string& saveFolder)
    : m_saveFolder(saveFolder)
{
    if (!platform::createDirectory(saveFolder)) {
        logWarning("profiles: the save folder \"%s\" cannot be made", saveFolder.c_str());
    }
    m_profiles["default"].name = "default";
}

UserProfile* ProfileManager::getProfile(const std::string& name)
{
    auto it = m_profiles.find(name);
    return it != m_profiles.end() ? &it->second : nullptr;
}

WString ProfileManager::getOption(
    const UserProfile& profile, const std::string& name, const WString& defaultValue)
{
    auto it = profile.options.find(name);
    return it != profile.options.end() ? it->second : defaultValue;
}

void ProfileManager::setOption(UserProfile& profile, const std::string& name, const WString& value)
{
    profile.options[name] = value;
}

bool ProfileManager::readVideoMode(const UserProfile& profile, int& width, int& height, int& refreshRate)
{
    const std::string text = wideToString(getOption(profile, kVideoModeOption, WString()));
    int w = 0;
    int h = 0;
    int rate = 0;
    if (std::sscanf(text.c_str(), "%d x %d , %d Hz", &w, &h, &rate) != 3 || w <= 0 || h <= 0) {
        return false;
    }
    width = w;
    height = h;
    refreshRate = rate;
    return true;
}
