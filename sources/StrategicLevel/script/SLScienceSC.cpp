/*
 * Exposes one nation's SLScience to Lua. The constructor binds each script name to a member. Every
 * member first turns the calling table into its SLScience with getObject and returns a neutral
 * value when that gives null. Reads go through getTech by name, through the research list, or
 * through getTechsInState. Writes change fields of a TechDesc or of the science itself. Helpers in
 * the anonymous namespace pick the leading technology in research, draw a random name and wrap
 * wide titles as script values.
 */
#include "StrategicLevel/script/SLScienceSC.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "app/CTorvane.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"
#include "gamegui/texts/LongTextTable.h"

#include <algorithm>

namespace {

float techProgress(const TechDesc& tech)
{
    // Fraction of the research time already spent: CurrentTime 50 of Time 200 gives 0.25. A Time
    // of 0 gives 0 instead of dividing by zero.
    return tech.Time != 0 ? tech.CurrentTime / static_cast<float>(tech.Time) : 0.0f;
}

// The first of the research list with the largest measure, above `floor`.
template <class Measure>
TechDesc* bestInResearch(SLScience* science, bool skipKey, float floor, Measure measure)
{
    TechDesc* best = nullptr;
    float bestValue = floor;
    // A value must beat the running best strictly, so on a tie the earlier technology in the list
    // is kept. Skipped key technologies never compete. With techProgress, values 0.25, 0.4 and 0.4
    // pick the second.
    for (TechDesc* tech : science->getResearchList()) {
        if (skipKey && tech->IsKey) {
            continue;
        }
        const float value = measure(*tech);
        if (value > bestValue) {
            bestValue = value;
            best = tech;
        }
    }
    // The winner is looked up again by name through getTech, so the caller gets the pointer
    // getTech returns, or null if it finds none.
    return best != nullptr ? science->getTech(best->Name) : nullptr;
}

std::string randomName(const std::vector<TechDesc*>& techs)
{
    // crtRand modulo the size picks the index. An empty list yields an empty name rather than
    // indexing into nothing.
    return techs.empty() ? std::string() : techs[static_cast<size_t>(crtRand()) % techs.size()]->Name;
}

LuaPlus::LuaObject wideValue(const WString& text)
{
    // Wide titles go back to Lua as the script manager's wide-string object.
    return ScriptMgr::ScriptManager::getInstance()->newWString(text);
}

} // namespace

SLScienceSC::SLScienceSC()
{
    // Each string is the name scripts call; the member behind it runs with the calling table as
    // self.
    registerMethod(
        "add_speed_factor_for_most_developed_tech", this, &SLScienceSC::addSpeedFactorForMostDevelopedTech);
    registerMethod(
        "add_speed_factor_for_most_expensive_tech", this, &SLScienceSC::addSpeedFactorForMostExpensiveTech);
    registerMethod("add_speed_factor", this, &SLScienceSC::addSpeedFactor);
    registerMethod("get_cost_factor", this, &SLScienceSC::getCostFactor);
    registerMethod("set_cost_factor", this, &SLScienceSC::setCostFactor);
    registerMethod("fast_develop", this, &SLScienceSC::fastDevelop);
    registerMethod("get_random_developed_tech", this, &SLScienceSC::getRandomDevelopedTech);
    registerMethod("get_random_developing_tech", this, &SLScienceSC::getRandomDevelopingTech);
    registerMethod("show_msg", this, &SLScienceSC::showMsg);
    registerMethod("set_msg_enabled", this, &SLScienceSC::setMsgEnabled);
    registerMethod("get_research_list", this, &SLScienceSC::getResearchList);
    registerMethod("get_research_list_size", this, &SLScienceSC::getResearchListSize);
    registerMethod("update_scientist_factor", this, &SLScienceSC::updateScientistFactor);
    registerMethod("is_developed", this, &SLScienceSC::isDeveloped);
    registerMethod("is_in_developing", this, &SLScienceSC::isInDeveloping);
    registerMethod("is_key_tech", this, &SLScienceSC::isKeyTech);
    registerMethod("add_to_research", this, &SLScienceSC::addToResearch);
    registerMethod("rollback_research", this, &SLScienceSC::rollbackResearch);
    registerMethod("get_most_developed_tech", this, &SLScienceSC::getMostDevelopedTech);
}

