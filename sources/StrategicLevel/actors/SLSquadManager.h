// SLSquadManager: the registry of strategic squad types for the whole run.
// It reads the "Units" table of the game parameters into one SLSquadParams
// per type name, indexes the types by squad class (SLType), keeps the
// classes offered for construction ("SquadsConstructionTemplates") and the
// difficulty's unit-cost coefficient, makes squads with running ids, says
// whether a nation may build a type and where, prices production time, and
// saves the types' costs ("SLSquadParams").
//
// Types are deleted only by clear (and so by loadSquadTypes and restore),
// which must run while no squad exists. Main thread only.
#pragma once

#include "StrategicLevel/actors/SLSquad.h"
#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/script/ScriptClass.h"
#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SLArmy;
class SLCity;
class SLPlayer;

class SLSquadManager : public QCC::Singleton<SLSquadManager> {
public:
    // From the application's game parameters and difficulty (none without
    // an application).
    SLSquadManager();
    // From the given tree and difficulty text ("OptionsDifficulty_Easy" ...).
    SLSquadManager(const Attr::AttributeHandle& gameParams, const std::string& difficulty);
    ~SLSquadManager() override;

    // Deletes every type; squad ids start again at 0.
    void clear();
    // clear, then one type per child of "Units", in the node's order.
    void loadSquadTypes();

    // The cached type, read lazily from "Units" when not cached yet (such a
    // type joins no class); null for an unknown name.
    SLSquadParams* getSquadParams(const std::string& typeName);
    // A new squad of the type (next id, no army, no units); null for an
    // unknown type. The caller owns it.
    SLSquad* createSquad(const std::string& typeName);
    // createSquad with the type chooseType picks by technology stage.
    SLSquad* createSquadOfSLType(const std::string& slType, const std::string& nation);
    SLSquadParams* chooseType(const std::string& slType, const std::string& nation, bool stageRule);

    // Null for a class with no types.
    const std::vector<std::string>* findClassTypeNames(const std::string& slType) const;
    void getClassTypeNamesOfNation(
        const std::string& slType, const std::string& nation, std::vector<std::string>& out) const;
    // "" when no class lists the type.
    std::string getClassOfType(const std::string& typeName) const;
    int32_t getTypesOfNation(std::vector<SLSquadParams*>& out, const std::string& nation) const;
    int32_t getAllTypes(std::vector<SLSquadParams*>& out) const { return getTypesOfNation(out, ""); }
    // (industry + science cost for the nation, type name), cheapest first.
    void getTypesByCost(
        const std::string& slType, const SLPlayer* player, std::vector<std::pair<int32_t, std::string>>& out);
    // Nation id -1 stands for the human player.
    bool canPlayerBuild(int32_t playerId, const std::string& typeName);
    bool canConstructInCity(const SLCity* city, const SLSquadParams* type);
    // Days to build the type in the city.
    int32_t getProductionTime(const SLSquadParams* type, const SLCity* city) const;

    // The node "SLSquadParams" under the parent.
    bool store(const Attr::AttributeHandle& parent) const;
    // False, nothing changed, without "SLSquadParams"; else fresh types with
    // the saved costs.
    bool restore(const Attr::AttributeHandle& parent);

    const std::vector<std::string>& getConstructionTemplates() const { return m_templates; }
    const std::map<std::string, std::vector<std::string>>& getClassIndex() const { return m_classIndex; }
    float getUnitCostCoef() const { return UnitCostCoef; }
    int32_t getLastSquadId() const { return m_nextId; }
    int32_t getTypesCount() const { return static_cast<int32_t>(m_types.size()); }

    // The army's script table (nil for null, or without a script manager);
    // the army script class is made on first use.
    LuaPlus::LuaObject createArmyScriptObject(SLArmy* army);

    float UnitCostCoef = 1.0f;

private:
    void readSettings(const std::string& difficulty);

    Attr::AttributeHandle m_gameParams;
    std::map<std::string, std::unique_ptr<SLSquadParams>> m_types;
    std::map<std::string, std::vector<std::string>> m_classIndex;
    Attr::AttributeHandle m_unitsNode;
    std::vector<std::string> m_templates;
    int32_t m_nextId = -1;
    std::unique_ptr<ScriptMgr::ScriptClass<SLArmy>> m_armyScriptClass;
};
