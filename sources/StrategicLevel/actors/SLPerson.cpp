/*
 * A strategic-map person: its data row, nation, dates and figure, and its action, daily and
 * sea-route queues. update runs the movement every step, the action queue every third step and a
 * foreign-zone check every 40th. dailyUpdate grants weekly experience, advances abilities, spy
 * search and daily processes. removeFromGame tears the person down in an order that still lets
 * hooks and refunds see its nation. Army checks prefer the presence summary set by setArmyPresence
 * over the real army.
 */
#include "StrategicLevel/actors/SLPerson.h"

#include "StrategicLevel/actors/SLEspionage.h"
#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/actors/SLTimerCmds.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/dialogs/SLPersonGUI.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/visuals/SLFishInfoPanel.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "StrategicLevel/visuals/SLPersonFish.h"
#include "StrategicLevel/visuals/SLUnitRadius.h"
#include "app/CTorvane.h"
#include "app/GameTimerManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/cvars/StaticTexts.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptManager.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"

#include <charconv>
#include <cmath>

namespace {

// The game-parameter value "DifficultyCoef.<table>.<difficulty>"; 1 when absent.
float personDifficultyCoef(const char* table)
{
    // Without the application every coefficient is 1. A difficulty key missing from the table also
    // gives 1.
    const CTorvane* app = CTorvane::getInstance();
    if (app == nullptr) {
        return 1.0f;
    }
    const Attr::AttributeHandle& coefficients
        = Attr::findPath(app->gameParams, std::string("DifficultyCoef.") + table);
    const Attr::AttributeHandle& value = Attr::findChild(coefficients, app->difficultyKey);
    return value ? static_cast<float>(Attr::getFloatValue(value, 1.0)) : 1.0f;
}

bool tutorialRuns()
{
    const SLGame* level = SLGame::get();
    const SLQuestManager* quests = level != nullptr ? level->getQuestManager() : nullptr;
    return quests != nullptr && quests->isTutorial();
}

// Reads one number up to the next '.' or the end. A part that is empty or holds anything but
// digits fails. After the last part, at moves one past the end, which is how the caller sees that
// nothing follows.
bool readDatePart(const std::string& text, size_t& at, int& value)
{
    const size_t end = text.find('.', at);
    const size_t stop = end == std::string::npos ? text.size() : end;
    const auto [last, error] = std::from_chars(text.data() + at, text.data() + stop, value);
    if (error != std::errc() || last != text.data() + stop || stop == at) {
        return false;
    }
    at = end == std::string::npos ? text.size() + 1 : end + 1;
    return true;
}

const WString& faithfulForces()
{
    static const WString key = u"IDS_FaithfulForces";
    return key;
}

} // namespace

bool readPersonDate(const std::string& text, SYSTEMTIME& date)
{
    date = SYSTEMTIME {};
    date.wMonth = 1;
    date.wDay = 1;
    int day = 0;
    int month = 0;
    int year = 0;
    size_t at = 0;
    if (!readDatePart(text, at, day) || !readDatePart(text, at, month) || !readDatePart(text, at, year)
        || at <= text.size()) {
        return false;
    }
    // Years from 1601 to 30827 only. The day is checked against the month's length, which depends
    // on leap years.
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1
        || day > platform::daysInMonth(year, month)) {
        return false;
    }
    date = stringToDate("%d.%d.%d", text);
    return true;
}

