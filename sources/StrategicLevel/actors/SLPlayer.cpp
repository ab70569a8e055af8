/*
 * Represents one nation on the strategic map. build creates its budget, science, politics, AI and
 * diplomacy, seeded from a campaign node. dailyUpdate then drives them in a fixed order together
 * with the nation's persons, timers and armies, and recomputes the power rating. Cities and
 * persons are held only as ids and resolved through their managers on each call. Budget reads and
 * writes for a human player without AI and without a manual budget are redirected to item 0. store
 * and restore write and read everything under "Player_<id>", each part in the same order.
 */
#include "StrategicLevel/actors/SLPlayer.h"

#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "StrategicLevel/construction/SLScience.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLDiplomacy.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/diplomacy/SLWorldPolicy.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/game/SLSelection.h"
#include "StrategicLevel/map/ScriptValues.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/CRandom.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "gamegui/texts/CStringTable.h"
#include "world/CNationsManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Shared by all players and set through setPathLengthFunction. While it is null, getNearestCity
// finds nothing in path mode.
SLPlayer::PathLengthFunction g_pathLength = nullptr;

const SLPlayersManager* playersManager()
{
    return SLPlayersManager::getInstance();
}

const SLPlayer* myPlayer()
{
    const SLPlayersManager* players = playersManager();
    return players != nullptr ? players->getMyPlayer() : nullptr;
}

int32_t levelDayCounter()
{
    const SLGame* level = SLGame::get();
    return level != nullptr ? level->getDayCounter() : 0;
}

bool relationIs(int32_t from, int32_t to, int32_t type)
{
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const SLRelation* relation = relations != nullptr ? relations->getRelation(from, to) : nullptr;
    // Without a relations manager or a stored relation, every relation test is false.
    return relation != nullptr && relation->type == type;
}

// Person lists as saves keep them: ids joined by "_". Pieces that are no
// number read as 0 (the decimal conversion's rule), with one log line.
std::vector<int32_t> readIdList(
    const Attr::AttributeHandle& node, const std::string& key, const std::string& nation)
{
    // An absent key reads as an empty text and gives an empty list.
    const std::string text = Attr::getStringValue(Attr::findChild(node, key), std::string());
    std::vector<int32_t> ids;
    bool junk = false;
    for (const std::string& piece : split(text, "_")) {
        // Empty pieces from doubled or trailing separators are skipped, so "3__12_" gives [3, 12].
        if (piece.empty()) {
            continue;
        }
        size_t used = 0;
        parseDouble(piece.c_str(), &used);
        // parseDouble only measures how much of the piece is a number. For example, "12a" uses 2
        // of its 3 characters and triggers the warning.
        junk = junk || used != piece.size();
        ids.push_back(stringToInt(piece));
    }
    if (junk) {
        logWarning(
            "SLPlayer: \"%s\" of \"%s\" (\"%s\") holds pieces that are no ids; they read as their leading "
            "digits or 0",
            key.c_str(), nation.c_str(), text.c_str());
    }
    return ids;
}

void bindDetached(const Attr::AttributeHandle& node, const char* name, int32_t& member, bool loading)
{
    Attr::bindMember(node, name, member, loading);
    // The tree may outlive the nation: it keeps the value, not the member.
    Attr::findChild(node, name)->detach();
}

void bindDetached(const Attr::AttributeHandle& node, const char* name, bool& member, bool loading)
{
    Attr::bindMember(node, name, member, loading);
    Attr::findChild(node, name)->detach();
}

// Element i of a vector variable's default text.
float builtInVectorElement(const CVar* variable, int i)
{
    // The catalogue row whose record points at this variable gives the default text, split on
    // spaces. For example, a default of "2 3" gives 3 for i=1 and 0 for i=2, and an unknown
    // variable gives 0.
    for (const CVarDefinition& row : cvarCatalogue()) {
        if (*row.record == variable) {
            const std::vector<std::string> parts = split(row.defaultText, " ");
            return i < static_cast<int>(parts.size()) ? stringToFloat(parts[static_cast<size_t>(i)]) : 0.0f;
        }
    }
    return 0.0f;
}

} // namespace

WString getNationNameW(const std::string& nation)
{
    // The display name comes from the string table under "IDS_NATION_" plus the nation key.
    return CStringTable::instance().getText("IDS_NATION_" + nation);
}

