/*
 * Binds script method names to person and person-manager calls, so Lua scripts can set a person's
 * flags, order moves and attacks, read its professions and radii, run spy actions and ask the map
 * to pick a skill target. Each method first turns the Lua table into its live object with
 * getObject and returns a default (nothing, false, -1, 0 or nil) when there is none. Targets given
 * by id or text go through the city and person manager singletons, and the ability methods are
 * registered midway through the constructor by registerAbilityMethods. Skill-target selection
 * builds an SLSkillTargetRequest and hands it to the game's screens.
 */
#include "StrategicLevel/script/SLPersonSC.h"

#include "StrategicLevel/actors/SLEspionage.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/ScriptValues.h"
#include "foundation/script/ScriptManager.h"

// Registration order is kept here. The abilities' methods are added through registerAbilityMethods
// between the antikiller getter and "get_army".
SLPersonSC::SLPersonSC()
{
    registerMethod("set_quest_lock", this, &SLPersonSC::setQuestLock);
    registerMethod("set_diplomatic_immunity", this, &SLPersonSC::setDiplomaticImmunity);
    registerMethod("set_science_factor_enable", this, &SLPersonSC::setScienceFactorEnable);
    registerMethod("set_quest_flag", this, &SLPersonSC::setQuestFlag);
    registerMethod("set_move_disabled_flag", this, &SLPersonSC::setMoveDisabledFlag);
    registerMethod("set_watch_mode_flag", this, &SLPersonSC::setWatchModeFlag);
    registerMethod("set_can_upgrade_abilities", this, &SLPersonSC::setCanUpgradeAbilities);
    registerMethod("kill_self", this, &SLPersonSC::killSelf);
    registerMethod("teleport_to_home", this, &SLPersonSC::teleportToHome);
    registerMethod("stop", this, &SLPersonSC::stop);
    registerMethod("declare_war", this, &SLPersonSC::declareWar);
    registerMethod("attack_city", this, &SLPersonSC::attackCity);
    registerMethod("attack_fort", this, &SLPersonSC::attackFort);
    registerMethod("attack_person", this, &SLPersonSC::attackPerson);
    registerMethod("get_id", this, &SLPersonSC::getId);
    registerMethod("has_profession", this, &SLPersonSC::hasProfession);
    registerMethod("get_radius", this, &SLPersonSC::getRadius);
    registerMethod("update_radius", this, &SLPersonSC::updateRadius);
    registerMethod("get_profession_level", this, &SLPersonSC::getProfessionLevel);
    registerMethod("set_antikiller_factor", this, &SLPersonSC::setAntikillerFactor);
    registerMethod("get_antikiller_factor", this, &SLPersonSC::getAntikillerFactor);
    registerAbilityMethods();
    registerMethod("get_army", this, &SLPersonSC::getArmy);
    registerMethod("set_pos", this, &SLPersonSC::setPos);
    registerMethod("set_spy_search_enabled", this, &SLPersonSC::setSpySearchEnabled);
    registerMethod("add_spy_secretiveness", this, &SLPersonSC::addSpySecretiveness);
    registerMethod("try_assassinate_person", this, &SLPersonSC::tryAssassinatePerson);
    registerMethod("set_select_person_for_skill_state", this, &SLPersonSC::setSelectPersonForSkillState);
    registerMethod("set_select_city_for_skill_state", this, &SLPersonSC::setSelectCityForSkillState);
    registerMethod(
        "set_select_city_or_person_for_skill_state", this, &SLPersonSC::setSelectCityOrPersonForSkillState);
}

