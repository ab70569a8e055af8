/*
 * Keeps player profiles as attribute trees mirrored in XML files and records saved games inside
 * them. The constructor creates the single "default" profile and loads it; loadProfile either
 * adopts a readable file or builds a fresh tree with default sound settings, then copies the
 * "UserData" children into the options map as wide text. Every change goes back through
 * saveProfile, which writes the options map into the tree, typing new entries narrow or wide, and
 * rewrites the whole file. saveGame writes the game tree to its own file first and only then adds
 * or refreshes the slot entry and rewrites the profile.
 */
#include "frontend/ProfileManager.h"

#include "StrategicLevel/level/CStrategicLevel.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "platform/FileOS.h"
#include "platform/LocalTime.h"

#include <cstdio>
#include <ctime>

namespace {

// Settings the profile keeps as narrow text; the others are wide.
bool isNarrowOption(const std::string& name)
{
    // Only these three names become narrow string nodes when first written; an option already in
    // the tree keeps its node's type.
    return name == "Nation" || name == "DifLevel" || name == "OptionsGameplay_AutoSave";
}

// A profile whose settings or saves are no object is unreadable.
bool isObjectOrAbsent(const Attr::AttributeHandle& root, const char* name)
{
    // An absent child counts as readable; one present with another type makes the whole file be
    // replaced.
    const Attr::AttributeHandle& child = Attr::findChild(root, name);
    return !child || child->getType() == Attr::TYPE_OBJECT;
}

std::string profileFilePath(const UserProfile& profile)
{
    // For the folder "<save folder>\default" this gives "<save folder>\default\proData.xml".
    return profile.folder + "\\" + ProfileManager::kProfileFile;
}

// "%d/%m/%Y  %H:%M:%S" of the moment in the player's time zone.
WString saveTimeText(int64_t seconds)
{
    const platform::LocalTime time = platform::localTimeOf(seconds);
    char text[128];
    // Each field is zero-padded, the year to four digits, and two spaces separate the date from
    // the clock.
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d  %02d:%02d:%02d", time.day, time.month, time.year,
        time.hour, time.minute, time.second);
    return stringToWide(text);
}

} // namespace

ProfileManager::ProfileManager(const std::string& saveFolder)
    : m_saveFolder(saveFolder)
{
    // A failure is only logged; the profile is still set up, and its later writes log their own
    // failures.
    if (!platform::createDirectory(saveFolder)) {
        logWarning("profiles: the save folder \"%s\" cannot be made", saveFolder.c_str());
    }
    // operator[] creates the entry in place, so the map owns the profile that loadProfile fills.
    UserProfile& profile = m_profiles["default"];
    profile.name = "default";
    profile.folder = saveFolder + "\\default";
    loadProfile(profile);
}

ProfileManager::~ProfileManager()
{
    for (auto& entry : m_profiles) {
        saveProfile(entry.second);
    }
}

void ProfileManager::loadProfile(UserProfile& profile)
{
    const std::string path = profileFilePath(profile);
    Attr::AttributeHandle root
        = platform::pathExists(path) ? Attr::loadFromXmlFile(path) : Attr::AttributeHandle();
    const bool known = root && root->getType() == Attr::TYPE_OBJECT && isObjectOrAbsent(root, "UserData")
        && isObjectOrAbsent(root, "Saves");
    // The warning appears only when a file exists but was rejected; a first start is silent.
    if (platform::pathExists(path) && !known) {
        logWarning("profiles: \"%s\" cannot be read; the profile starts anew", path.c_str());
    }
    // A new profile gets its name and four sound defaults, typed as floats and booleans.
    if (!known) {
        platform::createDirectory(profile.folder);
        root = Attr::createAttribute("UserProfile", Attr::TYPE_OBJECT);
        setAttributeWString(
            Attr::createChild(root, Attr::TYPE_WIDESTRING, "Name"), stringToWide(profile.name));
        const Attr::AttributeHandle data = Attr::createChild(root, Attr::TYPE_OBJECT, "UserData");
        Attr::createChild(data, Attr::TYPE_FLOAT, "SndFXVol")->setValueString("70");
        Attr::createChild(data, Attr::TYPE_BOOLEAN, "SndFXEnable")->setValueString("true");
        Attr::createChild(data, Attr::TYPE_FLOAT, "MusicVol")->setValueString("50");
        Attr::createChild(data, Attr::TYPE_BOOLEAN, "MusicEnable")->setValueString("true");
    }
    // Refreshed on every load, so the stored folder matches the one in use.
    Attr::getOrCreateChild(root, "DirPath", Attr::TYPE_STRING)->setValueString(profile.folder);
    profile.root = root;
    // Cleared first so options from an earlier load do not survive; each value is read as wide
    // text whatever its node type.
    profile.options.clear();
    const Attr::AttributeHandle& data = Attr::findChild(root, "UserData");
    for (auto it = Attr::childrenBegin(data); it != Attr::childrenEnd(data); ++it) {
        profile.options[it->first] = getAttributeWString(it->second, WString());
    }
    // Empty when the file has no "Saves"; saveGame creates the object then.
    profile.saves = Attr::findChild(root, "Saves");
    // Only a fresh profile is written here; a readable file is left as it is.
    if (!known) {
        saveProfile(profile);
    }
}

