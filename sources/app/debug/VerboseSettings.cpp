/*
 * Holds the debug verbosity settings of each VerboseClass. Each class has one lazily created
 * static record, either a plain VerboseSettings or a subclass adding its own filter, reached
 * through getVerboseSettings or by class name through findVerboseSettings. A record keeps a
 * default level, levels by name and levels by object pointer, and its setters ignore levels
 * outside 0..kVerboseLevelCount-1. classLevel combines these, and the subclasses add filters that
 * raise the result. getVerboseLevel starts from DebugToolsState::baseVerboseLevel and takes the
 * maximum over the classes whose bits the subject sets. Every accessor call reruns
 * registerScriptFunctions, which exposes the setters to Lua under "<ClassName>_" names once a
 * script state exists.
 */
#include "app/debug/VerboseSettings.h"

#include "app/AppHooks.h"
#include "commands/common/CommonCmdQueueManager.h"
#include "foundation/script/ScriptManager.h"
#include "platform/lua/LuaObject.h"

#include <algorithm>
#include <array>

namespace {

// Indexed by the VerboseClass value: verboseClassName and findVerboseSettings both rely on this
// order matching the enum.
const std::array<const char*, kVerboseClassCount> kClassNames = {
    "TLManUnit",
    "TLBaseUnit",
    "TLTankUnit",
    "AbstractCmdQueue",
    "TLArrangeArea",
    "CommonCmdQueueManager",
    "TLWarAI",
    "SkinnedRenderObject",
    "MovableEncodedRO",
    "TLUnitManager",
    "TLRightPanel",
    "SBPBaseState",
    "TLBaseSquad",
    "TLPlayer",
    "SLPerson",
};

// Setters call this, so an out-of-range level is dropped silently rather than clamped.
bool validLevel(int level)
{
    return level >= 0 && level < kVerboseLevelCount;
}

// Makes the record once; a later script manager gets its functions too.
template <class Settings> Settings& madeAndRegistered(Settings& settings)
{
    // Cheap after the first success: registerScriptFunctions returns early while its functions and
    // globals are still present.
    settings.registerScriptFunctions();
    return settings;
}

} // namespace

const char* verboseClassName(VerboseClass c)
{
    // c must be one of the kVerboseClassCount enum values; the array is indexed directly.
    return kClassNames[static_cast<size_t>(c)];
}

VerboseSettings::VerboseSettings(VerboseClass owner)
    : m_owner(owner)
{
}

VerboseSettings::~VerboseSettings() = default;

int32_t VerboseSettings::commonLevel(const void* object) const
{
    const auto found = levelsByObject.find(object);
    const int32_t own = found != levelsByObject.end() ? found->second : 0;
    // The object's own level, or 0 when it has no entry, against the default, with 0 as the floor.
    // A default of 1 and an object level of 3 give 3; a default of 2 with no entry gives 2.
    return std::max({ defaultLevel, 0, own });
}

int32_t VerboseSettings::levelByName(const std::string& name) const
{
    const auto found = levelsByName.find(name);
    // Unknown names count as level 0.
    return found != levelsByName.end() ? found->second : 0;
}

int32_t VerboseSettings::classLevel(const VerboseSubject& subject) const
{
    // The base record ignores the subject's name and filters, using only the object and default
    // levels.
    return commonLevel(subject.object);
}

void VerboseSettings::setVerboseLevel(std::string name, int level)
{
    if (validLevel(level)) {
        levelsByName[name] = level;
    }
}

void VerboseSettings::setDefaultVerboseLevel(int level)
{
    if (validLevel(level)) {
        defaultLevel = level;
    }
}

void VerboseSettings::setObjectLevel(const void* object, int level)
{
    if (object != nullptr && validLevel(level)) {
        levelsByObject[object] = level;
    }
}