// Dates start as 1 January, so a missing date is still well formed. A person without a row gets
// only its queues, its abilities and the science flag.
SLPerson::SLPerson(int32_t id, const Attr::AttributeHandle& row)
    : m_id(id)
    , m_row(row)
{
    m_birth.wMonth = 1;
    m_birth.wDay = 1;
    m_death = m_birth;
    m_factors = std::make_unique<SLPersonFactors>();
    m_actionQueue = std::make_unique<ObjectCmdQueue<SLPerson>>(this);
    if (row) {
        m_name = row->name;
    }
    m_abilities = std::make_unique<SLPersonAbilities>(this);
    m_dailyQueue = std::make_unique<SLDailyProcessesQueue<SLPerson, AbstractCommand>>(this);
    m_seaRoute = std::make_unique<SLPersonSeaRoute>(this);
    if (!row) {
        setFlag(SLPERSON_SCIENCE_FACTOR, true);
        return;
    }
    // Each date also records whether it was read. Only a text that is neither empty nor "0.0.0"
    // and still fails is worth a warning.
    for (auto [key, date, known] :
        { std::tuple { "tmBirth", &m_birth, &m_hasBirth }, std::tuple { "tmDead", &m_death, &m_hasDeath } }) {
        const std::string text = SLSaveNodes::getString(row, key);
        *known = readPersonDate(text, *date);
        if (!*known && !text.empty() && text != "0.0.0") {
            logWarning("Persons: %s \"%s\" of \"%s\" is no date; taken as absent", key, text.c_str(),
                m_name.c_str());
        }
    }
    m_politicType = SLSaveNodes::getInteger(row, "dwPoliticType", 0);
    const Attr::AttributeHandle& portrait = Attr::findChild(row, "strFilePhoto");
    // A photo node whose value is missing also falls back to "portrait".
    m_portrait = portrait ? Attr::getStringValue(portrait, "portrait") : std::string("portrait");
    m_nation = SLSaveNodes::getString(row, "Nation");
    setFlag(SLPERSON_QUEST_PERSON, SLSaveNodes::getBoolean(row, "ForQuest"));
    setFlag(SLPERSON_SCIENCE_FACTOR, true);
    setFlag(SLPERSON_CAN_UPGRADE, false);
    // The experience coefficient is used only by dailyUpdate, and only for persons of the human's
    // nation.
    m_expCoefficient = personDifficultyCoef("PersonExpGrowing");
}

// The orders go first: they may still ask the person about itself.
SLPerson::~SLPerson()
{
    m_actionQueue.reset();
    m_dailyQueue.reset();
    m_seaRoute.reset();
    m_factors.reset();
    m_abilities.reset();
    // The queues and abilities are released before the cities list is emptied.
    m_citiesInRadius.clear();
}

void SLPerson::setPlayer(SLPlayer* player)
{
    // The task was the old nation's war AI's: it goes back there.
    setTaskAI(nullptr);
    // Hired afresh: no skill of an earlier service is still under way.
    if (m_player == nullptr) {
        // m_player is still the old nation here. Skill states are reset only when the person had
        // no nation before.
        m_abilities->resetSkillStates();
    }
    // Any non-null nation puts the person in the game. Null takes it out and sets the id to −1.
    m_inGame = player != nullptr;
    m_player = player;
    m_playerId = player != nullptr ? player->getId() : -1;
    // A captured person carries its new nation's flag.
    auto* figure = dynamic_cast<SLPersonFish*>(SLMovableGameObject::getFish());
    if (player != nullptr && figure != nullptr && figure->getPerson() == this) {
        const CTorvane* application = CTorvane::getInstance();
        figure->setFlagModel(SLPersonFish::flagModelOf(
            application != nullptr ? application->gameParams : Attr::nullAttribute(), player->getNation()));
    }
    if (army) {
        army->setPlayer(m_playerId);
    }
}

void SLPerson::setPlayerId(int32_t playerId)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    SLPlayer* player = players != nullptr ? players->getPlayer(playerId) : nullptr;
    // A negative id or a known nation goes through setPlayer. An id with no nation behind it is
    // kept as it is and the person stays in the game without a nation pointer.
    if (player != nullptr || playerId < 0) {
        setPlayer(player);
        return;
    }
    m_player = nullptr;
    m_playerId = playerId;
    m_inGame = true;
    if (army) {
        army->setPlayer(playerId);
    }
}

bool SLPerson::isHumanControlled() const
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // Human-controlled only when the person belongs to the human's nation and that nation's AI is
    // off.
    return players != nullptr && m_playerId >= 0 && m_playerId == players->getMyPlayerId()
        && !players->isMyPlayerAIEnabled();
}

WString SLPerson::getNameText(bool biography) const
{
    // The id −1 stands for the faithful forces. Every name getter gives their text instead of
    // reading the row.
    if (m_id == -1) {
        return CStringTable::instance().getTextW(faithfulForces());
    }
    if (biography) {
        return g_longTextTable.getTitle("IDS_ShortBio_" + m_name);
    }
    return CStringTable::instance().getText("IDS_Fullname_" + m_name);
}

WString SLPerson::getFullName() const
{
    if (m_id == -1) {
        return CStringTable::instance().getTextW(faithfulForces());
    }
    const std::string first = SLSaveNodes::getString(m_row, "strFirstName");
    const std::string last = SLSaveNodes::getString(m_row, "strLastName");
    return CStringTable::instance().getText(first) + u" " + CStringTable::instance().getText(last);
}