bool SLScienceSC::addSpeedFactorForMostDevelopedTech(LuaPlus::LuaObject self, double factor, bool skipKey)
{
    SLScience* science = getObject(self);
    // A floor of -10 lets a progress of 0 qualify, so when nothing has started the first candidate
    // that is not skipped wins.
    TechDesc* tech = science != nullptr ? bestInResearch(science, skipKey, -10.0f, techProgress) : nullptr;
    if (tech == nullptr) {
        return false;
    }
    // The change is multiplicative: a factor of 0.5 turns a SpeedFactor of 1 into 1.5, and -0.2
    // turns it into 0.8. Repeated calls compound.
    tech->SpeedFactor *= static_cast<float>(1.0 + factor);
    return true;
}

LuaPlus::LuaObject SLScienceSC::addSpeedFactorForMostExpensiveTech(
    LuaPlus::LuaObject self, double factor, bool skipKey)
{
    SLScience* science = getObject(self);
    // Cost is the measure and the floor is -1, so a technology with zero cost still qualifies.
    TechDesc* tech = science != nullptr ? bestInResearch(science, skipKey, -1.0f,
                         [](const TechDesc& t) { return static_cast<float>(t.Cost); })
                                        : nullptr;
    if (tech == nullptr) {
        return wideValue(WString());
    }
    tech->SpeedFactor *= static_cast<float>(1.0 + factor);
    // Returns the chosen technology's display title from the long text table, or an empty wide
    // string when none was picked.
    return wideValue(g_longTextTable.getTitle(tech->Name));
}

void SLScienceSC::addSpeedFactor(LuaPlus::LuaObject self, double factor)
{
    if (SLScience* science = getObject(self)) {
        // Unlike the per-technology calls, this adds the factor to the SpeedFactor of the whole
        // science.
        science->SpeedFactor += static_cast<float>(factor);
    }
}

double SLScienceSC::getCostFactor(LuaPlus::LuaObject self, std::string tech)
{
    SLScience* science = getObject(self);
    const TechDesc* found = science != nullptr ? science->getTech(tech) : nullptr;
    // An unknown technology reads as a cost factor of 0.
    return found != nullptr ? found->costFactor : 0.0;
}

void SLScienceSC::setCostFactor(LuaPlus::LuaObject self, std::string tech, double factor)
{
    SLScience* science = getObject(self);
    if (TechDesc* found = science != nullptr ? science->getTech(tech) : nullptr) {
        found->costFactor = static_cast<float>(factor);
    }
}

void SLScienceSC::fastDevelop(LuaPlus::LuaObject self, std::string tech)
{
    if (SLScience* science = getObject(self)) {
        science->finishResearchAtOnce(tech);
    }
}

std::string SLScienceSC::getRandomDevelopedTech(LuaPlus::LuaObject self, int playerId)
{
    SLScience* science = getObject(self);
    if (science == nullptr) {
        return std::string();
    }
    std::vector<TechDesc*> developed;
    // State 1 is the status isDeveloped tests for.
    science->getTechsInState(1, developed);
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // A playerId outside 0 .. getPlayersCount()-1, or a missing players manager, leaves other
    // null, and then nothing is filtered out.
    const SLPlayer* other = players != nullptr && playerId >= 0 && playerId < players->getPlayersCount()
        ? players->getPlayer(playerId)
        : nullptr;
    if (other != nullptr && other->getScience() != nullptr) {
        SLScience* theirs = other->getScience();
        // Drops every technology the other nation also has at status 1. One it lacks entirely
        // stays a candidate.
        developed.erase(std::remove_if(developed.begin(), developed.end(),
                            [&](const TechDesc* tech) {
                                const TechDesc* their = theirs->getTech(tech->Name);
                                return their != nullptr && their->Status == 1;
                            }),
            developed.end());
    }
    return randomName(developed);
}

std::string SLScienceSC::getRandomDevelopingTech(LuaPlus::LuaObject self)
{
    SLScience* science = getObject(self);
    std::vector<TechDesc*> developing;
    if (science != nullptr) {
        // State 2 is the status isInDeveloping tests for.
        science->getTechsInState(2, developing);
    }
    return randomName(developing);
}

void SLScienceSC::showMsg(LuaPlus::LuaObject self, std::string key, std::string tech)
{
    const SLScience* science = getObject(self);
    // Messages appear only while msgEnabled is set, which set_msg_enabled toggles from script.
    if (science != nullptr && science->msgEnabled) {
        science->showTechMessage(key, tech);
    }
}