SLPlayer::SLPlayer(int32_t id, const Attr::AttributeHandle& campaignNode)
    : m_id(id)
    , m_campaignNode(campaignNode)
    , m_nation(campaignNode ? campaignNode->name : std::string())
{
    build();
}

SLPlayer::SLPlayer(int32_t id, std::string nation)
    : m_id(id)
    , m_campaignNode(Attr::createAttribute(nation, Attr::TYPE_OBJECT))
    , m_nation(std::move(nation))
{
    build();
}

void SLPlayer::build()
{
    // The colour and the "Player<id>" name are placeholders, both overwritten later in build.
    m_color = Color(-1.0f, -1.0f, -1.0f, -1.0f);
    WeekRndShift = m_id;
    // The week shift is the id itself; the month shift falls in 0..29 and the year shift in
    // 0..364.
    MonthRndShift = crtRand() % 30;
    YearRndShift = crtRand() % 365;
    m_nationW = u"Player" + intToWString(m_id);
    m_constructionTable = std::make_unique<GlobalConstructionStack>();
    m_constructionStack = std::make_unique<SLPlayerConstructionStack>(m_id);
    m_dailyQueue = std::make_unique<SLDailyProcessesQueue<SLPlayer, SLPlayerCommand>>(this);
    m_factors = std::make_unique<SLPlayerFactors>();
    m_budget = std::make_unique<SLBudget>();
    m_budget->setPercentages(0, cv_ai_slPeaceBudgetPercentageIndustry->text);
    m_budget->setPercentages(1, cv_ai_slPeaceBudgetPercentageEducation->text);
    // The warning is only logged; the percentages stay as given.
    if (!m_budget->isPercentageValid()) {
        // Income to the total then grows it by more (or less) than it is.
        logWarning(
            "SLPlayer: the budget percentages of \"%s\" do not sum to 100 (\"ai_slPeaceBudgetPercentage"
            "Industry\" \"%s\", \"ai_slPeaceBudgetPercentageEducation\" \"%s\")",
            m_nation.c_str(), cv_ai_slPeaceBudgetPercentageIndustry->text.c_str(),
            cv_ai_slPeaceBudgetPercentageEducation->text.c_str());
    }
    m_science = std::make_unique<SLScience>(this);
    m_politics = std::make_unique<CPoliticSystem>(this, ptAnarchism);
    // Starting industry and science come from the campaign node's "Industry" and "Science",
    // default 0, and are booked to item 0 as resources 0 and 1.
    m_budget->addResource(
        0, static_cast<float>(Attr::getIntegerValue(Attr::findChild(m_campaignNode, "Industry"), 0)), 0);
    m_budget->addResource(
        1, static_cast<float>(Attr::getIntegerValue(Attr::findChild(m_campaignNode, "Science"), 0)), 0);
    const std::string colour = Attr::getStringValue(Attr::findChild(m_campaignNode, "Color"), "1 1 1");
    // The count is only used for the warning. stringToColor still parses the text, and a missing
    // "Color" reads as "1 1 1".
    const size_t parts = split(colour, " \t\n").size();
    if (parts != 3 && parts != 4) {
        logWarning("SLPlayer: \"Color\" of \"%s\" (\"%s\") holds %zu numbers, not 3 or 4", m_nation.c_str(),
            colour.c_str(), parts);
    }
    m_color = stringToColor(colour);
    m_nationW = getNationNameW(m_nation);
    // The AI and diplomacy are created last, after the budget, science and politics exist.
    m_ai = std::make_unique<SLPlayerAI>(this);
    m_diplomacy = std::make_unique<SLDiplomacy>(this);
}

SLPlayer::~SLPlayer() = default;

void SLPlayer::setPathLengthFunction(PathLengthFunction function)
{
    g_pathLength = function;
}

// --- Work ------------------------------------------------------------------

void SLPlayer::update()
{
    PROFILE_SCOPE("SLPlayer update");
    if (!IsAlive) {
        return;
    }
    const int32_t day = levelDayCounter();
    // The waiting construction queue runs only when the level's day differs from the one last
    // seen. That makes it at most once per day, however often update is called; the day reads as 0
    // without a level.
    if (CurrentDay != day) {
        m_constructionTable->processWaitingQueue();
    }
    CurrentDay = day;
}