void VerboseSettings::registerScriptFunctions()
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    // Without a script manager or Lua state nothing is registered; the next accessor call tries
    // again.
    if (scripts == nullptr || scripts->getState() == nullptr) {
        return;
    }
    const std::string prefix = verboseClassName(m_owner);
    // Registration is skipped only when a function set exists and "<ClassName>_setVerboseLevel" is
    // still a function global. If the state has lost it, a new set is made, for example
    // "TLTankUnit_setVerboseLevel".
    if (m_functions != nullptr && scripts->getGlobal(prefix + "_setVerboseLevel").isFunction()) {
        return;
    }
    // Assigning the new set destroys any previous one held in m_functions.
    m_functions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
    m_functions->registerFunction(prefix + "_setVerboseLevel", this, &VerboseSettings::setVerboseLevel);
    m_functions->registerFunction(
        prefix + "_setDefaultVerboseLevel", this, &VerboseSettings::setDefaultVerboseLevel);
    // Virtual step for subclass functions. It must run after m_functions is set, because the
    // overrides register into it.
    registerExtraFunctions();
}

// --- TLManUnit ---

ManUnitVerboseSettings::ManUnitVerboseSettings()
    : VerboseSettings(VerboseClass::TLManUnit)
{
}

int32_t ManUnitVerboseSettings::classLevel(const VerboseSubject& subject) const
{
    const int32_t level = commonLevel(subject.object);
    // typeFilter 4 disables the filter; setTypePassable accepts 0..4. The filter only lifts a 0
    // level to 1: with a filter of 2, role 2 gives 1 and role 3 stays 0.
    if (level == 0 && typeFilter != 4 && typeFilter == subject.soldierRole) {
        return 1;
    }
    return level;
}

void ManUnitVerboseSettings::setTypePassable(int type)
{
    if (type >= 0 && type <= 4) {
        typeFilter = type;
    }
}

void ManUnitVerboseSettings::setVerboseDeep(std::string unitName, bool on)
{
    // The unit is found through the findUnitByName hook, which defaults to nullptr, and
    // setObjectLevel ignores a null unit. Turning it off stores level 0 rather than removing the
    // entry.
    setObjectLevel(
        askHook(appHooks().findUnitByName, static_cast<const void*>(nullptr), unitName), on ? 2 : 0);
}

void ManUnitVerboseSettings::registerExtraFunctions()
{
    m_functions->registerFunction(
        "TLManUnit_setTypePassable", this, &ManUnitVerboseSettings::setTypePassable);
    m_functions->registerFunction("TLManUnit_setVerboseDeep", this, &ManUnitVerboseSettings::setVerboseDeep);
}

// --- TLBaseUnit ---

BaseUnitVerboseSettings::BaseUnitVerboseSettings()
    : VerboseSettings(VerboseClass::TLBaseUnit)
{
}

int32_t BaseUnitVerboseSettings::classLevel(const VerboseSubject& subject) const
{
    // The larger of the common level and the level set for the subject's name.
    return std::max(commonLevel(subject.object), levelByName(subject.name));
}

void BaseUnitVerboseSettings::setVerboseLevelByID(int unitId, int level)
{
    // The unit is found through the findUnitById hook; an unknown id yields nullptr, which
    // setObjectLevel ignores. The level is checked there too.
    setObjectLevel(askHook(appHooks().findUnitById, static_cast<const void*>(nullptr), unitId), level);
}

void BaseUnitVerboseSettings::registerExtraFunctions()
{
    m_functions->registerFunction(
        "TLBaseUnit_setVerboseLevelByID", this, &BaseUnitVerboseSettings::setVerboseLevelByID);
}

// --- TLBaseSquad ---

BaseSquadVerboseSettings::BaseSquadVerboseSettings()
    : VerboseSettings(VerboseClass::TLBaseSquad)
{
}

void BaseSquadVerboseSettings::setVerboseLevelByID(int squadId, int level)
{
    // The squad is found through the findSquadById hook; an unknown id yields nullptr and the call
    // does nothing.
    setObjectLevel(askHook(appHooks().findSquadById, static_cast<const void*>(nullptr), squadId), level);
}