bool ProfileManager::saveProfile(UserProfile& profile)
{
    if (!profile.root) {
        profile.root = Attr::createAttribute("UserProfile", Attr::TYPE_OBJECT);
    }
    const Attr::AttributeHandle data = Attr::getOrCreateChild(profile.root, "UserData", Attr::TYPE_OBJECT);
    for (const auto& [name, value] : profile.options) {
        Attr::AttributeHandle node = Attr::findChild(data, name);
        if (!node) {
            node = Attr::createChild(
                data, isNarrowOption(name) ? Attr::TYPE_STRING : Attr::TYPE_WIDESTRING, name);
        }
        // The node's own type decides the form: "SndFXVol" is a float node, so its text such as
        // "70" is narrowed and set through setValueString.
        if (node->getType() == Attr::TYPE_WIDESTRING) {
            setAttributeWString(node, value);
        } else {
            node->setValueString(wideToString(value));
        }
    }
    // Re-attaches a saves object that was made while the tree lacked one.
    if (profile.saves && !Attr::findChild(profile.root, "Saves")) {
        Attr::addChild(profile.root, profile.saves);
    }
    if (!Attr::saveToXmlFile(profileFilePath(profile), profile.root, false, false)) {
        logError("profiles: the profile \"%s\" could not be written", profile.name.c_str());
        return false;
    }
    return true;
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
    saveProfile(profile);
}

bool ProfileManager::readVideoMode(const UserProfile& profile, int& width, int& height, int& refreshRate)
{
    const std::string text = wideToString(getOption(profile, kVideoModeOption, WString()));
    int w = 0;
    int h = 0;
    int rate = 0;
    // Spaces in the format match any whitespace, so "1024 x 768 , 60 Hz" and "1024x768,60" both
    // give 1024, 768 and 60; the rate is not range-checked, and the outputs stay untouched on
    // failure.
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
    // An empty name never matches, not even an entry stored with an empty name.
    if (saveName.empty() || !profile.saves) {
        return Attr::AttributeHandle();
    }
    for (auto it = Attr::childrenBegin(profile.saves); it != Attr::childrenEnd(profile.saves); ++it) {
        // Linear scan by the stored "Name"; the first match wins when names repeat.
        if (getAttributeWString(Attr::findChild(it->second, "Name"), WString()) == saveName) {
            return it->second;
        }
    }
    return Attr::AttributeHandle();
}

std::string ProfileManager::getSavePath(const UserProfile& profile, const WString& saveName)
{
    // Empty when the slot or its "Path" is missing.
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
        Attr::addChild(profile.root, profile.saves);
    }
    // An existing slot reuses its file, so saving under the same name overwrites it.
    std::string path = getSavePath(profile, saveName);
    const bool known = !path.empty();
    if (!known) {
        platform::createDirectory(profile.folder);
        // First unused number: with save0.xml and save1.xml present, the game goes to save2.xml.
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
    // Looked up again because getSavePath returned only the path.
    Attr::AttributeHandle entry = findSave(profile, saveName);
    if (!entry) {
        std::string key;
        // Keys follow the same first-free rule, so with "Save0" taken the entry becomes "Save1".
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
    // TimeMini keeps the low 32 bits read as signed, so 3000000000 seconds is stored as
    // -1294967296.
    const auto now = static_cast<int64_t>(std::time(nullptr));
    setAttributeWString(Attr::getOrCreateChild(entry, "Time", Attr::TYPE_WIDESTRING), saveTimeText(now));
    Attr::getOrCreateChild(entry, "TimeMini", Attr::TYPE_INTEGER)
        ->setValueString(std::to_string(static_cast<int32_t>(static_cast<uint32_t>(now))));
    // The profile write's result is not returned; true reports that the game file was written.
    saveProfile(profile);
    return true;
}