void SLPlayer::dailyUpdate(int32_t dayCount)
{
    PROFILE_SCOPE("SLPlayer::dailyUpdate");
    if (!IsAlive) {
        return;
    }
    // The rating is computed first, so the diplomacy and AI updates of the same day see it.
    updateRating();
    m_diplomacy->dailyUpdate();
    const bool aiDriven = isAIDriven();
    if (aiDriven) {
        m_ai->dailyUpdate(dayCount);
    }
    m_science->update(dayCount);
    // The loop runs over a copy because ids of persons the manager no longer knows are erased from
    // personIds inside it.
    const std::vector<int32_t> persons = personIds;
    const SLPersonManager* personManager = SLPersonManager::getInstance();
    for (int32_t id : persons) {
        SLPerson* person = personManager != nullptr ? personManager->getPerson(id) : nullptr;
        if (person == nullptr) {
            const auto known = std::find(personIds.begin(), personIds.end(), id);
            if (known != personIds.end()) {
                personIds.erase(known);
            }
            continue;
        }
        person->dailyUpdate(dayCount);
        if (aiDriven) {
            // Skill development follows each person's own daily update, and only for AI-driven
            // nations.
            m_ai->developPersonSkills(id);
        }
    }
    m_dailyQueue->update();
    updateArmies();
    const SLGame* level = SLGame::get();
    const SLQuestManager* quests = level != nullptr ? level->getQuestManager() : nullptr;
    // The balance alert is checked for the human nation, and for every nation in a tutorial.
    if (isMyPlayer() || (quests != nullptr && quests->isTutorial())) {
        checkResourcesDisbalance();
    }
}

int32_t SLPlayer::updateRating()
{
    std::vector<TechDesc*> done;
    m_science->getTechsInState(1, done);
    // This is the share, in percent, of techs reported in state 1 out of techCount, and 0 when
    // there are no techs.
    const double researched
        = m_science->techCount > 0 ? 100.0 * static_cast<double>(done.size()) / m_science->techCount : 0.0;
    const double weekly = m_budget->getIndustryWeeklyIncreaseSum();
    float squadCost = 0.0f;
    getSquadsCount(&squadCost);
    const double dissent = m_politics->getAverageDissent();
    const double population = sumCityValue();
    const SLWorldPolicy* policy = SLWorldPolicy::getInstance();
    const double f1
        = policy != nullptr ? policy->getPowerFactor1() : cv_ai_slDiplomacyPowerFactor1->floatValue();
    const double f2
        = policy != nullptr ? policy->getPowerFactor2() : cv_ai_slDiplomacyPowerFactor2->floatValue();
    // For example, 50% researched, f1 1, weekly 100, squad cost 20, dissent 10, f2 1 and
    // population 1000 give 1.5·100 + 20 + 1 + 0.9·1000 = 1071.
    const double rating = (1.0 + 0.01 * researched) * f1 * weekly + squadCost + 1.0
        + (1.0 - 0.01 * dissent) * f2 * population;
    // A non-finite result becomes 0, and anything else is clamped to the int32 range before
    // truncation.
    m_rating
        = std::isfinite(rating) ? static_cast<int32_t>(std::clamp(rating, -2147483648.0, 2147483647.0)) : 0;
    return m_rating;
}

int32_t SLPlayer::getRatingAgainstEnemies() const
{
    // The stored ratings from each player's last updateRating are used, not fresh ones. Each
    // player whose relation toward this one is opponents subtracts its rating.
    int32_t rating = m_rating;
    const SLPlayersManager* players = playersManager();
    for (int32_t other = 0; players != nullptr && other < players->getPlayersCount(); ++other) {
        if (other != m_id && relationIs(other, m_id, rtOpponents)) {
            rating -= players->getPlayer(other)->getRating();
        }
    }
    return rating;
}

// --- Identity and relations ------------------------------------------------

bool SLPlayer::isMyPlayer() const
{
    const SLPlayersManager* players = playersManager();
    return players != nullptr && players->getMyPlayerId() == m_id;
}

bool SLPlayer::isAIDriven() const
{
    const SLPlayersManager* players = playersManager();
    // A non-human nation is always AI-driven; the human nation only when its AI is enabled.
    return !isMyPlayer() || (players != nullptr && players->isMyPlayerAIEnabled());
}