namespace {

SLSpyAbility* spyAbilityOf(SLPerson* person)
{
    // Null person gives null, and spy callers treat that as "do nothing" (false for
    // tryAssassinatePerson).
    return person != nullptr ? person->getAbilities()->getSpyAbility() : nullptr;
}

void selectSkillTarget(const SLSkillTargetRequest& request)
{
    // Without a running game the request is dropped, and the script is not told.
    if (SLGame* game = SLGame::get()) {
        game->screens().selectSkillTarget(request);
    }
}

bool optionIsTrue(const LuaPlus::LuaObject& options, const char* key)
{
    // Only a real boolean true counts. A missing table, a missing key, 1 or the string "true" all
    // read as false.
    if (!options.isTable()) {
        return false;
    }
    const LuaPlus::LuaObject value = options.getByName(key);
    return value.isBoolean() && value.getBoolean();
}

} // namespace

void SLPersonSC::setSpySearchEnabled(LuaPlus::LuaObject self, bool on)
{
    if (SLSpyAbility* spy = spyAbilityOf(getObject(self))) {
        spy->searchEnabled = on;
    }
}

void SLPersonSC::addSpySecretiveness(LuaPlus::LuaObject self, double delta)
{
    if (SLSpyAbility* spy = spyAbilityOf(getObject(self))) {
        spy->addSecretiveness(static_cast<float>(delta));
    }
}

void SLPersonSC::setSelectPersonForSkillState(
    LuaPlus::LuaObject self, std::string skill, std::string nations, bool inRadius)
{
    if (SLPerson* person = getObject(self)) {
        // A person request always carries false for the only-capital field, since that choice
        // applies to cities.
        selectSkillTarget(
            { SLSkillTargetRequest::Person, person, std::move(skill), nations, inRadius, false });
    }
}

void SLPersonSC::setSelectCityForSkillState(
    LuaPlus::LuaObject self, std::string skill, LuaPlus::LuaObject options)
{
    SLPerson* person = getObject(self);
    if (person == nullptr) {
        return;
    }
    // "nations" is used only when it is a string. Any other value, or no options table, sends an
    // empty string.
    const LuaPlus::LuaObject nations
        = options.isTable() ? options.getByName("nations") : LuaPlus::LuaObject();
    // The options table is read field by field: {nations = "a", inProfRadius = true} gives nations
    // "a", in-radius true and only-capital false.
    selectSkillTarget({ SLSkillTargetRequest::City, person, std::move(skill),
        nations.isString() ? nations.getString() : std::string(), optionIsTrue(options, "inProfRadius"),
        optionIsTrue(options, "isOnlyCapital") });
}

void SLPersonSC::setSelectCityOrPersonForSkillState(
    LuaPlus::LuaObject self, std::string skill, std::string nations, bool inRadius, bool onlyCapital)
{
    if (SLPerson* person = getObject(self)) {
        selectSkillTarget(
            { SLSkillTargetRequest::CityOrPerson, person, std::move(skill), nations, inRadius, onlyCapital });
    }
}

bool SLPersonSC::tryAssassinatePerson(LuaPlus::LuaObject self, LuaPlus::LuaObject target, double bonus)
{
    SLSpyAbility* spy = spyAbilityOf(getObject(self));
    return spy != nullptr && spy->tryAssassinate(getObject(target), static_cast<float>(bonus));
}

// Shared by the seven flag setters below, each passing its own SLPERSON_ bit. A dead table changes
// nothing.
void SLPersonSC::setFlagBit(LuaPlus::LuaObject self, bool on, uint32_t bit)
{
    if (SLPerson* person = getObject(self)) {
        person->setFlag(bit, on);
    }
}

void SLPersonSC::setQuestLock(LuaPlus::LuaObject self, bool on)
{
    setFlagBit(self, on, SLPERSON_QUEST_LOCK);
}

void SLPersonSC::setDiplomaticImmunity(LuaPlus::LuaObject self, bool on)
{
    setFlagBit(self, on, SLPERSON_DIPLOMATIC_IMMUNITY);
}

void SLPersonSC::setScienceFactorEnable(LuaPlus::LuaObject self, bool on)
{
    setFlagBit(self, on, SLPERSON_SCIENCE_FACTOR);
}

void SLPersonSC::setQuestFlag(LuaPlus::LuaObject self, bool on)
{
    setFlagBit(self, on, SLPERSON_QUEST_PERSON);
}

