// The fixture campaign of the nation tests (tests/fixtures/nations): France,
// Germany, Neutral, Rebel and Russia (ids in name order 0 to 4), France and
// Russia allied against Germany. A script manager, the relations and the
// players manager made from it, and helpers to step the round robin.
#pragma once

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace nations_test {

inline Attr::AttributeHandle loadFixtureCampaign()
{
    return Attr::loadFromXmlFile(std::string(KELMO_FIXTURES_DIR) + "/nations/GameParams.xml");
}

// Every node below the given one as "path=value" lines, in name order:
// two trees with the same text hold the same values.
inline void appendTreeText(const Attr::AttributeHandle& node, const std::string& path, std::string& out)
{
    if (node->getType() != Attr::TYPE_OBJECT) {
        std::string value;
        node->getValueString(value);
        out += path + "=" + value + "\n";
        return;
    }
    for (auto child = Attr::childrenBegin(node); child != Attr::childrenEnd(node); ++child) {
        appendTreeText(child->second, path + "." + child->first, out);
    }
}

inline std::string treeText(const Attr::AttributeHandle& node)
{
    std::string text;
    appendTreeText(node, node->name, text);
    return text;
}

enum FixtureNation : int32_t { kFrance = 0, kGermany = 1, kNeutral = 2, kRebel = 3, kRussia = 4 };

class NationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        crtSrand(1);
        gameParams = loadFixtureCampaign();
        ASSERT_TRUE(gameParams);
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        players = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
        ASSERT_EQ(players->getPlayersCount(), 5);
    }
    void TearDown() override
    {
        players.reset();
        relations.reset();
        scripts.reset();
    }

    // Runs Lua text and gives the global "result".
    LuaPlus::LuaObject run(const std::string& text)
    {
        EXPECT_EQ(scripts->doString(text), 0) << text;
        return scripts->getGlobal("result");
    }

    Attr::AttributeHandle gameParams;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<SLPlayersManager> players;
};

} // namespace nations_test