bool SLPlayer::isAlly(int32_t other) const
{
    return relationIs(m_id, other, rtAllies);
}

bool SLPlayer::isEnemy(int32_t other) const
{
    return relationIs(m_id, other, rtOpponents);
}

bool SLPlayer::isNeutralTo(int32_t other) const
{
    return relationIs(m_id, other, rtNeutral);
}

bool SLPlayer::inWar() const
{
    const CRelationsManager* relations = CRelationsManager::getInstance();
    return relations != nullptr && !relations->getNationsByRelations(m_id, rtOpponents).empty();
}

void SLPlayer::getPersonChip(std::string& out) const
{
    const CNationsManager* nations = CNationsManager::getInstance();
    const Attr::AttributeHandle entry
        = nations != nullptr ? nations->getNation(m_nation) : Attr::nullAttribute();
    // A nation missing from the nations manager, or one without "PersonChip", gets "no_chip".
    out = Attr::getStringValue(Attr::findChild(entry, "PersonChip"), "no_chip");
}

SLSelection* SLPlayer::getSelection()
{
    // The selection is created on first request and kept for the nation's lifetime.
    if (!m_selection) {
        m_selection = SLSelection::make(this);
    }
    return m_selection.get();
}

// --- Cities ----------------------------------------------------------------

void SLPlayer::getCities(std::vector<SLCity*>& out) const
{
    const SLCityManager* cities = SLCityManager::getInstance();
    if (cities == nullptr) {
        return;
    }
    // Results are appended without clearing out, and ids the city manager does not know are
    // skipped.
    for (const std::string& id : cityIds) {
        if (SLCity* city = cities->getCity(id)) {
            out.push_back(city);
        }
    }
}

void SLPlayer::addCity(const std::string& cityId)
{
    // A city id already held is not added twice.
    if (std::find(cityIds.begin(), cityIds.end(), cityId) == cityIds.end()) {
        cityIds.push_back(cityId);
    }
}

void SLPlayer::removeCity(const std::string& cityId)
{
    const auto found = std::find(cityIds.begin(), cityIds.end(), cityId);
    if (found != cityIds.end()) {
        cityIds.erase(found);
    }
}

SLCity* SLPlayer::getCapital() const
{
    std::vector<SLCity*> cities;
    getCities(cities);
    // The capital is the first city with a residence, in cityIds order, or null if none has one.
    for (SLCity* city : cities) {
        if (city->hasResidence()) {
            return city;
        }
    }
    return nullptr;
}

void SLPlayer::getCapitalPos(Vector3& out) const
{
    const SLCity* capital = getCapital();
    out = capital != nullptr ? capital->getPos() : Vector3();
}

SLCity* SLPlayer::getNearestCity(const Vector3& point, bool byPath) const
{
    std::vector<SLCity*> cities;
    getCities(cities);
    SLCity* nearest = nullptr;
    float best = 0.0f;
    for (SLCity* city : cities) {
        float distance = 0.0f;
        if (byPath) {
            // A city the graph does not reach is no candidate: its length of 0
            // would otherwise make it the nearest.
            if (g_pathLength == nullptr || !g_pathLength(city->getPos(), point, distance)) {
                continue;
            }
        } else {
            const Vector3 d = city->getPos() - point;
            distance = d.x * d.x + d.y * d.y + d.z * d.z;
        }
        // On equal distance the earlier city stays. With no cities, or none reachable in path
        // mode, the result is null.
        if (nearest == nullptr || distance < best) {
            nearest = city;
            best = distance;
        }
    }
    return nearest;
}

int32_t SLPlayer::sumCityValue() const
{
    std::vector<SLCity*> cities;
    getCities(cities);
    int32_t sum = 0;
    for (const SLCity* city : cities) {
        // Each city's population is truncated to an int before it is added.
        sum += static_cast<int32_t>(city->getFactors()->population);
    }
    return sum;
}

int32_t SLPlayer::countCitiesWithBuilding(const std::string& building) const
{
    std::vector<SLCity*> cities;
    getCities(cities);
    return static_cast<int32_t>(std::count_if(
        cities.begin(), cities.end(), [&](const SLCity* city) { return city->hasBuilding(building); }));
}

