// A nation's diplomacy: declarations of war between blocs, with their news.
#include "StrategicLevel/actors/NationsTestSupport.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/diplomacy/SLDiplomacy.h"
#include "support/MessageStoreSupport.h"

#include <gtest/gtest.h>

using namespace nations_test;

namespace {

// Fixture for the declarations: the nation fixture plus the shared message store. Each test begins
// with France and Russia allied and both of them neutral towards Germany.
class SLDiplomacyTest : public NationsTest {
protected:
    void SetUp() override
    {
        NationsTest::SetUp();
        // The store is shared and is never cleared here, so every test counts messages against a
        // size taken just before the call.
        store = &testing_support::messageStore();
        // The campaign's war ends: France and Russia, still allied, at peace with Germany.
        for (const int32_t ally : { kFrance, kRussia }) {
            relations->setRelationTypeMutual(ally, kGermany, rtNeutral, 0.0f);
        }
        // The bloc logic in these tests rests on this alliance. If SetUp breaks it, the test stops
        // at once instead of failing later for a reason that is hard to see.
        ASSERT_EQ(relations->getRelation(kFrance, kRussia)->type, rtAllies);
    }
    SLDiplomacy* diplomacy(int32_t id) const { return players->getPlayerAt(id)->getDiplomacy(); }
    int32_t typeOf(int32_t a, int32_t b) const { return relations->getRelation(a, b)->type; }
    const SLMessage* lastMessage() const
    {
        // Returns null on an empty store, so callers use it only after asserting that a message
        // was added.
        return store->getMessages().empty() ? nullptr : store->getMessages().back().get();
    }

    SLMessageManager* store = nullptr;
};

TEST_F(SLDiplomacyTest, AWarDeclarationSetsBothBlocsAtWarAndPostsTheNews)
{
    struct Case {
        int32_t declaring;
        int32_t target;
        const char* key;
        std::vector<int32_t> side1;
        std::vector<int32_t> side2;
    };
    // side1 holds the declaring nation followed by its ally, and side2 holds the target with its
    // ally. Germany declaring on France brings Russia onto the target's side, and Russia declaring
    // on Germany brings France onto the declaring side.
    const Case cases[] = {
        { kGermany, kFrance, "IDS_MSG_OnWarDeclaration_1_2", { kGermany }, { kFrance, kRussia } },
        { kRussia, kGermany, "IDS_MSG_OnWarDeclaration_2_1", { kRussia, kFrance }, { kGermany } },
    };
    for (const Case& c : cases) {
        for (const int32_t ally : { kFrance, kRussia }) {
            // The first case leaves both allies at war with Germany. Without this reset, the
            // second declaration would meet an existing war and return false.
            relations->setRelationTypeMutual(ally, kGermany, rtNeutral, 0.0f);
        }
        const size_t before = store->getMessages().size();
        ASSERT_TRUE(diplomacy(c.declaring)->changeRelationWithNews(c.target, SLDiplomacy::kWarDeclaration));
        for (const int32_t ally : { kFrance, kRussia }) {
            EXPECT_EQ(typeOf(ally, kGermany), rtOpponents) << c.key;
            EXPECT_EQ(typeOf(kGermany, ally), rtOpponents) << c.key;
        }
        EXPECT_EQ(typeOf(kFrance, kRussia), rtAllies) << "the allies stay allied";
        // Exactly one message for the whole bloc war, not one for each pair of nations set at war.
        ASSERT_EQ(store->getMessages().size(), before + 1);
        const SLMessage* news = lastMessage();
        EXPECT_EQ(news->getKey(), c.key);
        EXPECT_EQ(news->getType(), 2);
        ASSERT_EQ(news->getArguments().size(), 2u);
        EXPECT_EQ(news->getArguments()[0]->name, "nation1");
        // The news names each side with getPlayersNames over the side's list, so the order of the
        // list is part of what is checked.
        EXPECT_EQ(news->getArguments()[0]->value, players->getPlayersNames(c.side1));
        EXPECT_EQ(news->getArguments()[1]->name, "nation2");
        EXPECT_EQ(news->getArguments()[1]->value, players->getPlayersNames(c.side2));
    }
}

TEST_F(SLDiplomacyTest, NoNewsWithoutAChange)
{
    struct Case {
        const char* what;
        int32_t target;
        int32_t code;
    };
    // The cases are a declaration on itself, a target id that no player has, and a code other than
    // kWarDeclaration.
    const Case cases[] = {
        { "itself", kGermany, SLDiplomacy::kWarDeclaration },
        { "no such nation", 9, SLDiplomacy::kWarDeclaration },
        { "another code", kFrance, 0 },
    };
    // Germany is at war with Russia but still neutral with France, so the later call tests an
    // existing war and the earlier cases can be checked against an unchanged France.
    relations->setRelationTypeMutual(kGermany, kRussia, rtOpponents, 0.0f);
    for (const Case& c : cases) {
        const size_t before = store->getMessages().size();
        EXPECT_FALSE(diplomacy(kGermany)->changeRelationWithNews(c.target, c.code)) << c.what;
        EXPECT_EQ(store->getMessages().size(), before) << c.what;
    }
    // None of the refused calls touched the Germany–France relation.
    EXPECT_EQ(typeOf(kGermany, kFrance), rtNeutral);
    const size_t before = store->getMessages().size();
    EXPECT_FALSE(diplomacy(kGermany)->changeRelationWithNews(kRussia, SLDiplomacy::kWarDeclaration))
        << "already at war";
    EXPECT_EQ(store->getMessages().size(), before);
}

} // namespace