void SLPersonSC::setMoveDisabledFlag(LuaPlus::LuaObject self, bool on)
{
    setFlagBit(self, on, SLPERSON_NOT_MOVABLE);
}

void SLPersonSC::setWatchModeFlag(LuaPlus::LuaObject self, bool on)
{
    setFlagBit(self, on, SLPERSON_WATCH_MODE);
}

void SLPersonSC::setCanUpgradeAbilities(LuaPlus::LuaObject self, bool on)
{
    setFlagBit(self, on, SLPERSON_CAN_UPGRADE);
}

void SLPersonSC::killSelf(LuaPlus::LuaObject self)
{
    if (SLPerson* person = getObject(self)) {
        person->removeFromGame();
    }
}

void SLPersonSC::teleportToHome(LuaPlus::LuaObject self)
{
    if (SLPerson* person = getObject(self)) {
        // Passes no city to teleportToCity, the call "teleport_to_home" relies on.
        person->teleportToCity(nullptr);
    }
}

void SLPersonSC::stop(LuaPlus::LuaObject self)
{
    if (SLPerson* person = getObject(self)) {
        person->stop();
    }
}

void SLPersonSC::declareWar(LuaPlus::LuaObject self, std::string nation)
{
    // The same way to war as the person's attacks: allies, news and the
    // human's war video come with it.
    SLPerson* person = getObject(self);
    // The nation text is mapped to a player id and then to the player. Nothing happens without a
    // person or a players manager.
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (person == nullptr || players == nullptr) {
        return;
    }
    person->prepareWarAgainst(players->getPlayer(players->getPlayerIdByNation(nation)));
}

namespace {

SLCity* scriptCity(const std::string& id)
{
    // Looks the city up by the script's string id. Without a city manager the answer is null, so
    // both attack methods return false.
    const SLCityManager* cities = SLCityManager::getInstance();
    return cities != nullptr ? cities->getCity(id) : nullptr;
}

} // namespace

bool SLPersonSC::attackCity(LuaPlus::LuaObject self, std::string city)
{
    SLPerson* person = getObject(self);
    SLCity* target = scriptCity(city);
    return person != nullptr && target != nullptr && person->addAttackCityAction(target);
}

bool SLPersonSC::attackFort(LuaPlus::LuaObject self, std::string city)
{
    SLPerson* person = getObject(self);
    const SLCity* target = scriptCity(city);
    // Requires a fortification on the city. The order is given to the fortification, not the city.
    return person != nullptr && target != nullptr && target->getFortification() != nullptr
        && person->addAttackFortAction(target->getFortification());
}

bool SLPersonSC::attackPerson(LuaPlus::LuaObject self, int targetId)
{
    SLPerson* person = getObject(self);
    const SLPersonManager* persons = SLPersonManager::getInstance();
    SLPerson* target = persons != nullptr ? persons->getPerson(targetId) : nullptr;
    // addAttackPersonAction returns a pointer, and any non-null one counts as success.
    return person != nullptr && target != nullptr && person->addAttackPersonAction(target) != nullptr;
}

int SLPersonSC::getId(LuaPlus::LuaObject self)
{
    const SLPerson* person = getObject(self);
    // -1 marks a table that is no live person.
    return person != nullptr ? person->getId() : -1;
}

bool SLPersonSC::hasProfession(LuaPlus::LuaObject self, std::string profession)
{
    const SLPerson* person = getObject(self);
    return person != nullptr && person->getAbilities()->hasProfession(profession);
}

double SLPersonSC::getRadius(LuaPlus::LuaObject self, std::string profession)
{
    const SLPerson* person = getObject(self);
    // -1.0 when there is no person. The profession's radius comes from the abilities otherwise.
    return person != nullptr ? person->getAbilities()->getProfessionRadius(profession) : -1.0;
}