void SLPlayer::getWeekIncome(float& industry, float& science) const
{
    std::vector<SLCity*> cities;
    getCities(cities);
    // Both outputs are reset first, so a nation without cities reports 0 and 0.
    industry = 0.0f;
    science = 0.0f;
    for (const SLCity* city : cities) {
        industry += city->getRealWeekIndustry();
        science += city->getRealWeekEducation();
    }
}

// --- Armies ----------------------------------------------------------------

int32_t SLPlayer::getSquadsCount(float* totalCost) const
{
    std::vector<SLArmy*> armies;
    collectArmies(armies);
    int32_t count = 0;
    float cost = 0.0f;
    for (const SLArmy* army : armies) {
        float armyCost = 0.0f;
        // Costs are requested from the squad lists only when the caller asked for a total.
        count += army->getSquadLists().getCountAndCost(totalCost != nullptr ? &armyCost : nullptr);
        cost += armyCost;
    }
    if (totalCost != nullptr) {
        *totalCost = cost;
    }
    return count;
}

void SLPlayer::updateArmies()
{
    PROFILE_SCOPE("SLPlayer::updateArmies");
    std::vector<SLArmy*> armies;
    collectArmies(armies);
    for (SLArmy* army : armies) {
        army->dailyUpdate();
    }
}

void SLPlayer::collectArmies(std::vector<SLArmy*>& out) const
{
    // Armies are gathered from persons, then from cities and their fortifications, and appended to
    // out.
    if (const SLPersonManager* persons = SLPersonManager::getInstance()) {
        for (int32_t id : personIds) {
            const SLPerson* person = persons->getPerson(id);
            if (person != nullptr && person->getArmy() != nullptr) {
                out.push_back(person->getArmy());
            }
        }
    }
    std::vector<SLCity*> cities;
    getCities(cities);
    for (const SLCity* city : cities) {
        if (city->getArmy() != nullptr) {
            out.push_back(city->getArmy());
        }
        if (const SLFortification* fortification = city->getFortification()) {
            out.push_back(fortification->getArmy());
        }
    }
}

namespace {

float squadCostFactor(const SLPlayer& player)
{
    // The factor is one plus the nation's squad-cost factor, and the human nation also multiplies
    // in the unit cost coefficient. For example, 0.2 and 1.5 give 1.8.
    float factor = 1.0f + player.getFactors()->getValue(ftSquadsCost);
    const SLSquadManager* squads = SLSquadManager::getInstance();
    if (player.isMyPlayer() && squads != nullptr) {
        factor *= squads->getUnitCostCoef();
    }
    return factor;
}

} // namespace

int32_t SLPlayer::getSquadIndustryCost(const SLSquadParams* type) const
{
    // The per-squad cost is truncated before the nation factor applies. For example, cost 100 with
    // CostFactor 1.25 gives 125, and with factor 1.8 that is 225.
    const float perSquad = std::trunc(static_cast<float>(type->SquadIndustryCost) * type->CostFactor);
    return static_cast<int32_t>(squadCostFactor(*this) * perSquad);
}

int32_t SLPlayer::getSquadScienceCost(const SLSquadParams* type) const
{
    const float perSquad = std::trunc(static_cast<float>(type->SquadScienceCost) * type->CostFactor);
    return static_cast<int32_t>(squadCostFactor(*this) * perSquad);
}

float SLPlayer::getSquadPopulationCost(const SLSquadParams* type) const
{
    // The population cost is not truncated and is scaled by 0.001.
    return squadCostFactor(*this) * static_cast<float>(type->SquadPopulationCost) * type->CostFactor * 0.001f;
}

// --- Resources -------------------------------------------------------------

float SLPlayer::getResource(int32_t item, int32_t resource) const
{
    // For a human nation without AI and without a manual budget, every item reads and writes item
    // 0.
    if (!isAIDriven() && !m_ai->hasManualBudget()) {
        item = 0;
    }
    return m_budget->getResource(item, resource);
}

bool SLPlayer::addResource(int32_t item, int32_t resource, float amount)
{
    if (!isAIDriven() && !m_ai->hasManualBudget()) {
        item = 0;
    }
    return m_budget->addResource(resource, amount, item);
}

bool SLPlayer::isResourceAboveThreshold() const
{
    // The check looks at resource 0 in item 0 under that same redirection, otherwise in item 6,
    // against the fort industry cost.
    const int32_t item = !isAIDriven() && !m_ai->hasManualBudget() ? 0 : 6;
    return m_budget->getResource(item, 0) >= cv_ai_slFortIndustryCost->floatValue();
}

