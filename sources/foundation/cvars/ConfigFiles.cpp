#include "foundation/cvars/ConfigFiles.h"

#include "foundation/cvars/CVar.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/lexer/idLexer.h"
#include "foundation/log/Log.h"
#include "foundation/vfs/ArchiveFS.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/FileOS.h"

#include <climits>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr ConfigFile kGameConfigFiles[] = {
    { "config.cfg", 0 },
    { "config.ai", 0 },
    { "config.options", CVAR_OPTIONS },
    { "config.own", 0 },
};

// The configuration file `name`: through the virtual file system (the
// first file registered under the name) or else on disk, in the current
// folder or its "config" folder. Null when there is none.
SharedPtr<VFS::File> findConfigFile(const std::string& name)
{
    for (const std::string& candidate : { name, "config\\" + name }) {
        if (SharedPtr<VFS::File> file = VFS::openGameFile(candidate, VFS::FileMatch::Earliest)) {
            return file;
        }
        // Nothing maps 0 bytes, so the look-up hands back no file for an
        // empty one; it is still the file, and the options go into it.
        platform::PathInfo info;
        if (platform::getPathInfo(candidate, info) && info.isRegular && info.size == 0) {
            return SharedPtr<VFS::File>(new VFS::FileFS(candidate, 0));
        }
    }
    return SharedPtr<VFS::File>();
}

// Paths of configuration files read at start that were damaged: writing
// over one says so, since what it held is lost then.
std::set<std::string>& damagedFiles()
{
    static std::set<std::string> paths;
    return paths;
}

// False when the text is damaged: the reading stopped before its end or met
// text it could not take (the reason is logged where it is known).
bool readConfigText(const char* text, size_t length, const std::string& name, const std::string& path)
{
    if (length > static_cast<size_t>(INT32_MAX)) {
        logWarning("config: %s is too big to be a configuration file, not read", path.c_str());
        return false;
    }
    idLexer lexer(text, static_cast<int32_t>(length), "global config");
    CVarRegistry::instance().loadCVars(lexer, name.c_str());
    const char* stop = lexer.GetPosition();
    if (stop != nullptr && stop < lexer.GetEnd() && *stop == 0) {
        logWarning(
            "config: %s holds a zero byte on line %d; the rest is not read", path.c_str(), lexer.GetLine());
        return false;
    }
    const std::string& error = lexer.GetLastErrorText();
    return (stop == nullptr || stop >= lexer.GetEnd()) && (error.empty() || error == "nested comment");
}

bool writeWholeFile(const std::string& gamePath, const char* text, size_t length)
{
    const std::string temporary = gamePath + ".tmp";
    int error = 0;
    platform::FileHandle file
        = platform::openFile(temporary, platform::FileOpenMode::createWrite, false, &error);
    if (file == platform::invalidFileHandle) {
        logWarning("config: cannot create %s (error %d)", temporary.c_str(), error);
        return false;
    }
    const int64_t written = length == 0 ? 0 : platform::writeFile(file, text, length, &error);
    platform::closeFile(file);
    if (written != static_cast<int64_t>(length)) {
        logWarning("config: cannot write %s (error %d)", temporary.c_str(), error);
        platform::removeFile(temporary);
        return false;
    }
    if (!platform::renameFile(temporary, gamePath)) {
        logWarning("config: cannot replace %s", gamePath.c_str());
        platform::removeFile(temporary);
        return false;
    }
    return true;
}