void SLPersonSC::updateRadius(LuaPlus::LuaObject self, std::string profession)
{
    if (SLPerson* person = getObject(self)) {
        // The profession radius is recomputed first, because updateCitiesInRadiuses then works
        // from the new radii. Reversing the two calls would use the old radius.
        person->getAbilities()->updateProfessionRadius(profession);
        person->updateCitiesInRadiuses();
    }
}

int SLPersonSC::getProfessionLevel(LuaPlus::LuaObject self, std::string profession)
{
    const SLPerson* person = getObject(self);
    const SLProfession* record
        = person != nullptr ? person->getAbilities()->getProfession(profession) : nullptr;
    // -1 both for a missing person and for a profession the person lacks.
    return record != nullptr ? record->Level : -1;
}

void SLPersonSC::setAntikillerFactor(LuaPlus::LuaObject self, double factor)
{
    if (SLPerson* person = getObject(self)) {
        // The script's double is narrowed to float for storage, so the getter may return a
        // slightly different value.
        person->antiKillerFactor = static_cast<float>(factor);
    }
}

double SLPersonSC::getAntikillerFactor(LuaPlus::LuaObject self)
{
    const SLPerson* person = getObject(self);
    return person != nullptr ? person->antiKillerFactor : 0.0;
}

LuaPlus::LuaObject SLPersonSC::getArmy(LuaPlus::LuaObject self)
{
    const SLPerson* person = getObject(self);
    SLSquadManager* squads = SLSquadManager::getInstance();
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (person == nullptr || person->getArmy() == nullptr || squads == nullptr) {
        // Nil comes from the script manager when one exists, else a default LuaObject. This covers
        // no person, no army or no squad manager.
        return scripts != nullptr ? scripts->newNil() : LuaPlus::LuaObject();
    }
    // The squad manager builds the army's script table, which is fresh on each call.
    return squads->createArmyScriptObject(person->getArmy());
}

void SLPersonSC::setPos(LuaPlus::LuaObject self, LuaPlus::LuaObject position)
{
    if (SLPerson* person = getObject(self)) {
        // Missing coordinates fall back to the default Vector3 passed as the second argument.
        person->setPos(luaTableToVector3(position, Vector3()));
    }
}

SLPersonManagerSC::SLPersonManagerSC()
{
    // Methods of the person manager's script object.
    registerMethod("get_person", this, &SLPersonManagerSC::getPerson);
    registerMethod("get_person_by_name", this, &SLPersonManagerSC::getPersonByName);
    registerMethod("delete_person", this, &SLPersonManagerSC::deletePerson);
    registerMethod("delete_all_persons", this, &SLPersonManagerSC::deleteAllPersons);
}

LuaPlus::LuaObject SLPersonManagerSC::getPerson(LuaPlus::LuaObject self, int id)
{
    const SLPersonManager* persons = getObject(self);
    // The found person, or the lookup's result for an unknown id, goes straight to
    // createScriptObject. Nil is returned only when the table is no live manager.
    return persons != nullptr ? persons->createScriptObject(persons->getPerson(id))
                              : ScriptMgr::ScriptManager::getInstance()->newNil();
}

LuaPlus::LuaObject SLPersonManagerSC::getPersonByName(LuaPlus::LuaObject self, std::string name)
{
    const SLPersonManager* persons = getObject(self);
    // The same as getPerson, but the search is by name.
    return persons != nullptr ? persons->createScriptObject(persons->getPersonByName(name))
                              : ScriptMgr::ScriptManager::getInstance()->newNil();
}

void SLPersonManagerSC::deletePerson(LuaPlus::LuaObject self, int id)
{
    if (SLPersonManager* persons = getObject(self)) {
        // Deletion is by id through the manager. A dead manager table does nothing.
        persons->deletePersonById(id);
    }
}

void SLPersonManagerSC::deleteAllPersons(LuaPlus::LuaObject self)
{
    if (SLPersonManager* persons = getObject(self)) {
        // Deletes all persons through the manager, again only for a live manager table.
        persons->deleteAllPersons();
    }
}
