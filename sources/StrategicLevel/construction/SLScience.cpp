/*
 * Tracks one nation's technologies by age and advances their research. The constructor reads the
 * tech table from the game parameters into per-age slot vectors indexed by each tech's Order, and
 * the research list holds pointers into those vectors. A tech's Status is 0 when idle, 3 while it
 * waits in the global construction queue for money, 2 while it is in the research list and 1 when
 * done; stopping research returns it to 0. update adds progress on research days and finishes
 * techs, and a finished key tech moves the nation to the next age. store and restore save the
 * counters, each tech's progress and the research list by name.
 */
#include "StrategicLevel/construction/SLScience.h"

#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/construction/SLChunkFields.h"
#include "StrategicLevel/construction/SLConstructionNotices.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/hud/SLResearchDoneGUI.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "app/CTorvane.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/texts/LongTextTable.h"

#include <algorithm>

namespace SaveField = SLConstructionSave;

namespace {

// A float value is truncated toward zero, so an Age of 2.7 reads as 2; an absent child gives the
// fallback.
int32_t techInteger(const Attr::AttributeHandle& node, const char* name, int32_t fallback)
{
    const Attr::AttributeHandle& child = Attr::findChild(node, name);
    if (!child) {
        return fallback;
    }
    if (child->getType() == Attr::TYPE_FLOAT) {
        return static_cast<int32_t>(child->getValue<Attr::TYPE_FLOAT>());
    }
    return Attr::getIntegerValue(child, fallback);
}

// Returns an empty string when the child is absent.
std::string techText(const Attr::AttributeHandle& node, const char* name)
{
    std::string value;
    if (const Attr::AttributeHandle& child = Attr::findChild(node, name)) {
        child->getValueString(value);
    }
    return value;
}

int32_t cvarInt(CVar* variable, int32_t fallback)
{
    return variable != nullptr ? variable->intValue() : fallback;
}

std::string difficultyText()
{
    // Without the application instance the easy difficulty key is used, which selects the cost
    // coefficient read in the constructor.
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr ? app->difficultyKey : std::string("OptionsDifficulty_Easy");
}

} // namespace

// --- TechDesc -------------------------------------------------------------------

TechDesc TechDesc::empty()
{
    // Marks an unused age slot: -1 fields and an empty Name, which getTech never matches.
    TechDesc slot;
    slot.Age = -1;
    slot.Cost = -1;
    slot.Time = -1;
    slot.Order = -1;
    return slot;
}

void TechDesc::load(const Attr::AttributeHandle& node)
{
    Name = node->name;
    // Absent fields default to 1, except IsKey, which defaults to false.
    Age = techInteger(node, "Age", 1);
    const Attr::AttributeHandle& key = Attr::findChild(node, "IsKey");
    // IsKey may be saved as a boolean or as an integer, where nonzero means true.
    IsKey = key && key->getType() == Attr::TYPE_BOOLEAN ? key->getValue<Attr::TYPE_BOOLEAN>()
                                                        : techInteger(node, "IsKey", 0) != 0;
    Cost = techInteger(node, "Cost", 1);
    Time = techInteger(node, "Time", 1);
    Icon = techText(node, "Icon");
    Order = techInteger(node, "Order", 1);
}

void TechDesc::bindAttributes(const Attr::AttributeHandle& node, bool loading)
{
    // Saving packs CurrentTime, SpeedFactor, Status and PaidCost into one chunk in that order, and
    // loading reads them back in the same order.
    if (!loading) {
        NetDataChunk chunk;
        uint8_t* at = writeChunkValue(chunk, chunk.payload, CurrentTime);
        at = writeChunkValue(chunk, at, SpeedFactor);
        at = writeChunkValue(chunk, at, Status);
        writeChunkValue(chunk, at, PaidCost);
        SaveField::storeChunk(node, "TechDesc", chunk);
        return;
    }
    NetDataChunk chunk;
    if (SaveField::restoreChunk(node, "TechDesc", chunk, Name)) {
        SLChunkReader reader(chunk);
        float current = 0.0f;
        float speed = 1.0f;
        int32_t status = 0;
        int32_t paid = 0;
        // A chunk too short for all four values changes nothing, so a partly readable tech keeps
        // its current state.
        if (!reader.readFloat(current) || !reader.readFloat(speed) || !reader.readInt(status)
            || !reader.readInt(paid)) {
            logWarning(
                "SLScience: \"TechDesc\" of \"%s\" is cut; the technology stays as it was", Name.c_str());
            return;
        }
        CurrentTime = current;
        SpeedFactor = speed;
        Status = status;
        PaidCost = paid;
        return;
    }
    // A TechDesc entry that could not be restored as a chunk is not read as separate fields
    // either; only saves without it use the per-field names below.
    if (SaveField::has(node, "TechDesc")) {
        return;
    }
    SaveField::bind(node, "CurrentTime", CurrentTime, true);
    SaveField::bind(node, "SpeedFactor", SpeedFactor, true);
    SaveField::bind(node, "Status", Status, true);
    SaveField::bind(node, "PaidCost", PaidCost, true);
}

