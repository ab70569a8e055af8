#include "frontend/ProfileManager.h"

#include "StrategicLevel/core/CStrategicLevel.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "platform/FileOS.h"

#include <cstdio>
#include <ctime>

ProfileManager::ProfileManager(const std::string& saveFolder)
    : m_saveFolder(saveFolder)
{
    if (!platform::createDirectory(saveFolder)) {
        logWarning("profiles: the save folder \"%s\" cannot be made", saveFolder.c_str());
    }
    UserProfile& profile = m_profiles["default"];
    profile.name = "default";
    profile.folder = saveFolder + "\\default";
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

Attr::AttributeHandle ProfileManager::findSave(const UserProfile& profile, const WString& saveName)
{
    if (saveName.empty() || !profile.saves) {
        return Attr::AttributeHandle();
    }
    for (auto it = Attr::childrenBegin(profile.saves); it != Attr::childrenEnd(profile.saves); ++it) {
        if (getAttributeWString(Attr::findChild(it->second, "Name"), WString()) == saveName) {
            return it->second;
        }
    }
    return Attr::AttributeHandle();
}

std::string ProfileManager::getSavePath(const UserProfile& profile, const WString& saveName)
{
    return Attr::getStringValue(Attr::findChild(findSave(profile, saveName), "Path"), "");
}

bool ProfileManager::saveGame(
    UserProfile& profile, const Attr::AttributeHandle& game, const WString& saveName)
{
    if (!game || saveName.empty()) {
        return false;
    }
    if (!profile.saves) {
        profile.saves = Attr::createAttribute("Saves", Attr::TYPE_OBJECT);
    }
    std::string path = getSavePath(profile, saveName);
    const bool known = !path.empty();
    if (!known) {
        platform::createDirectory(profile.folder);
        for (int i = 0;; ++i) {
            path = profile.folder + "\\save" + std::to_string(i) + ".xml";
            if (!platform::pathExists(path)) {
                break;
            }
        }
    }
    // The file first: a failed write leaves the slot as it was.
    if (!Attr::saveToXmlFile(path, game, true, false)) {
        logError("profiles: the game \"%s\" could not be saved to \"%s\"", wideToString(saveName).c_str(),
            path.c_str());
        return false;
    }
    Attr::AttributeHandle entry = findSave(profile, saveName);
    if (!entry) {
        std::string key;
        for (int i = 0;; ++i) {
            key = "Save" + std::to_string(i);
            if (!Attr::findChild(profile.saves, key)) {
                break;
            }
        }
        entry = Attr::createChild(profile.saves, Attr::TYPE_OBJECT, key);
        setAttributeWString(Attr::createChild(entry, Attr::TYPE_WIDESTRING, "Name"), saveName);
        Attr::createChild(entry, Attr::TYPE_STRING, "Path")->setValueString(path);
    }
    if (const CStrategicLevel* level = CStrategicLevel::getInstance()) {
        level->writeSaveDescription(entry);
    }
    Attr::getOrCreateChild(entry, "TimeMini", Attr::TYPE_INTEGER)
        ->setValueString(std::to_string(static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)))));
    return true;
}