bool SLPlayer::checkResourcesDisbalance()
{
    PROFILE_SCOPE("SLPlayer::checkResourcesDisbalance");
    // The human nation's budget is always the one checked, whichever nation this is.
    const SLPlayer* human = myPlayer();
    if (human == nullptr) {
        return false;
    }
    const float industry = human->getBudget()->getResource(0, 0);
    const float science = human->getBudget()->getResource(0, 1);
    float larger = 0.0f;
    float smaller = 0.0f;
    bool industryIsLarger = false;
    bool alert = true;
    // There is no alert when the total is below the minimum, when there is no exchange factor (no
    // shipyard), or when both are positive and their ratio is below the limit. For example, 900
    // against 100 with a limit of 5 gives a ratio of 9, which raises the alert. One side at 0 with
    // enough total always alerts.
    if (industry + science < cv_ai_slDisbalanceTotalMin->floatValue()) {
        alert = false;
    } else if (human->getExchangeFactor(larger, smaller, industryIsLarger) == 0.0f) {
        alert = false;
    } else if (industry > 0.0f && science > 0.0f
        && larger / smaller < cv_ai_slDisbalanceFactor->floatValue()) {
        alert = false;
    }
    if (const SLGame* level = SLGame::get()) {
        level->screens().showBalanceAlert(alert);
    }
    return alert;
}

float SLPlayer::getExchangeFactor(float& larger, float& smaller, bool& industryIsLarger) const
{
    const SLPlayer* human = myPlayer();
    if (human == nullptr) {
        return 0.0f;
    }
    // The shipyard count is capped at 4 and picks element count−1 of the variable. The outputs
    // stay untouched when there is no human nation or no shipyard.
    const int32_t shipyards = std::min(human->countCitiesWithBuilding("Shipyard"), 4);
    if (shipyards == 0) {
        return 0.0f;
    }
    const float industry = human->getBudget()->getResource(0, 0);
    const float science = human->getBudget()->getResource(0, 1);
    industryIsLarger = industry > science;
    larger = industryIsLarger ? industry : science;
    smaller = industryIsLarger ? science : industry;
    const CVar* factors = industryIsLarger ? cv_sl_industryExchangeFactorPerShipyardCount
                                           : cv_sl_educationExchangeFactorPerShipyardCount;
    const float factor = factors->floatValue(shipyards - 1);
    if (std::isfinite(factor) && factor > 0.0f) {
        return factor;
    }
    // A configuration that gives fewer or broken numbers would make the
    // exchange free or the balance check think there is no shipyard.
    const float builtIn = builtInVectorElement(factors, shipyards - 1);
    logWarning("SLPlayer: element %d of \"%s\" is %f, no exchange factor; %f taken", shipyards, factors->name,
        factor, builtIn);
    return builtIn;
}

// --- Timers ----------------------------------------------------------------

SLPlayerTimerCmd* SLPlayer::findTimer(const std::string& name) const
{
    // The first timer command with this name is returned, or null if none has it.
    std::vector<SLPlayerCommand*> timers;
    m_dailyQueue->findCommands("SLPlayerTimerCmd", timers);
    for (SLPlayerCommand* command : timers) {
        auto* timer = static_cast<SLPlayerTimerCmd*>(command);
        if (timer->getTimerName() == name) {
            return timer;
        }
    }
    return nullptr;
}

bool SLPlayer::addTimer(
    const std::string& name, int32_t duration, const std::string& function, const LuaPlus::LuaObject& params)
{
    // Timer names are unique per nation, and adding a name already present returns false.
    if (findTimer(name) != nullptr) {
        return false;
    }
    m_dailyQueue->addProcess(new SLPlayerTimerCmd(name, duration, function, params));
    return true;
}

bool SLPlayer::removeTimer(const std::string& name)
{
    SLPlayerTimerCmd* timer = findTimer(name);
    if (timer == nullptr) {
        return false;
    }
    m_dailyQueue->removeProcess(timer);
    return true;
}

// --- Battle hand-over ------------------------------------------------------