// --- SLScience ------------------------------------------------------------------

SLScience::SLScience(SLPlayer* owner)
    : AgesAmount(cvarInt(cv_ai_slScienceAgesAmount, 4))
    , player(owner)
    , researchPeriod(cvarInt(cv_ai_slScienceDT, 1))
{
    if (researchPeriod < 1) {
        // A period of 0 would divide by zero: research every day instead.
        logWarning("SLScience: \"ai_slScienceDT\" is %d; it counts as 1", researchPeriod);
        researchPeriod = 1;
    }
    loadTechs();
    // The coefficient is read from DifficultyCoef.ScienceCost under the difficulty key; when it is
    // absent, difficultyCostCoef keeps its initial value.
    const Attr::AttributeHandle& coef = Attr::findChild(
        Attr::findPath(SLPlayersManager::gameParams(), "DifficultyCoef.ScienceCost"), difficultyText());
    if (coef) {
        difficultyCostCoef = static_cast<float>(Attr::getFloatValue(coef, 1.0));
    }
}

void SLScience::loadTechs()
{
    const Attr::AttributeHandle& table = Attr::findChild(SLPlayersManager::gameParams(), "Science");
    for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it) {
        TechDesc tech;
        tech.load(it->second);
        // The slot count comes from ai_slScienceAgeTechAmount; a tech whose Order is negative or
        // not below it is skipped.
        const int32_t slots = cvarInt(cv_ai_slScienceAgeTechAmount, 0);
        if (tech.Order < 0 || tech.Order >= slots) {
            logWarning("SLScience: \"Science.%s\" has \"Order\" %d outside the %d slots of an age "
                       "(\"ai_slScienceAgeTechAmount\"); it is left out",
                tech.Name.c_str(), tech.Order, slots);
            continue;
        }
        // The first tech of an age sizes that age's vector to the slot count, filled with empty
        // slots; a later tech with the same age and Order replaces the earlier one.
        std::vector<TechDesc>& age = techsByAge[tech.Age];
        if (age.empty()) {
            age.assign(static_cast<size_t>(slots), TechDesc::empty());
        }
        if (static_cast<size_t>(tech.Order) >= age.size()) {
            // The age was sized under another slot count: never resized (the
            // research list points into it).
            logWarning(
                "SLScience: \"Science.%s\" has \"Order\" %d outside its age's %zu slots; it is left out",
                tech.Name.c_str(), tech.Order, age.size());
            continue;
        }
        age[static_cast<size_t>(tech.Order)] = tech;
        ++techCount;
    }
    // CurrentAge starts at the first age techsByAge yields and LastAge matches it; with no techs,
    // CurrentAge keeps its initial value.
    if (!techsByAge.empty()) {
        CurrentAge = techsByAge.begin()->first;
    }
    LastAge = CurrentAge;
}

TechDesc* SLScience::getTech(const std::string& name)
{
    // Searches every age linearly; an empty name returns null, so empty slots are never returned.
    if (name.empty()) {
        return nullptr;
    }
    for (auto& [age, techs] : techsByAge) {
        for (TechDesc& tech : techs) {
            if (tech.Name == name) {
                return &tech;
            }
        }
    }
    return nullptr;
}

std::vector<TechDesc>* SLScience::getAgeTechs(int32_t age)
{
    const auto found = techsByAge.find(age);
    return found != techsByAge.end() ? &found->second : nullptr;
}