void BaseSquadVerboseSettings::registerExtraFunctions()
{
    m_functions->registerFunction(
        "TLBaseSquad_setVerboseLevelByID", this, &BaseSquadVerboseSettings::setVerboseLevelByID);
}

// --- AbstractCmdQueue ---

CmdQueueVerboseSettings::CmdQueueVerboseSettings()
    : VerboseSettings(VerboseClass::AbstractCmdQueue)
{
}

void CmdQueueVerboseSettings::setPassableCommonQueue(std::string queueName, bool on)
{
    const CommonCmdQueueManager* queues = CommonCmdQueueManager::getInstance();
    // Without the queue manager nothing changes; a queue that getQueue does not find is ignored by
    // setObjectLevel.
    if (queues != nullptr) {
        setObjectLevel(queues->getQueue(queueName), on ? 1 : 0);
    }
}

void CmdQueueVerboseSettings::registerExtraFunctions()
{
    m_functions->registerFunction(
        "AbstractCmdQueue_setPassableCommonQueue", this, &CmdQueueVerboseSettings::setPassableCommonQueue);
}

// --- TLArrangeArea ---

ArrangeAreaVerboseSettings::ArrangeAreaVerboseSettings()
    : VerboseSettings(VerboseClass::TLArrangeArea)
{
}

int32_t ArrangeAreaVerboseSettings::classLevel(const VerboseSubject& subject) const
{
    const int32_t level = commonLevel(subject.object);
    // A positive name level, or a war type listed as passable, raises the result to at least 1;
    // higher common levels are kept.
    if (levelByName(subject.name) > 0 || passableTypes.count(subject.warType) != 0) {
        return std::max(level, 1);
    }
    return level;
}

void ArrangeAreaVerboseSettings::setTypePassable(std::string warType, bool on)
{
    if (on) {
        // A set, so marking a type twice keeps one copy, and a single erase removes it.
        passableTypes.insert(warType);
    } else {
        passableTypes.erase(warType);
    }
}

void ArrangeAreaVerboseSettings::registerExtraFunctions()
{
    m_functions->registerFunction(
        "TLArrangeArea_setTypePassable", this, &ArrangeAreaVerboseSettings::setTypePassable);
}

// --- MovableEncodedRO ---

EncodedROVerboseSettings::EncodedROVerboseSettings()
    : VerboseSettings(VerboseClass::MovableEncodedRO)
{
}

int32_t EncodedROVerboseSettings::classLevel(const VerboseSubject& subject) const
{
    const int32_t level = commonLevel(subject.object);
    // Substring test: passable name "abc" matches testedName "xabcx". The first match raises the
    // level to at least 1.
    for (const std::string& name : passableNames) {
        if (subject.testedName.find(name) != std::string::npos) {
            return std::max(level, 1);
        }
    }
    return level;
}

void EncodedROVerboseSettings::setPassableByUnitName(std::string name, bool on)
{
    if (on) {
        // Duplicates may be pushed; the removal below erases every copy of the name.
        passableNames.push_back(name);
    } else {
        passableNames.erase(
            std::remove(passableNames.begin(), passableNames.end(), name), passableNames.end());
    }
}

void EncodedROVerboseSettings::registerExtraFunctions()
{
    m_functions->registerFunction(
        "MovableEncodedRO_setPassableByUnitName", this, &EncodedROVerboseSettings::setPassableByUnitName);
}

// --- Accessors ---

ManUnitVerboseSettings& getManUnitVerboseSettings()
{
    // Function-local static, created on first call. Registration is rechecked on every call.
    static ManUnitVerboseSettings settings;
    return madeAndRegistered(settings);
}

BaseUnitVerboseSettings& getBaseUnitVerboseSettings()
{
    static BaseUnitVerboseSettings settings;
    return madeAndRegistered(settings);
}