WString SLPerson::getNameW() const
{
    if (m_id == -1) {
        return CStringTable::instance().getTextW(faithfulForces());
    }
    const WString first = CStringTable::instance().getText(SLSaveNodes::getString(m_row, "strFirstName"));
    const WString last = CStringTable::instance().getText(SLSaveNodes::getString(m_row, "strLastName"));
    // The first letter of the translated first name, then ". ", then the last name. An empty first
    // name leaves only the last name.
    WString name;
    if (!first.empty()) {
        name += first.substr(0, 1);
        name += u". ";
    }
    return name + last;
}

float SLPerson::getHireCost(const SLPlayer* player) const
{
    if (player == nullptr) {
        return 0.0f;
    }
    // Cost = base, plus a profession bonus when the person has an army or a spy ability, plus an
    // amount per profession beyond the first, plus an amount per level in the levels sum. Example:
    // base 100, bonus 50, per profession 20, per level 5, two professions, levels sum 4 gives 190.
    // Hiring from another nation doubles it to 380. With no profession at all, the middle term
    // takes one step off.
    float cost = cv_ai_slPersonCostBase->floatValue();
    if (army || m_abilities->hasSpyAbility()) {
        cost += cv_ai_slPersonCostProfession->floatValue();
    }
    const auto professions = static_cast<float>(m_abilities->getProfessions().size());
    cost += cv_ai_slPersonCostExProfession->floatValue() * (professions - 1.0f)
        + cv_ai_slPersonCostLevel->floatValue() * static_cast<float>(m_abilities->getLevelsSum());
    if (m_nation != player->getNation()) {
        cost *= 2.0f;
    }
    // The political systems' person cost factors come with the politics: 1 until then.
    cost *= 1.0f + player->getFactors()->getValue(ftSpyHiringCost);
    // The difficulty coefficient applies only to the human player's nation.
    if (player->isMyPlayer()) {
        cost *= personDifficultyCoef("PersonCost");
    }
    return cost;
}

void SLPerson::update()
{
    PROFILE_SCOPE("SLPerson::update");
    if (!m_inGame || m_dead) {
        return;
    }
    // Movement runs every step. The orders, the watcher check and the zone check run only on some
    // steps.
    SLMovableGameObject::update();
    const int32_t step = SLPersonManager::getStepCounter();
    if (step % 3 == 0) {
        m_actionQueue->update();
        // A clear that stop() asked for while the queue was updating is done here, once update()
        // has returned.
        if (m_clearRequest) {
            m_actionQueue->clear(false, false);
            m_clearRequest = false;
        }
        // An order may have removed or killed the person, so it is checked again before the
        // watchers are touched.
        if (!m_inGame || m_dead) {
            stop();
            return;
        }
        if (SLSpyAbility* spy = m_abilities->getSpyAbility()) {
            spy->updateAntiSpyWatchers();
        }
    }
    if (!m_inGame || m_dead) {
        stop();
        return;
    }
    // Every 40th step the AI owner of the zone city learns that a person of another nation is
    // inside the zone.
    if (step % 40 == 0) {
        const SLCity* city = getZoneCity();
        const SLPlayersManager* players = SLPlayersManager::getInstance();
        SLPlayer* owner
            = city != nullptr && players != nullptr ? players->getPlayer(city->getPlayerId()) : nullptr;
        if (owner != nullptr && city->getPlayerId() != m_playerId && owner->getAI() != nullptr) {
            owner->getAI()->getWarAI()->onForeignPersonInZone(this);
        }
    }
    m_seaRoute->update();
}

void SLPerson::dailyUpdate(int32_t day)
{
    SLStandInCalls::record("SLPerson::dailyUpdate");
    if (!m_inGame || m_dead) {
        return;
    }
    const bool tutorial = tutorialRuns();
    // During the tutorial only the human nation's persons live through the day.
    if (tutorial && (m_player == nullptr || !m_player->isMyPlayer())) {
        return;
    }
    // Each seventh day adds the manager's weekly experience. Example: 100 experience with
    // coefficient 1.5 gives 150 for a human nation's person; everyone else gets 100. The tutorial
    // gives none.
    if (day % 7 == 0 && !tutorial) {
        const SLPersonManager* persons = SLPersonManager::getInstance();
        const float coefficient = m_player != nullptr && m_player->isMyPlayer() ? m_expCoefficient : 1.0f;
        const auto amount = static_cast<int32_t>(
            coefficient * static_cast<float>(persons != nullptr ? persons->getWeeklyExperience() : 0));
        m_abilities->addExperience(amount, std::string());
    }
    m_abilities->dailyUpdate();
    if (SLSpyAbility* spy = m_abilities->getSpyAbility()) {
        spy->searchForSpies();
    }
    m_dailyQueue->update();
    if (SLPersonGUI* page = SLPersonGUI::getInstance()) {
        page->Update();
    }
    // Persons of other nations are sent home every day.
    if (m_player != nullptr && !m_player->isMyPlayer()) {
        goToHome();
    }
}