bool SLScience::isKeyTechnologyOpen() const
{
    const auto found = techsByAge.find(CurrentAge);
    if (found == techsByAge.end()) {
        return false;
    }
    // The key technology opens once at least four techs of the current age are done (Status 1); an
    // age missing from the table counts as closed.
    return std::count_if(found->second.begin(), found->second.end(), [](const TechDesc& tech) {
        return tech.Status == 1;
    }) >= 4;
}

TechDesc* SLScience::getCurrentAgeKeyTech()
{
    std::vector<TechDesc>* techs = getAgeTechs(CurrentAge);
    if (techs == nullptr) {
        return nullptr;
    }
    for (TechDesc& tech : *techs) {
        // Returns the first key tech of the current age, or null when that age has none or is
        // missing.
        if (tech.IsKey) {
            return &tech;
        }
    }
    return nullptr;
}

void SLScience::getTechsInState(int32_t status, std::vector<TechDesc*>& out)
{
    for (auto& [age, techs] : techsByAge) {
        for (TechDesc& tech : techs) {
            // Appends to out without clearing it, so callers can collect several states into one
            // list.
            if (tech.Status == status) {
                out.push_back(&tech);
            }
        }
    }
}

int32_t SLScience::getTechCost(const TechDesc& tech) const
{
    // Cost is (1 + ftScienceCost factor) times the difficulty coefficient (local player only)
    // times Cost times costFactor, truncated. Example: factor 0.2, coefficient 1.5, Cost 100 and
    // costFactor 1 give 1.2 × 1.5 × 100 = 180.
    double cost = 1.0 + player->getFactors()->getValue(ftScienceCost);
    if (player->isMyPlayer()) {
        cost *= difficultyCostCoef;
    }
    cost *= static_cast<double>(tech.Cost) * static_cast<double>(tech.costFactor);
    return static_cast<int32_t>(cost);
}

void SLScience::refreshMainBar() const
{
    if (SLGame* level = SLGame::get()) {
        level->screens().updateMainBar();
    }
}

void SLScience::update(int32_t day)
{
    PROFILE_SCOPE("SLScience::update");
    float step = static_cast<float>(researchPeriod);
    // A DebugForceK above 1 makes every call a research step of DebugForceK days; otherwise only
    // days where day plus the player's WeekRndShift is a multiple of researchPeriod count.
    if (DebugForceK > 1.0001f) {
        step = DebugForceK;
    } else if ((day + player->WeekRndShift) % researchPeriod != 0) {
        return;
    }
    SLResearchDoneGUI& panel = SLResearchDoneGUI::instance();
    panel.clear();
    bool finished = false;
    for (auto it = researchList.begin(); it != researchList.end();) {
        TechDesc& tech = **it;
        // A tech needs Time divided by the combined speed. Example: ScientistFactor 0.25 with both
        // speed factors at 1 gives 1.25, so Time 10 needs 8; with researchPeriod 2 and DebugForceK
        // 1, each step adds 2 and the fourth step finishes it.
        const float speed = (ScientistFactor + 1.0f) * tech.SpeedFactor * SpeedFactor;
        const float required = speed > 0.0f ? static_cast<float>(tech.Time) / speed : -1.0f;
        // Zero or negative speed leaves the tech in the list without progress.
        if (speed <= 0.0f || required < 0.0f) {
            ++it;
            continue;
        }
        tech.CurrentTime += DebugForceK * step;
        if (tech.CurrentTime < required) {
            ++it;
            continue;
        }
        // erase returns the next element, so removing during the loop keeps the iteration valid.
        it = researchList.erase(it);
        tech.Status = 1;
        onResearchFinished(tech);
        // A finished key tech moves both LastAge and CurrentAge one age further.
        if (tech.IsKey) {
            ++LastAge;
            CurrentAge = LastAge;
        }
        finished = true;
    }
    // The panel, cleared at the start of each research step, is shown only when this step finished
    // something.
    if (finished) {
        panel.show();
    }
}