// What the game needs to run for real where the built-in value is a blank
// or a zero (the strategic map, its camera, the campaign's limits and rates),
// and the player's own safety: the previous log is kept.
struct ShippedValue {
    const char* name;
    const char* text;
};
constexpr ShippedValue kShippedValues[] = {
    { "ai_slCityFishRad", "24" },
    { "ai_slEpidemicBase", "30" },
    { "ai_slEpidemicRecoverChance", "7" },
    { "ai_slFishLinkPointSize", "4" },
    { "ai_slFishLinkPointsMinDist", "8" },
    { "ai_slFishLinkTexName", "st_path_point.tga" },
    { "ai_slFortArtStrikeReloadDays", "7" },
    { "ai_slFortStrikeMax", "3" },
    { "ai_slMapMesh", "Data\\StrategicMap\\EuropeMap.obj" },
    { "ai_slMapName", "Data\\StrategicMap\\EuropeHeights.hmap" },
    { "ai_slPassNonShipName", "Data\\StrategicMap\\EuropePassLand.bin" },
    { "ai_slPassShipName", "Data\\StrategicMap\\EuropePassShip.bin" },
    { "ai_slPeaceBudgetPercentageEducation", "Science 60, Buildings 10, Squads 10, Persons 10, Skills 10, Fort 0" },
    { "ai_slPeaceBudgetPercentageIndustry", "Science 10, Buildings 30, Squads 30, Persons 10, Skills 10, Fort 10" },
    { "ai_slPersonFishBradius", "12" },
    { "ai_slPersonFishChipScale", "1" },
    { "ai_slPersonFishScale", "1" },
    { "ai_slPersonMaxLevel", "5" },
    { "ai_slPersonMaxProfessions", "3" },
    { "ai_slPersonSkillMax", "3" },
    { "ai_slPersonWeeklyExpo", "10" },
    { "ai_slScienceAgeTechAmount", "6" },
    { "ai_slZoneMap", "Data\\StrategicMap\\EuropeZones.bin" },
    { "ai_slZoneMapTex", "Data\\StrategicMap\\EuropeZones.tga" },
    { "g_needSaveOldLogs", "true" },
    { "sl_camLimit", "0 8192 0 6144" },
    { "sl_lightviewSize", "4096 4096 10 8192" },
    { "w_shSize", "2048 2048 10 4096" },
};

// A registry holding the catalogue's rows at their shipped values, except `left`.
void registerCatalogue(CVarRegistry& registry, const std::set<std::string>& left)
{
    for (const CVarDefinition& row : cvarCatalogue()) {
        if (left.count(row.name) == 0) {
            const char* shipped = shippedValue(row.name);
            registry.registerCVar(
                row.name, row.type, shipped ? shipped : row.defaultText, row.flags, row.help);
        }
    }
}

// Compares the bytes the type uses.
bool sameValue(const CVar& a, const CVar& b)
{
    switch (a.type) {
    case CVAR_STRING:
        return a.text == b.text;
    case CVAR_BOOL:
        return a.value[0] == b.value[0];
    case CVAR_VEC3:
        return std::memcmp(a.value, b.value, 12) == 0;
    case CVAR_VEC4:
        return std::memcmp(a.value, b.value, 16) == 0;
    default:
        return std::memcmp(a.value, b.value, 4) == 0;
    }
}

std::string savedText(CVarRegistry& registry, uint32_t mask)
{
    const char* text = nullptr;
    int32_t length = 0;
    registry.saveCVars(mask, &text, &length);
    return text != nullptr ? std::string(text, static_cast<size_t>(length)) : std::string();
}

// The writer's text of the mask's defaults, without the variables whose
// written value would read back as another one.
std::string losslessDefaults(uint32_t mask)
{
    CVarRegistry defaults;
    registerCatalogue(defaults, {});
    const std::string text = savedText(defaults, mask);

    CVarRegistry readBack;
    registerCatalogue(readBack, {});
    for (int32_t i = 0; i < readBack.count(); ++i) {
        CVar* variable = readBack.at(i);
        if ((variable->flags & mask) != 0) {
            // Something no text can produce, so an unread value shows.
            variable->text.assign(1, '\x01');
            std::memset(variable->value, 0xFF, sizeof variable->value);
        }
    }
    idLexer lexer(text.data(), static_cast<int32_t>(text.size()), "defaults");
    readBack.loadCVars(lexer);

    std::set<std::string> lossy;
    for (int32_t i = 0; i < defaults.count(); ++i) {
        const CVar* expected = defaults.at(i);
        if ((expected->flags & mask) != 0 && !sameValue(*expected, *readBack.findCVar(expected->name))) {
            lossy.insert(expected->name);
        }
    }
    CVarRegistry kept;
    registerCatalogue(kept, lossy);
    return savedText(kept, mask);
}