BaseSquadVerboseSettings& getBaseSquadVerboseSettings()
{
    static BaseSquadVerboseSettings settings;
    return madeAndRegistered(settings);
}

CmdQueueVerboseSettings& getCmdQueueVerboseSettings()
{
    static CmdQueueVerboseSettings settings;
    return madeAndRegistered(settings);
}

ArrangeAreaVerboseSettings& getArrangeAreaVerboseSettings()
{
    static ArrangeAreaVerboseSettings settings;
    return madeAndRegistered(settings);
}

EncodedROVerboseSettings& getEncodedROVerboseSettings()
{
    static EncodedROVerboseSettings settings;
    return madeAndRegistered(settings);
}

// The classes without an extra of their own, one record each.
template <VerboseClass C> VerboseSettings& plainVerboseSettings()
{
    // One static per template instantiation, so each plain class gets its own record, named after
    // C.
    static VerboseSettings settings(C);
    return madeAndRegistered(settings);
}

VerboseSettings& getVerboseSettings(VerboseClass c)
{
    switch (c) {
    case VerboseClass::TLManUnit:
        return getManUnitVerboseSettings();
    case VerboseClass::TLBaseUnit:
        return getBaseUnitVerboseSettings();
    case VerboseClass::TLTankUnit:
        return plainVerboseSettings<VerboseClass::TLTankUnit>();
    case VerboseClass::AbstractCmdQueue:
        return getCmdQueueVerboseSettings();
    case VerboseClass::TLArrangeArea:
        return getArrangeAreaVerboseSettings();
    case VerboseClass::CommonCmdQueueManager:
        return plainVerboseSettings<VerboseClass::CommonCmdQueueManager>();
    case VerboseClass::TLWarAI:
        return plainVerboseSettings<VerboseClass::TLWarAI>();
    case VerboseClass::SkinnedRenderObject:
        return plainVerboseSettings<VerboseClass::SkinnedRenderObject>();
    case VerboseClass::MovableEncodedRO:
        return getEncodedROVerboseSettings();
    case VerboseClass::TLUnitManager:
        return plainVerboseSettings<VerboseClass::TLUnitManager>();
    case VerboseClass::TLRightPanel:
        return plainVerboseSettings<VerboseClass::TLRightPanel>();
    case VerboseClass::SBPBaseState:
        return plainVerboseSettings<VerboseClass::SBPBaseState>();
    case VerboseClass::TLBaseSquad:
        return getBaseSquadVerboseSettings();
    case VerboseClass::TLPlayer:
        return plainVerboseSettings<VerboseClass::TLPlayer>();
    case VerboseClass::SLPerson:
        break;
    }
    // SLPerson, and any value outside the listed cases, get the SLPerson record.
    return plainVerboseSettings<VerboseClass::SLPerson>();
}

VerboseSettings* findVerboseSettings(const std::string& className)
{
    // Exact, case-sensitive comparison against kClassNames; an unknown name gives nullptr.
    for (int32_t i = 0; i < kVerboseClassCount; ++i) {
        if (className == kClassNames[static_cast<size_t>(i)]) {
            return &getVerboseSettings(static_cast<VerboseClass>(i));
        }
    }
    return nullptr;
}

DebugToolsState& getDebugToolsState()
{
    static DebugToolsState state;
    return state;
}

int32_t getVerboseLevel(const VerboseSubject& subject)
{
    // The base level is a floor; class levels can only raise it. With a base of 0 and two set
    // classes at levels 1 and 2, the result is 2.
    int32_t result = getDebugToolsState().baseVerboseLevel;
    for (int32_t i = 0; i < kVerboseClassCount; ++i) {
        const auto c = static_cast<VerboseClass>(i);
        // Fetched for every class, even when its bit is not set, so each call creates and
        // registers every record.
        const VerboseSettings& settings = getVerboseSettings(c);
        if ((subject.classes & verboseClassBit(c)) != 0) {
            result = std::max(result, settings.classLevel(subject));
        }
    }
    return result;
}