int32_t SLScience::addToResearch(const std::string& name, float startPercent, bool pay, bool allowQueue)
{
    const float percent = std::clamp(startPercent, 0.0f, 100.0f);
    TechDesc* tech = getTech(name);
    if (tech == nullptr) {
        return kUnknown;
    }
    // Checks run in order: unknown name, already done, then payment, then start.
    if (tech->Status == 1) {
        return kAlreadyDone;
    }
    // When paying, the cost is compared with the resource at (1, 1); if it falls short and
    // queueing is allowed, a science query carrying the cost goes to the global waiting queue and
    // the tech is marked 3 without paying.
    if (pay) {
        const float cost = static_cast<float>(getTechCost(*tech));
        const float available = player->getResource(1, 1);
        if (available < cost) {
            if (!allowQueue) {
                return kNoMoney;
            }
            auto* query = static_cast<CSLScienceQuery*>(player->getConstructionStack()->addQuery(
                "science", player->getPlayerConstructionStack(), nullptr, 0.0f, cost));
            query->notEnoughtRes = true;
            query->PlayerId = player->getId();
            query->visibleName = g_longTextTable.getTitle(name);
            query->visibleIcon = "slbq_bq_icon_technology";
            query->TechId = name;
            tech->Status = 3;
            return kQueued;
        }
        player->addResource(1, 1, -cost);
        tech->PaidCost = static_cast<int32_t>(cost);
    }
    // Only idle or waiting techs are added, so a tech already in the list is not added twice, but
    // its progress is still reset below.
    if (tech->Status == 0 || tech->Status == 3) {
        researchList.push_back(tech);
        tech->Status = 2;
    }
    // Progress starts at startPercent of Time: Time 20 at 25 percent starts at 5.
    tech->CurrentTime = static_cast<float>(tech->Time) * percent * 0.01f;
    refreshMainBar();
    return kStarted;
}

void SLScience::stopResearch(const std::string& name)
{
    // Only a tech currently being researched is stopped; the refund returns what addToResearch
    // recorded in PaidCost, which stays 0 for unpaid research.
    const auto found = std::find_if(researchList.begin(), researchList.end(),
        [&name](const TechDesc* tech) { return tech->Name == name && tech->Status == 2; });
    if (found == researchList.end()) {
        return;
    }
    TechDesc& tech = **found;
    researchList.erase(found);
    player->addResource(1, 1, static_cast<float>(tech.PaidCost));
    refreshMainBar();
    tech.CurrentTime = 0.0f;
    tech.Status = 0;
    tech.SpeedFactor = 1.0f;
    tech.PaidCost = 0;
}

void SLScience::removeFromWaitingQueue(const std::string& name)
{
    // Removes only the first science query for this tech from the owner's global queue.
    GlobalConstructionStack* global = player->getConstructionStack();
    GlobalConstructionStack::Queue queries;
    global->getQueriesByName("science", queries);
    for (CSLBaseConstructionQuery* query : queries) {
        if (static_cast<CSLScienceQuery*>(query)->TechId == name) {
            global->removeQuery(query);
            return;
        }
    }
}

void SLScience::finishResearchAtOnce(const std::string& name)
{
    TechDesc* tech = getTech(name);
    if (tech == nullptr || tech->Status == 1) {
        return;
    }
    // Before being marked done, a waiting tech leaves the global queue, and a researching one
    // leaves the research list with its payment refunded by stopResearch.
    if (tech->Status == 3) {
        removeFromWaitingQueue(name);
    } else if (tech->Status == 2) {
        stopResearch(name);
    }
    tech->Status = 1;
    if (tech->IsKey) {
        ++LastAge;
        CurrentAge = LastAge;
    }
    onResearchFinished(*tech);
    // Shows the panel without clearing it first, so this tech is added to whatever it already
    // lists.
    SLResearchDoneGUI::instance().show();
}

