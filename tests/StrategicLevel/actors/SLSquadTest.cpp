// Squads and their units: healing and growth, the means and setters, and
// the squad node with its units as blobs and as objects.
#include "SquadsTestSupport.h"

#include "foundation/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace squads_test {
namespace {

class SLSquadTest : public SquadsTest { };

// A binary attribute holding exactly these bytes.
Attr::AttributeHandle binaryChild(
    const Attr::AttributeHandle& parent, const std::string& name, const std::vector<uint8_t>& bytes)
{
    // The given bytes are copied verbatim into a fresh chunk, so tests can hand restore blobs of
    // any length or content.
    SharedPtr<QCC::DataChunk> chunk(new QCC::DataChunk());
    EXPECT_TRUE(chunk->allocate(static_cast<uint32_t>(bytes.size())));
    std::memcpy(chunk->data, bytes.data(), bytes.size());
    Attr::AttributeHandle child = Attr::createChild(parent, Attr::TYPE_BINARY, name);
    // The child was created as TYPE_BINARY, so the cast to that typed attribute matches; its value
    // takes the shared chunk.
    static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(child.get())->value->set(chunk);
    return child;
}

} // namespace

TEST_F(SLSquadTest, NewUnitsStartFromTheTable)
{
    std::unique_ptr<SLSquad> squad = makeSquad("Tank_France");
    ASSERT_EQ(squad->getUnitsCount(), 2);
    const SLSquadUnit& unit = *squad->getUnits()[0];
    // Tank units start at a health of 2 rather than 1, with morale and ammo full and stamina at 0.
    EXPECT_FLOAT_EQ(unit.Health, 2.0f);
    EXPECT_FLOAT_EQ(unit.Experience, 0.0f);
    EXPECT_FLOAT_EQ(unit.Moral, 1.0f);
    EXPECT_FLOAT_EQ(unit.Ammo, 1.0f);
    EXPECT_FLOAT_EQ(unit.Stamina, 0.0f);
    // The tank squad holds two units, so a third addUnit is refused with null.
    EXPECT_EQ(squad->addUnit(), nullptr); // full
    EXPECT_EQ(squad->getArmy(), nullptr);
}

TEST_F(SLSquadTest, HealsATenthADayAndStopsAtFullHealth)
{
    std::unique_ptr<SLSquad> squad = makeSquad("Guard_France"); // 10 days, health 1
    SLSquadUnit& unit = *squad->getUnits()[0];
    unit.Health = 0.35f;
    // One day heals a tenth: 0.35 + 0.1 = 0.45.
    squad->dailyUpdate();
    EXPECT_NEAR(unit.Health, 0.45f, 1e-6f);
    // Twenty more days would add 2.0, but health stops at the full 1.0.
    for (int day = 0; day < 20; ++day) {
        squad->dailyUpdate();
    }
    EXPECT_FLOAT_EQ(unit.Health, 1.0f);
}

TEST_F(SLSquadTest, RegainsAUnitEveryProductionTime)
{
    // createSquad gives an empty squad, and eight units leave it two short of the guard's size of
    // ten.
    std::unique_ptr<SLSquad> squad(squads->createSquad("Guard_France"));
    for (int i = 0; i < 8; ++i) {
        squad->addUnit();
    }
    // With a production time of 10 days, nine days add nothing and the tenth adds a ninth unit;
    // ten more days fill the squad, and later days add nothing past its size.
    for (int day = 1; day <= 9; ++day) {
        squad->dailyUpdate();
    }
    EXPECT_EQ(squad->getUnitsCount(), 8);
    squad->dailyUpdate();
    EXPECT_EQ(squad->getUnitsCount(), 9);
    for (int day = 1; day <= 10; ++day) {
        squad->dailyUpdate();
    }
    EXPECT_EQ(squad->getUnitsCount(), 10);
    for (int day = 1; day <= 30; ++day) {
        squad->dailyUpdate();
    }
    EXPECT_EQ(squad->getUnitsCount(), 10);
}

TEST_F(SLSquadTest, AProductionTimeOfZeroNeitherHealsNorGrowsAndIsLoggedOnce)
{
    std::unique_ptr<SLSquad> squad(squads->createSquad("Militia_Russia"));
    // No "SquadSize" makes no units; give it one by hand through a restore.
    Attr::AttributeHandle node = Attr::createAttribute("Squad0", Attr::TYPE_OBJECT);
    squad->store(false, node);
    // The stored count is edited to 1 and a Unit0 child at half health is added, then the node is
    // restored as a fresh squad.
    Attr::findChild(node, "CountUnits")->setValueString("1");
    Attr::AttributeHandle unit = Attr::createChild(node, Attr::TYPE_OBJECT, "Unit0");
    Attr::createChild(unit, Attr::TYPE_FLOAT, "Health")->setValueString("0.5");
    squad->restore(node, true);
    ASSERT_EQ(squad->getUnitsCount(), 1);

    // Log lines are captured only from here, so just the daily updates are counted.
    QCC::LogCapture log;
    for (int day = 0; day < 3; ++day) {
        squad->dailyUpdate();
    }
    // Three days leave health at 0.5 and the progress finite, and the zero production time is
    // logged once with the type name, not once per day.
    EXPECT_FLOAT_EQ(squad->getUnits()[0]->Health, 0.5f);
    EXPECT_TRUE(std::isfinite(squad->reinforcementProgress));
    EXPECT_EQ(log.count(), 1u);
    EXPECT_TRUE(log.contains("Militia_Russia"));
}