// The debug variables the game needs a shipped value of (a shadow view of
// some size), written like the settings; the other debug variables stay
// out of the files.
std::string shippedDebugValues()
{
    std::set<std::string> left;
    for (const CVarDefinition& row : cvarCatalogue()) {
        if ((row.flags & CVAR_DEBUG) == 0 || shippedValue(row.name) == nullptr) {
            left.insert(row.name);
        }
    }
    CVarRegistry shipped;
    registerCatalogue(shipped, left);
    return savedText(shipped, CVAR_DEBUG);
}

} // namespace

std::span<const ConfigFile> gameConfigFiles()
{
    return kGameConfigFiles;
}

bool loadConfigFile(const std::string& name)
{
    const SharedPtr<VFS::File> file = findConfigFile(name);
    if (!file) {
        return false;
    }
    const uint32_t size = file->getSize();
    const uint8_t* bytes = size != 0 ? file->getData(0, 0) : nullptr;
    const std::string& path = file->getPath();
    damagedFiles().erase(path);
    if (size != 0 && bytes == nullptr) {
        logWarning("config: cannot read %s", path.c_str());
    } else if (bytes != nullptr && !readConfigText(reinterpret_cast<const char*>(bytes), size, name, path)) {
        damagedFiles().insert(path);
    }
    file->releaseData();
    return true;
}

bool saveConfigFile(const std::string& name, uint32_t mask)
{
    std::string target;
    if (const SharedPtr<VFS::File> found = findConfigFile(name)) {
        target = found->getPath();
    }
    if (target.empty()) {
        target = "config\\" + name;
        if (!platform::createDirectory("config")) {
            logWarning("config: cannot create the folder \"config\" for %s", name.c_str());
            return false;
        }
    }
    const char* text = "";
    int32_t length = 0;
    saveCVars(mask, &text, &length);
    if (!writeWholeFile(target, text, static_cast<size_t>(length))) {
        return false;
    }
    if (damagedFiles().erase(target) != 0) {
        logWarning("config: %s was damaged when it was read; it is written anew with the current values",
            target.c_str());
    }
    return true;
}

void loadConfigFiles(std::span<const ConfigFile> files)
{
    for (const ConfigFile& file : files) {
        loadConfigFile(file.name);
    }
}

void saveConfigFiles(std::span<const ConfigFile> files)
{
    for (const ConfigFile& file : files) {
        if (file.saveMask != 0) {
            saveConfigFile(file.name, file.saveMask);
        }
    }
}

const char* shippedValue(const std::string& name)
{
    for (const ShippedValue& value : kShippedValues) {
        if (name == value.name) {
            return value.text;
        }
    }
    return nullptr;
}

std::string defaultConfigText(const std::string& name)
{
    if (name == "config.cfg") {
        return "// Settings of the game, one a line: name, tab, value, and the help text as a comment.\n"
               "// A variable not listed here keeps its built-in value; \"config.own\" is read last.\n"
            + losslessDefaults(CVAR_SETTING) + shippedDebugValues();
    }
    if (name == "config.ai") {
        return "// AI, game-balance and diplomacy values, one a line: name, tab, value, and the help text.\n"
               "// A variable not listed here keeps its built-in value; \"config.own\" is read last.\n"
            + losslessDefaults(CVAR_TUNING | CVAR_DIPLOMACY);
    }
    if (name == "config.options") {
        return losslessDefaults(CVAR_OPTIONS);
    }
    if (name == "config.own") {
        return "// Your own settings, written like the lines of \"config.cfg\" (name, tab, value).\n"
               "// This file is read last, so its values override every other configuration file.\n";
    }
    return std::string();
}