void SLPerson::stop()
{
    if (m_seaRoute) {
        m_seaRoute->endSeaMode();
    }
    // While the queue is updating, the clear is only requested; update() clears it once its update
    // returns. Otherwise it clears at once.
    if (m_actionQueue->getCurrentCommand() != nullptr && m_actionQueue->isUpdating()) {
        m_clearRequest = true;
    } else {
        m_actionQueue->clear(false, false);
    }
    SLMovableGameObject::stop();
    setFlag(SLPERSON_NEUTRAL_CROSSING, false);
}

void SLPerson::onStop()
{
    // The stop hook runs only for persons on land that are in the game and alive.
    if (isAtSea() || !m_inGame || m_dead) {
        return;
    }
    callHook("sl_skills_on_person_stop");
}

void SLPerson::callHook(const char* name)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    SLPersonManager* persons = SLPersonManager::getInstance();
    if (scripts == nullptr || persons == nullptr) {
        return;
    }
    const LuaPlus::LuaObject hook = scripts->getGlobalFunction(name);
    if (!hook.isFunction()) {
        return;
    }
    // The global Lua function gets the person's script object. A missing function is skipped
    // silently; a failed call is only logged.
    const LuaPlus::LuaCallResult result = hook.call(1, persons->createScriptObject(this));
    if (!result.ok()) {
        logWarning("Persons: the hook %s of \"%s\" failed: %s", name, m_name.c_str(), result.error.c_str());
    }
}

float SLPerson::getSpeed()
{
    float s = 1.0f;
    // A General takes its nation's general speed and a Leader the leader speed; a person with both
    // counts as a General. Speed = (s + 1) · speedFactor. Example: s = 0.2 and speedFactor 1.5
    // give 1.8.
    if (m_player != nullptr && m_abilities->hasProfession("General")) {
        s = m_player->getFactors()->getValue(ftGeneralSpeed);
    } else if (m_player != nullptr && m_abilities->hasProfession("Leader")) {
        s = m_player->getFactors()->getValue(ftLeaderSpeed);
    }
    float speed = (s + 1.0f) * speedFactor;
    CStrategicMap* map = CStrategicMap::getInstance();
    // On its own nation's territory the speed is multiplied by ftPersonCountrySpeed, which is 1 by
    // default.
    if (m_player != nullptr && map != nullptr && map->getPlayerOfTerritory(pos) == m_player) {
        speed *= m_player->getFactors()->getValue(ftPersonCountrySpeed);
    }
    return speed;
}

SLMovableFish* SLPerson::getFish()
{
    // The figure is made on first request and then reused.
    if (SLMovableGameObject::getFish() == nullptr) {
        auto fish = std::make_unique<SLPersonFish>();
        fish->attach(this, SLSaveNodes::getString(m_row, "FishType"));
        setFish(std::move(fish));
        // Whoever takes a figure registers the route display with it: without
        // it in its layer the route's dots are never drawn.
        initRender();
        SLFishInfoPanelManager* panels = SLFishInfoPanelManager::getInstance();
        // At most one info panel per person id.
        if (panels != nullptr && panels->findPersonPanel(m_id) == nullptr) {
            panels->createPersonPanel(this);
        }
        // A figure with its own render group replaces the normal group. An empty one keeps the old
        // group.
        normalRenderGroup = SLMovableGameObject::getFish()->getRenderGroup().empty()
            ? normalRenderGroup
            : SLMovableGameObject::getFish()->getRenderGroup();
    }
    return SLMovableGameObject::getFish();
}

void SLPerson::select()
{
    if (isSelected()) {
        return;
    }
    // The sea route is visible only while the person is selected.
    m_seaRoute->setVisible(true);
    SLMovableGameObject::select();
    getFish()->setRenderGroup(hiliteRenderGroup);
}

