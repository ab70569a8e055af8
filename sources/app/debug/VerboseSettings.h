// Per-class log verbosity. Fifteen game classes can be made talkative in the
// log from Lua, per class (a default level), per object and per object name.
// Each class owns one VerboseSettings record, made at its first access,
// whose making registers the class's script functions: the class name
// followed by "_setVerboseLevel" and "_setDefaultVerboseLevel", and for some
// classes a few more. Levels are 0 quiet, 1 verbose, 2 deep; setters ignore
// levels outside 0 .. 2.
//
// The classes live on floors above and below the application, so an object
// is handed to getVerboseLevel as a VerboseSubject: the classes of the table
// it is of (the run-time type test, made where the object's class is known)
// and the few facts of it that the levels read. Main thread only.
#pragma once

#include "foundation/script/ScriptFunctions.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The classes, in the order in which getVerboseLevel consults them.
enum class VerboseClass : int32_t {
    TLManUnit,
    TLBaseUnit,
    TLTankUnit,
    AbstractCmdQueue,
    TLArrangeArea,
    CommonCmdQueueManager,
    TLWarAI,
    SkinnedRenderObject,
    MovableEncodedRO,
    TLUnitManager,
    TLRightPanel,
    SBPBaseState,
    TLBaseSquad,
    TLPlayer,
    SLPerson,
};
constexpr int32_t kVerboseClassCount = 15;
constexpr int32_t kVerboseLevelCount = 3;

constexpr uint32_t verboseClassBit(VerboseClass c)
{
    return 1u << static_cast<uint32_t>(c);
}

// The class's name as the script functions spell it ("TLPlayer").
const char* verboseClassName(VerboseClass c);

// An object as the levels see it.
struct VerboseSubject {
    const void* object = nullptr; // the key of the levels by object
    uint32_t classes = 0; // verboseClassBit of each class the object is of
    std::string name; // a unit's or an area's name
    int32_t soldierRole = 4; // a soldier's role: 0 officer, 1 flamer, 3 other, 4 not yet set
    std::string warType; // an arrange area's "WarType"
    std::string testedName; // what a MovableEncodedRO's passable names are looked for in
};

class VerboseSettings {
public:
    explicit VerboseSettings(VerboseClass owner);
    virtual ~VerboseSettings();
    VerboseSettings(const VerboseSettings&) = delete;
    VerboseSettings& operator=(const VerboseSettings&) = delete;

    // The larger of the default level (at least 0) and the object's own level.
    int32_t commonLevel(const void* object) const;
    // The object's level by name; 0 when it has none.
    int32_t levelByName(const std::string& name) const;
    // This class's level of the subject (the subject is of the class).
    virtual int32_t classLevel(const VerboseSubject& subject) const;

    // Script functions: levels outside 0 .. 2 are ignored.
    void setVerboseLevel(std::string name, int level);
    void setDefaultVerboseLevel(int level);
    // An object's own level (the "...ByID" and "...Deep" functions end here);
    // null objects and levels outside 0 .. 2 are ignored.
    void setObjectLevel(const void* object, int level);

    // Defines the class's script functions in the current script manager
    // when they are missing there (a new script manager has none).
    void registerScriptFunctions();

    std::map<const void*, int32_t> levelsByObject;
    std::map<std::string, int32_t> levelsByName;
    int32_t defaultLevel = 0;

protected:
    virtual void registerExtraFunctions() { }

    VerboseClass m_owner;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_functions;
};

class ManUnitVerboseSettings : public VerboseSettings {
public:
    ManUnitVerboseSettings();
    // The common level; a quiet soldier whose role is the type filter is 1.
    int32_t classLevel(const VerboseSubject& subject) const override;
    // "TLManUnit_setTypePassable": 0 .. 4 (4 turns the filter off); others are ignored.
    void setTypePassable(int type);
    // "TLManUnit_setVerboseDeep": the named unit's level becomes 2 or 0.
    void setVerboseDeep(std::string unitName, bool on);

    int32_t typeFilter = 4;

protected:
    void registerExtraFunctions() override;
};

class BaseUnitVerboseSettings : public VerboseSettings {
public:
    BaseUnitVerboseSettings();
    // The largest of the common level and the level of the unit's name.
    int32_t classLevel(const VerboseSubject& subject) const override;
    // "TLBaseUnit_setVerboseLevelByID".
    void setVerboseLevelByID(int unitId, int level);

protected:
    void registerExtraFunctions() override;
};

class BaseSquadVerboseSettings : public VerboseSettings {
public:
    BaseSquadVerboseSettings();
    // "TLBaseSquad_setVerboseLevelByID".
    void setVerboseLevelByID(int squadId, int level);

protected:
    void registerExtraFunctions() override;
};

class CmdQueueVerboseSettings : public VerboseSettings {
public:
    CmdQueueVerboseSettings();
    // "AbstractCmdQueue_setPassableCommonQueue": the common queue's level
    // becomes 1 or 0; an unknown queue changes nothing.
    void setPassableCommonQueue(std::string queueName, bool on);

protected:
    void registerExtraFunctions() override;
};

class ArrangeAreaVerboseSettings : public VerboseSettings {
public:
    ArrangeAreaVerboseSettings();
    // The common level, raised to 1 by a name with a level or a passable war type.
    int32_t classLevel(const VerboseSubject& subject) const override;
    // "TLArrangeArea_setTypePassable".
    void setTypePassable(std::string warType, bool on);

    std::set<std::string> passableTypes;

protected:
    void registerExtraFunctions() override;
};

class EncodedROVerboseSettings : public VerboseSettings {
public:
    EncodedROVerboseSettings();
    // The common level, raised to 1 when a passable name occurs in the tested name.
    int32_t classLevel(const VerboseSubject& subject) const override;
    // "MovableEncodedRO_setPassableByUnitName": on appends (repeats allowed),
    // off removes every equal entry.
    void setPassableByUnitName(std::string name, bool on);

    std::vector<std::string> passableNames;

protected:
    void registerExtraFunctions() override;
};

// The class's record, made (and its script functions registered) on first use.
VerboseSettings& getVerboseSettings(VerboseClass c);
ManUnitVerboseSettings& getManUnitVerboseSettings();
BaseUnitVerboseSettings& getBaseUnitVerboseSettings();
BaseSquadVerboseSettings& getBaseSquadVerboseSettings();
CmdQueueVerboseSettings& getCmdQueueVerboseSettings();
ArrangeAreaVerboseSettings& getArrangeAreaVerboseSettings();
EncodedROVerboseSettings& getEncodedROVerboseSettings();
// The record of a class by its name; null for a name that is none of the fifteen.
VerboseSettings* findVerboseSettings(const std::string& className);

// The developer tools' state record; its first field stays 0 and is where
// every verbosity starts from.
struct DebugToolsState {
    int32_t baseVerboseLevel = 0;
};
DebugToolsState& getDebugToolsState();

// The subject's verbosity: the highest level that the records of its classes
// give it, at least the developer tools' base level. Makes every record
// (and so every script function) on the way.
int32_t getVerboseLevel(const VerboseSubject& subject);