void SLScience::onResearchFinished(TechDesc& tech)
{
    // The tech's Bonus script from the game parameters runs with the player's id substituted in;
    // an empty Bonus runs nothing.
    ++DevelopedTechsCount;
    const std::string bonus
        = techText(Attr::findPath(SLPlayersManager::gameParams(), "Science." + tech.Name), "Bonus");
    if (!bonus.empty()) {
        SLConstructionNotices::runChunk(substituteArgs(bonus, "playerId, " + std::to_string(player->getId())),
            "Science." + tech.Name + ".Bonus");
    }
    // The sound plays for the local player. The results panel and the age-change box appear only
    // when that player is not AI, and the box only for a key tech while LastAge is below
    // AgesAmount and msgEnabled is set.
    if (player->isMyPlayer()) {
        SLConstructionNotices::playGuiSound("Research_finished");
        if (!SLConstructionNotices::isMyPlayerAI()) {
            SLResearchDoneGUI::instance().addTech(tech.Name);
            if (msgEnabled && tech.IsKey && LastAge < AgesAmount) {
                if (CTorvane* app = CTorvane::getInstance()) {
                    app->showMsgBoxHT("IDS_MSG_OnChangeTechAge", WString(), WString());
                }
            }
        }
    }
    // Neutral and rebel nations post no game message.
    if (!player->isNeutral() && !player->isRebel()) {
        if (SLMessage* message = postGameMessage(3, "IDS_MSG_OnTechDevelopingDone")) {
            message->addArgument("nation", player->getNationW(), "");
            message->addArgument("tech", g_longTextTable.getTitle(tech.Name), "");
            message->setSource(player->getNationW());
        }
    }
}

void SLScience::showTechMessage(const std::string& argKey, const std::string& name) const
{
    // AI-controlled local players get no message box.
    if (SLConstructionNotices::isMyPlayerAI()) {
        return;
    }
    if (CTorvane* app = CTorvane::getInstance()) {
        app->showMsgBoxHT(argKey, u"tech|" + g_longTextTable.getTitle(name), WString());
    }
}

// One routine serves both directions, so saving and loading use the same six names.
void SLScience::bindAttributes(bool loading, const Attr::AttributeHandle& node)
{
    SaveField::bind(node, "CurrentAge", CurrentAge, loading);
    SaveField::bind(node, "LastAge", LastAge, loading);
    SaveField::bind(node, "DevelopedTechsCount", DevelopedTechsCount, loading);
    SaveField::bind(node, "DebugForceK", DebugForceK, loading);
    SaveField::bind(node, "ScientistFactor", ScientistFactor, loading);
    SaveField::bind(node, "SpeedFactor", SpeedFactor, loading);
}

void SLScience::store(const Attr::AttributeHandle& nationNode)
{
    const Attr::AttributeHandle node = Attr::getOrCreateChild(nationNode, "Science", Attr::TYPE_OBJECT);
    bindAttributes(false, node);
    const Attr::AttributeHandle map = Attr::getOrCreateChild(node, "TechMap", Attr::TYPE_OBJECT);
    // Each tech's state goes under TechMap, keyed by its name.
    for (auto& [age, techs] : techsByAge) {
        for (TechDesc& tech : techs) {
            // Empty slots share the empty name: the first one stands for them.
            tech.bindAttributes(Attr::getOrCreateChild(map, tech.Name, Attr::TYPE_OBJECT), false);
        }
    }
    if (!researchList.empty()) {
        std::string names;
        // The research list is saved as space-separated names in research order; nothing is
        // written when it is empty.
        for (const TechDesc* tech : researchList) {
            names += tech->Name + " ";
        }
        SaveField::setText(node, "Research", names);
    }
}

bool SLScience::restore(const Attr::AttributeHandle& nationNode)
{
    const Attr::AttributeHandle& node = Attr::findChild(nationNode, "Science");
    if (!node) {
        return false;
    }
    // Only the counters and the tech states named in the save change; techs the save lacks keep
    // their current values.
    bindAttributes(true, node);
    const Attr::AttributeHandle& map = Attr::findChild(node, "TechMap");
    for (auto it = Attr::childrenBegin(map); it != Attr::childrenEnd(map); ++it) {
        // Names not in the loaded table, including the shared empty name, find no tech and are
        // skipped.
        if (TechDesc* tech = getTech(it->first)) {
            tech->bindAttributes(it->second, true);
        }
    }
    researchList.clear();
    // The list is rebuilt in saved order, skipping unknown names and repeats, so each tech appears
    // at most once.
    for (const std::string& name : split(SaveField::text(node, "Research"), " ")) {
        TechDesc* tech = getTech(name);
        if (tech != nullptr
            && std::find(researchList.begin(), researchList.end(), tech) == researchList.end()) {
            researchList.push_back(tech);
        }
    }
    return true;
}