void SLPerson::unselect()
{
    if (!isSelected()) {
        return;
    }
    m_seaRoute->setVisible(false);
    SLMovableGameObject::unselect();
    // A person taken out of the game has given his figure back: none is made for this.
    if (SLMovableFish* figure = SLMovableGameObject::getFish()) {
        figure->setRenderGroup(normalRenderGroup);
    }
    if (SLGame* level = SLGame::get()) {
        level->screens().resetObjectPanels();
    }
}

SLTimerCmd* SLPerson::findTimer(const std::string& name, int32_t authorId)
{
    std::vector<AbstractCommand*> timers;
    // Only the daily queue's children of the exact type "SLPersonTimerCmd" are searched. The first
    // match in block order wins.
    m_dailyQueue->findCommands("SLPersonTimerCmd", timers);
    for (AbstractCommand* command : timers) {
        auto* timer = dynamic_cast<SLPersonTimerCmd*>(command);
        // The author is the nation the timer was set for; -1 asks for any.
        if (timer != nullptr && timer->getTimerName() == name
            && (authorId == -1 || timer->getPlayerId() == authorId)) {
            return timer;
        }
    }
    return nullptr;
}

void SLPerson::startCastEffect()
{
    startFigureEffect(kPersonCastName, SLPERSON_NO_HILITE_2, &SLPerson::onCastEffectEnd);
}

void SLPerson::startLevelUpEffect()
{
    startFigureEffect(kPersonLevelUpName, SLPERSON_NO_HILITE, &SLPerson::onLevelUpEffectEnd);
}

void SLPerson::onCastEffectEnd()
{
    endFigureEffect(SLPERSON_NO_HILITE_2);
}

void SLPerson::onLevelUpEffectEnd()
{
    endFigureEffect(SLPERSON_NO_HILITE);
}

void SLPerson::startFigureEffect(const char* effect, uint32_t flag, void (SLPerson::*onEnd)())
{
    SLMovableFish* figure = SLMovableGameObject::getFish();
    // The flag keeps one effect of each kind at a time. Without a shown figure nothing starts.
    if (hasFlag(flag) || figure == nullptr || figure->getFigure() == nullptr) {
        return;
    }
    figure->setRenderGroup(effect);
    setFlag(flag, true);
    if (GameTimerManager* timers = GameTimerManager::getInstance()) {
        // The timer calls onEnd after kFigureEffectSeconds and then deletes itself.
        timers->addTimer(new OwnedGameTimer<SLPerson>(this, onEnd, kFigureEffectSeconds,
            OwnedGameTimer<SLPerson>::kRunning | OwnedGameTimer<SLPerson>::kDeleteWhenDone, m_alive));
    }
}

void SLPerson::endFigureEffect(uint32_t flag)
{
    SLMovableFish* figure = SLMovableGameObject::getFish();
    if (!hasFlag(flag) || figure == nullptr || figure->getFigure() == nullptr) {
        return;
    }
    // The figure returns to the highlight group when selected and to the normal group otherwise.
    figure->setRenderGroup(isSelected() ? hiliteRenderGroup : normalRenderGroup);
    setFlag(flag, false);
}

void SLPerson::removeFromGame()
{
    if (!m_inGame) {
        return;
    }
    // The hook runs while the person still has its nation and is in the game. stopFortification
    // comes before setPlayer(nullptr) because its refund needs m_player.
    callHook("sl_skills_on_person_remove_from_game");
    m_abilities->resetSkillStates();
    stopFortification();
    m_factors->reset();
    m_inGame = false;
    setPlayer(nullptr);
    releasePathRender();
    m_seaRoute->endSeaMode();
    // The figure is given back here. Later unselect calls therefore find none.
    setFish(nullptr);
    if (army) {
        army->removeAllSquads();
    }
    if (SLGame* level = SLGame::get()) {
        level->screens().dropPersonSelection(this);
    }
    clearCitiesInRadiuses();
}

SLArmy* SLPerson::createArmy()
{
    return army.create(this, m_playerId);
}

bool SLPerson::armyHasSquads() const
{
    return army && army->getCount() > 0;
}

bool SLPerson::hasArmy() const
{
    // When a presence summary has been set, it decides these checks instead of the real army.
    return m_armyPresence ? m_armyPresence->hasArmy : static_cast<bool>(army);
}

bool SLPerson::hasSquads() const
{
    return m_armyPresence ? m_armyPresence->hasArmy && m_armyPresence->squads > 0 : armyHasSquads();
}