TEST_F(SLSquadTest, DeadUnitsAndMeans)
{
    // A squad straight from createSquad has no units: it counts as dead and both of its means are
    // 0.
    std::unique_ptr<SLSquad> empty(squads->createSquad("Infantry_France"));
    EXPECT_TRUE(empty->isDead());
    EXPECT_FLOAT_EQ(empty->getAverageMoral(), 0.0f);
    EXPECT_FLOAT_EQ(empty->getAverageExperience(), 0.0f);

    std::unique_ptr<SLSquad> squad = makeSquad("Guard_France");
    EXPECT_FALSE(squad->isDead());
    for (int i = 0; i < 4; ++i) {
        // A health of 0.0009 counts as dead, though it is not zero.
        squad->getUnits()[static_cast<size_t>(i)]->Health = 0.0009f;
    }
    squad->getUnits()[9]->Experience = 0.6f;
    EXPECT_EQ(squad->countDeadUnits(), 4);
    // The means run over all ten units, dead ones included: 0.6 / 10 = 0.06, and the health ratio
    // is (6 × 1 + 4 × 0.0009) / 10.
    EXPECT_FLOAT_EQ(squad->getAverageExperience(), 0.06f);
    EXPECT_NEAR(squad->getHealthRatio(), (6.0f + 4 * 0.0009f) / 10.0f, 1e-6f);
    // Removing the four dead units keeps the survivors in order, so the unit that was tenth is now
    // sixth, at index 5.
    EXPECT_EQ(squad->removeDeadUnits(), 4);
    EXPECT_EQ(squad->getUnitsCount(), 6);
    EXPECT_FLOAT_EQ(squad->getUnits()[5]->Experience, 0.6f);
    // kill leaves the squad dead.
    squad->kill();
    EXPECT_TRUE(squad->isDead());
}

TEST_F(SLSquadTest, MoraleAndAmmunitionStayInTheirRange)
{
    std::unique_ptr<SLSquad> squad = makeSquad("Infantry_France");
    // With false, setMoral sets the value and clamps 1.5 to 1; with true it adds, so -0.25 gives
    // 0.75.
    squad->setMoral(1.5f, false);
    EXPECT_FLOAT_EQ(squad->getAverageMoral(), 1.0f);
    squad->setMoral(-0.25f, true);
    EXPECT_FLOAT_EQ(squad->getAverageMoral(), 0.75f);
    // Minus 200 percent would go below zero and is held at 0.
    squad->addMoralPercent(-200.0f);
    EXPECT_FLOAT_EQ(squad->getAverageMoral(), 0.0f);
    squad->applyAmmoFactor(0.5f);
    EXPECT_FLOAT_EQ(squad->getUnits()[0]->Ammo, 0.5f);
    // A negative factor brings ammunition to 0, not below.
    squad->applyAmmoFactor(-1.0f);
    EXPECT_FLOAT_EQ(squad->getUnits()[0]->Ammo, 0.0f);
}

TEST_F(SLSquadTest, UnitsRoundTripAsBlobsAndAsObjects)
{
    // The whole round trip runs once as binary blobs and once as attribute objects, and both must
    // restore the same unit values.
    for (bool binary : { true, false }) {
        std::unique_ptr<SLSquad> squad = makeSquad("Tank_France");
        SLSquadUnit& unit = *squad->getUnits()[1];
        unit.Health = 0.3125f;
        unit.Experience = 0.7f;
        unit.Moral = 0.2f;
        unit.Stamina = 5.5f;
        // The tactic flag is set before storing to show that store does not write it back.
        squad->setFlag(SLSQUAD_TACTIC, true);
        Attr::AttributeHandle node = Attr::createAttribute("Squad0", Attr::TYPE_OBJECT);
        squad->store(binary, node);
        EXPECT_EQ(Attr::findChild(node, "Unit1")->getType(), binary ? Attr::TYPE_BINARY : Attr::TYPE_OBJECT);
        if (binary) {
            const SharedPtr<QCC::DataChunk> bytes
                = Attr::findChild(node, "Unit1")->getValue<Attr::TYPE_BINARY>();
            // In binary form the second unit is a 19-byte blob, and only its first three bytes are
            // checked.
            ASSERT_EQ(bytes->size, 19u);
            EXPECT_EQ(bytes->data[0], 0);
            EXPECT_EQ(bytes->data[1], 16);
            EXPECT_EQ(bytes->data[2], 0);
        }
        std::unique_ptr<SLSquad> copy(squads->createSquad("Tank_France"));
        ASSERT_TRUE(copy->restore(node, true));
        // restore takes the id from the node, so the copy gets the original squad's id.
        EXPECT_EQ(copy->getId(), squad->getId());
        ASSERT_EQ(copy->getUnitsCount(), 2);
        const SLSquadUnit& back = *copy->getUnits()[1];
        // Exact equality: the values must come back bit for bit, without rounding.
        EXPECT_EQ(back.Health, unit.Health);
        EXPECT_EQ(back.Experience, unit.Experience);
        EXPECT_EQ(back.Moral, unit.Moral);
        EXPECT_EQ(back.Stamina, unit.Stamina);
        // "Tactic" is only read: written by the tactical level.
        EXPECT_FALSE(copy->testFlag(SLSQUAD_TACTIC));
    }
}