void SLScienceSC::setMsgEnabled(LuaPlus::LuaObject self, bool on)
{
    if (SLScience* science = getObject(self)) {
        science->msgEnabled = on;
    }
}

LuaPlus::LuaObject SLScienceSC::getResearchList(LuaPlus::LuaObject self, bool skipKey)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    LuaPlus::LuaObject table = scripts->newTable();
    int count = 0;
    if (const SLScience* science = getObject(self)) {
        for (const TechDesc* tech : science->getResearchList()) {
            if (!(skipKey && tech->IsKey)) {
                // Indices start at 0 and advance only for kept names, so with skipKey they stay
                // dense and count equals the last index plus one.
                table.setObject(count++, scripts->newString(tech->Name));
            }
        }
    }
    // count is set even without a live science, so scripts always find it (0 in that case).
    table.setNumber("count", count);
    return table;
}

int SLScienceSC::getResearchListSize(LuaPlus::LuaObject self)
{
    const SLScience* science = getObject(self);
    // Key technologies are counted too, so this can exceed the count from get_research_list with
    // skipKey true.
    return science != nullptr ? static_cast<int>(science->getResearchList().size()) : 0;
}

void SLScienceSC::updateScientistFactor(LuaPlus::LuaObject)
{
}

bool SLScienceSC::isDeveloped(LuaPlus::LuaObject self, std::string tech)
{
    SLScience* science = getObject(self);
    const TechDesc* found = science != nullptr ? science->getTech(tech) : nullptr;
    return found != nullptr && found->Status == 1;
}

bool SLScienceSC::isInDeveloping(LuaPlus::LuaObject self, std::string tech)
{
    SLScience* science = getObject(self);
    const TechDesc* found = science != nullptr ? science->getTech(tech) : nullptr;
    return found != nullptr && found->Status == 2;
}

bool SLScienceSC::isKeyTech(LuaPlus::LuaObject self, std::string tech)
{
    SLScience* science = getObject(self);
    const TechDesc* found = science != nullptr ? science->getTech(tech) : nullptr;
    return found != nullptr && found->IsKey;
}

void SLScienceSC::addToResearch(LuaPlus::LuaObject self, std::string tech)
{
    if (SLScience* science = getObject(self)) {
        (void)science->addToResearch(tech, 0.0f, true, true);
    }
}

void SLScienceSC::rollbackResearch(LuaPlus::LuaObject self, std::string tech, int percent)
{
    SLScience* science = getObject(self);
    if (science == nullptr) {
        return;
    }
    std::vector<TechDesc*> developing;
    science->getTechsInState(2, developing);
    // With no name the percent is split over every technology in research: 30 percent over 3 gives
    // each a 10 percent cut. A named technology takes the full 30 percent.
    const float shares = tech.empty() ? static_cast<float>(developing.size()) : 1.0f;
    WString arguments = u"tech|";
    bool named = false;
    for (TechDesc* found : developing) {
        if (!tech.empty() && found->Name != tech) {
            continue;
        }
        // The cut is proportional to the time already spent, so CurrentTime 80 at 10 percent drops
        // to 72.
        found->CurrentTime -= found->CurrentTime * static_cast<float>(percent) * 0.01f / shares;
        arguments += g_longTextTable.getTitle(found->Name) + u", ";
        named = true;
    }
    if (named) {
        // Removes the trailing comma and space after the last title. With no match the text stays
        // as just the prefix.
        arguments.resize(arguments.size() - 2);
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // mine is true when this science belongs to the local player, and it selects the message key
    // below.
    const bool mine = players != nullptr && players->getMyPlayer() != nullptr
        && players->getMyPlayer()->getScience() == science;
    CTorvane* app = CTorvane::getInstance();
    // The box appears only when an app exists and either the local player is not under AI control
    // or there is no players manager to ask.
    if (app != nullptr && (players == nullptr || !players->isMyPlayerAIEnabled())) {
        app->showMsgBoxHT(
            mine ? "IDS_MSG_OnScienceSabotageOkAI" : "IDS_MSG_OnScienceSabotageIsOk", arguments, WString());
    }
}

std::string SLScienceSC::getMostDevelopedTech(LuaPlus::LuaObject self)
{
    SLScience* science = getObject(self);
    const TechDesc* tech
        = science != nullptr ? bestInResearch(science, false, -10.0f, techProgress) : nullptr;
    return tech != nullptr ? tech->Name : std::string();
}