bool SLPerson::hasLandSquads() const
{
    if (m_armyPresence) {
        return m_armyPresence->hasArmy && m_armyPresence->landSquads;
    }
    return army && army->hasGroundSquads();
}

void SLPerson::setArmyPresence(bool hasArmy, int32_t squadCount, bool hasLandSquads, float radius)
{
    m_armyPresence = ArmyPresence { hasArmy, squadCount, hasLandSquads, radius };
}

bool SLPerson::canEnterForeignTerritory() const
{
    // Diplomatic immunity opens foreign land but not enemy land.
    return hasSquads() || m_abilities->hasSpyAbility() || hasFlag(SLPERSON_DIPLOMATIC_IMMUNITY);
}

bool SLPerson::canEnterEnemyTerritory() const
{
    return hasSquads() || m_abilities->hasSpyAbility();
}

namespace {

SLFortification* fortificationOf(const SLCity* city)
{
    if (city == nullptr) {
        return nullptr;
    }
    // Linear search over every fortification. The first one belonging to the city wins.
    for (SLFortification* fortification : SLFortification::getAll()) {
        if (fortification->getCity() == city) {
            return fortification;
        }
    }
    return nullptr;
}

} // namespace

bool SLPerson::startFortification()
{
    SLCity* city = getZoneCity();
    // Only one fortification at a time, and only in a zone city of the person's own nation.
    if (hasFlag(SLPERSON_FORT_MODE) || city == nullptr || city->getPlayerId() != m_playerId) {
        return false;
    }
    SLFortification* fortification = fortificationOf(city);
    // A BuildingTimer of 0 or more means a fortification is already being built.
    if (fortification == nullptr || fortification->BuildingTimer >= 0) {
        return false;
    }
    setFlag(SLPERSON_FORT_MODE, true);
    // The fortification's own start comes with the forts: the builder's
    // days, 35 less two per level of "General".
    const SLProfession* general = m_abilities->getProfession("General");
    // Example: General level 5 gives 35 − 10 = 25 days. Without the profession it takes 35 days.
    m_fortBuildDays = 35 - 2 * (general != nullptr ? general->Level : 0);
    fortification->BuildingTimer = m_fortBuildDays;
    if (m_player != nullptr) {
        // The fort cost is charged to the nation at the start. A person without a nation builds
        // for free.
        m_player->addResource(6, 0, -cv_ai_slFortIndustryCost->floatValue());
    }
    return true;
}

void SLPerson::stopFortification()
{
    if (!hasFlag(SLPERSON_FORT_MODE)) {
        return;
    }
    setFlag(SLPERSON_FORT_MODE, false);
    SLCity* city = getZoneCity();
    SLFortification* fortification = fortificationOf(city);
    if (fortification == nullptr) {
        return;
    }
    if (m_player != nullptr && m_fortBuildDays > 0) {
        // The refund is the share of days still left. Example: 10 of 25 days left returns 40 % of
        // the cost.
        const double share
            = static_cast<double>(fortification->BuildingTimer) / static_cast<double>(m_fortBuildDays);
        m_player->addResource(6, 0, static_cast<float>(share * cv_ai_slFortIndustryCost->floatValue()));
    }
    // −1 marks both the fortification and the person as idle again.
    fortification->BuildingTimer = -1;
    m_fortBuildDays = -1;
}

bool SLPerson::isLeader() const
{
    return m_abilities->hasProfession("Leader");
}

bool SLPerson::isMainPerson() const
{
    // The main person is the one whose id the nation keeps in MainPersonId. A negative id means
    // the nation has none.
    if (m_player == nullptr || m_player->MainPersonId < 0) {
        return false;
    }
    const SLPersonManager* persons = SLPersonManager::getInstance();
    return persons != nullptr && persons->getPerson(m_player->MainPersonId) == this;
}

float SLPerson::getCaptureChance() const
{
    const int32_t most = cv_ai_slPersonMaxLevel->intValue();
    if (most == 0) {
        return 0.5f;
    }
    // Example: maximum level 20 and levels sum 5 give 5 / 20 · 2 + 0.5 = 1.0. A maximum of 0 gives
    // 0.5.
    return static_cast<float>(m_abilities->getLevelsSum()) / static_cast<float>(most) * 2.0f + 0.5f;
}

bool SLPerson::isAtSea() const
{
    return m_seaRoute && m_seaRoute->isActive();
}

void SLPerson::resetSeaTransfer()
{
    m_seaRoute->endSeaMode();
}