TEST_F(SLSquadTest, ARestoreKeepsThePresentUnitsInOrder)
{
    std::unique_ptr<SLSquad> squad = makeSquad("Guard_France");
    // The first five units get experience 0, 0.1, 0.2, 0.3 and 0.4 so they can be told apart after
    // the restore.
    for (int j = 0; j < 5; ++j) {
        squad->getUnits()[static_cast<size_t>(j)]->Experience = 0.1f * static_cast<float>(j);
    }
    Attr::AttributeHandle node = Attr::createAttribute("Squad0", Attr::TYPE_OBJECT);
    squad->store(true, node);
    // The node now claims five units and carries a Tactic child, which restore reads even though
    // store never writes it.
    Attr::findChild(node, "CountUnits")->setValueString("5");
    Attr::createChild(node, Attr::TYPE_BOOLEAN, "Tactic")->setValueString("true");
    // The same node without "Unit3" (units 5 to 9 lie beyond the count).
    Attr::AttributeHandle gap = Attr::createAttribute("Squad1", Attr::TYPE_OBJECT);
    // Every child except Unit3 is copied into a second node, leaving a gap among the five claimed
    // units.
    for (auto child = Attr::childrenBegin(node); child != Attr::childrenEnd(node); ++child) {
        if (child->first != "Unit3") {
            Attr::addChild(gap, child->second);
        }
    }

    std::unique_ptr<SLSquad> copy(squads->createSquad("Guard_France"));
    QCC::LogCapture log;
    copy->restore(gap, true);
    // Four units come back in stored order, closed up over the gap: 0, 0.1, 0.2, then 0.4 from
    // Unit4, and the log reports 4 of 5.
    ASSERT_EQ(copy->getUnitsCount(), 4);
    const float expected[] = { 0.0f, 0.1f, 0.2f, 0.4f };
    for (size_t j = 0; j < 4; ++j) {
        EXPECT_FLOAT_EQ(copy->getUnits()[j]->Experience, expected[j]);
    }
    EXPECT_TRUE(copy->testFlag(SLSQUAD_TACTIC));
    EXPECT_TRUE(log.contains("4 of its 5 units"));

    // In place: the existing units take the stored values; a missing child
    // leaves its unit alone.
    copy->getUnits()[3]->Experience = 0.9f;
    // Restoring with false updates the existing units in place by index.
    copy->restore(gap, false);
    EXPECT_FLOAT_EQ(copy->getUnits()[3]->Experience, 0.9f);
    EXPECT_FLOAT_EQ(copy->getUnits()[2]->Experience, 0.2f);
}

TEST_F(SLSquadTest, BadUnitDataGivesALogLineAndASaneSquad)
{
    // The squad node is built by hand, with a count far beyond the two units present.
    Attr::AttributeHandle node = Attr::createAttribute("Squad0", Attr::TYPE_OBJECT);
    Attr::createChild(node, Attr::TYPE_STRING, "Type")->setValueString("Infantry_France");
    Attr::createChild(node, Attr::TYPE_INTEGER, "CountUnits")->setValueString("2000000000");
    // Its length runs past its bytes.
    binaryChild(node, "Unit0", { 0, 16, 0, 0, 0, 128, 63 });
    // A short but honest payload: the missing fields read as 0.
    binaryChild(node, "Unit1", { 0, 4, 0, 0, 0, 128, 63 });
    std::unique_ptr<SLSquad> squad(squads->createSquad("Infantry_France"));
    QCC::LogCapture log;
    squad->restore(node, true);
    // Only the units present are created, not two billion; the overlong blob leaves its unit at
    // health 0, and the short one is read as far as it goes, giving health 1 and morale 0.
    ASSERT_EQ(squad->getUnitsCount(), 2);
    EXPECT_FLOAT_EQ(squad->getUnits()[0]->Health, 0.0f);
    EXPECT_FLOAT_EQ(squad->getUnits()[1]->Health, 1.0f);
    EXPECT_FLOAT_EQ(squad->getUnits()[1]->Moral, 0.0f);
    EXPECT_TRUE(log.contains("claims 16 payload bytes"));
    EXPECT_TRUE(log.contains("2 of its 2000000000 units"));
}

} // namespace squads_test