void SLPlayer::writeBattleData(const Attr::AttributeHandle& sideNode)
{
    // The node is kept in m_battleNode. "MyPlayer" holds the text "true" or "false".
    m_battleNode = Attr::getOrCreateChild(sideNode, "Player", Attr::TYPE_OBJECT);
    Attr::getOrCreateChild(m_battleNode, "Nation", Attr::TYPE_STRING)->setValueString(m_nation);
    Attr::getOrCreateChild(m_battleNode, "MyPlayer", Attr::TYPE_BOOLEAN)
        ->setValueString(isMyPlayer() ? "true" : "false");
    Attr::getOrCreateChild(m_battleNode, "SLId", Attr::TYPE_INTEGER)->setValueString(intToStr(m_id));
}

// --- Save ------------------------------------------------------------------

void SLPlayer::bindAttributes(bool loading, const Attr::AttributeHandle& node)
{
    // The same list serves both directions, so saving and loading cannot drift apart.
    bindDetached(node, "MainPersonId", MainPersonId, loading);
    bindDetached(node, "IsAlive", IsAlive, loading);
    bindDetached(node, "CurrentDay", CurrentDay, loading);
    bindDetached(node, "WeekRndShift", WeekRndShift, loading);
    bindDetached(node, "MonthRndShift", MonthRndShift, loading);
    bindDetached(node, "YearRndShift", YearRndShift, loading);
    bindDetached(node, "ArmySquadsLimit", ArmySquadsLimit, loading);
}

void SLPlayer::store(const Attr::AttributeHandle& parent)
{
    const Attr::AttributeHandle node
        = Attr::getOrCreateChild(parent, "Player_" + intToStr(m_id), Attr::TYPE_OBJECT);
    bindAttributes(false, node);
    m_factors->store(node, "PlayerFactors");
    // Persons and captives are written as ids joined by "_", the form readIdList reads back.
    Attr::getOrCreateChild(node, "Persons", Attr::TYPE_STRING)->setValueString(intsToString(personIds, "_"));
    Attr::getOrCreateChild(node, "Captives", Attr::TYPE_STRING)
        ->setValueString(intsToString(captiveIds, "_"));
    m_budget->store(node);
    m_ai->store(node);
    m_diplomacy->store(node);
    m_politics->store(node);
    m_constructionTable->store(node);
    m_science->store(node);
    // Cities are written as children named "0", "1" and so on, and only when there are any.
    if (!cityIds.empty()) {
        const Attr::AttributeHandle cities = Attr::getOrCreateChild(node, "Cities", Attr::TYPE_OBJECT);
        for (size_t i = 0; i < cityIds.size(); ++i) {
            Attr::getOrCreateChild(cities, std::to_string(i), Attr::TYPE_STRING)->setValueString(cityIds[i]);
        }
    }
    m_dailyQueue->save(node);
}

bool SLPlayer::restore(const Attr::AttributeHandle& parent)
{
    // A missing node, or one that is not an object, returns false and leaves every member as build
    // made it.
    const Attr::AttributeHandle& node = Attr::findChild(parent, "Player_" + intToStr(m_id));
    if (!node) {
        logWarning("SLPlayer: the save holds no \"Player_%d\"; \"%s\" stays as the campaign made it", m_id,
            m_nation.c_str());
        return false;
    }
    if (node->getType() != Attr::TYPE_OBJECT) {
        logWarning("SLPlayer: \"Player_%d\" is a %s, not an object; \"%s\" stays as the campaign made it",
            m_id, node->getTypeName().c_str(), m_nation.c_str());
        return false;
    }
    bindAttributes(true, node);
    m_factors->restore(node, "PlayerFactors");
    personIds = readIdList(node, "Persons", m_nation);
    captiveIds = readIdList(node, "Captives", m_nation);
    // A budget that is not read whole is only logged, and loading goes on.
    if (!m_budget->restore(node)) {
        logWarning("SLPlayer: the budget of \"%s\" was not read whole", m_nation.c_str());
    }
    m_ai->restore(node);
    m_diplomacy->restore(node);
    m_politics->restore(node);
    m_constructionTable->restore(node);
    m_science->restore(node);
    // cityIds is emptied first, so a save without "Cities" restores a nation with no cities.
    cityIds.clear();
    attributeToStrings(Attr::findChild(node, "Cities"), cityIds);
    m_dailyQueue->load(node);
    return true;
}
