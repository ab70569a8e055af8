// The army's node: save games (binary units, rebuilt squads), the battle
// hand-over (object units, results read in place), older saves and bad data.
#include "SquadsTestSupport.h"

#include "StrategicLevel/cities/SLFortification.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

namespace squads_test {
namespace {

// Fixture helpers: saved stores an army under a fresh object node, and describe flattens an army
// into text for comparison.
class SLArmySaveTest : public SquadsTest {
protected:
    Attr::AttributeHandle saved(const SLArmy& army, bool binary)
    {
        Attr::AttributeHandle parent = Attr::createAttribute("Person_0", Attr::TYPE_OBJECT);
        // The binary flag picks between two forms: the save-game form, with packed units, or the
        // battle form, where each unit is an object node.
        army.store(binary, parent);
        return parent;
    }

    // Each squad's type, id and units, in order.
    static std::string describe(const SLArmy& army)
    {
        std::string text;
        for (const SLSquad* squad : army.getSquads()) {
            // The squad id is part of the text, so equal descriptions mean restore kept each
            // squad's id as well as its units.
            text += squad->getParams()->name + "#" + std::to_string(squad->getId()) + ":";
            for (const auto& unit : squad->getUnits()) {
                text += std::to_string(unit->Health) + "/" + std::to_string(unit->Experience) + "/"
                    + std::to_string(unit->Moral) + "/" + std::to_string(unit->Stamina) + " ";
            }
        }
        return text;
    }
};

} // namespace

TEST_F(SLArmySaveTest, StoreAndRestoreGiveTheSameArmyButANewIdentifier)
{
    SLArmy army;
    army.setPlayer(kGermany);
    army.addSquads("Infantry_Germany|3 Infantry_France Bomber_France");
    // Unit values are changed on several squads so that any field lost in the round trip shows up
    // in the comparison below.
    army.getSquads()[1]->getUnits()[4]->Health = 0.25f;
    army.getSquads()[2]->getUnits()[0]->Experience = 0.5f;
    army.getSquads()[3]->removeDeadUnits();
    army.getSquads()[3]->getUnits()[2]->Stamina = 3.0f;
    army.MisinformationFactor = 0.75f;
    army.SquadsLimit = 40;
    army.ArtSupportBonus = 2;
    const Attr::AttributeHandle parent = saved(army, true);
    const Attr::AttributeHandle node = Attr::findChild(parent, "Army");
    ASSERT_TRUE(node);
    const SharedPtr<QCC::DataChunk> blob = Attr::findChild(node, "SLArmy")->getValue<Attr::TYPE_BINARY>();
    // The blob is fixed at 11 bytes here. Index 1 is the byte that the bad-data test below sets to
    // 200, which makes restore report a payload of 200 bytes.
    ASSERT_EQ(blob->size, 11u);
    EXPECT_EQ(blob->data[1], 8);
    // CountSquads counts all five squads, the bomber included.
    EXPECT_EQ(Attr::getIntegerValue(Attr::findChild(node, "CountSquads"), 0), 5);
    // The saved SLUniq is the army's own, yet restore hands the copy a new one, as checked below.
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(node, "SLUniq"), ""), army.getUniq());

    SLArmy copy;
    ASSERT_TRUE(copy.restore(parent, true));
    EXPECT_EQ(describe(copy), describe(army));
    EXPECT_EQ(copy.getPlayerId(), kGermany);
    EXPECT_FLOAT_EQ(copy.MisinformationFactor, 0.75f);
    EXPECT_EQ(copy.SquadsLimit, 40);
    EXPECT_EQ(copy.ArtSupportBonus, 2);
    EXPECT_NE(copy.getUniq(), army.getUniq());
    // The bomber goes back into the plane list, so restore sorts squads by kind rather than only
    // filling one list.
    EXPECT_EQ(copy.getSquadLists().getListCount(SLArmySquads::kPlane), 1);
    for (const SLSquad* squad : copy.getSquads()) {
        EXPECT_EQ(squad->getArmy(), &copy);
    }

    // A second restore rebuilds rather than adds.
    ASSERT_TRUE(copy.restore(parent, true));
    EXPECT_EQ(copy.getCount(), 5);
    // A parent without an "Army" child fails and leaves the 5 squads in place.
    EXPECT_FALSE(copy.restore(Attr::createAttribute("Empty", Attr::TYPE_OBJECT), true));
    EXPECT_EQ(copy.getCount(), 5);
}

TEST_F(SLArmySaveTest, AnArmyAboveItsLimitComesBackWhole)
{
    SLArmy army;
    army.addSquads("Infantry_France|12");
    // The limit is lowered only after the 12 squads are in.
    army.SquadsLimit = 10;
    SLArmy copy;
    // Restore does not cut the army down to its saved limit of 10. Only the next dailyUpdate sheds
    // the two extra squads.
    ASSERT_TRUE(copy.restore(saved(army, true), true));
    EXPECT_EQ(copy.getCount(), 12);
    copy.dailyUpdate();
    EXPECT_EQ(copy.getCount(), 10);
}

TEST_F(SLArmySaveTest, OlderSavesKeepTheirValuesAsNamedKeys)
{
    // An older save: no blob, just named keys under "Army".
    Attr::AttributeHandle parent = Attr::createAttribute("City", Attr::TYPE_OBJECT);
    Attr::AttributeHandle node = Attr::createChild(parent, Attr::TYPE_OBJECT, "Army");
    Attr::createChild(node, Attr::TYPE_FLOAT, "MisinformationFactor")->setValueString("0.5");
    Attr::createChild(node, Attr::TYPE_INTEGER, "SquadsLimit")->setValueString("30");
    SLArmy army;
    ASSERT_TRUE(army.restore(parent, true));
    EXPECT_FLOAT_EQ(army.MisinformationFactor, 0.5f);
    EXPECT_EQ(army.SquadsLimit, 30);
    // Keys the old save lacks keep their defaults: no art bonus and no nation.
    EXPECT_EQ(army.ArtSupportBonus, 0);
    EXPECT_EQ(army.getPlayerId(), -1);

    // A city's garrison without a stored nation takes the city's.
    SLCity* paris = addCity("Paris", kFrance, 0.0f);
    // Clearing the garrison's nation leaves the city as the only source for it after restore.
    paris->getArmy()->PlayerId = -1;
    ASSERT_TRUE(paris->getArmy()->restore(parent, true));
    EXPECT_EQ(paris->getArmy()->getPlayerId(), kFrance);
}

TEST_F(SLArmySaveTest, ArtilleryStrikesAreClampedToTheFortificationMaximum)
{
    testing_support::SavedCVar keep(cv_ai_slFortStrikeMax);
    cv_ai_slFortStrikeMax->setFromString("5");
    SLFortification fort;
    // Each pair is the stored strike count and the value expected after restore: 7 is clamped to
    // 5, 3 stays, and -2 is raised to 0.
    const std::pair<float, float> cases[] = { { 7.0f, 5.0f }, { 3.0f, 3.0f }, { -2.0f, 0.0f } };
    for (const auto& [stored, expected] : cases) {
        fort.ArtStrikesCount = stored;
        fort.BuildingTimer = 0;
        const Attr::AttributeHandle parent = saved(*fort.getArmy(), true);
        // SupportArt is saved as the unclamped count cut to an integer; the clamp happens only on
        // restore.
        EXPECT_EQ(Attr::getIntegerValue(Attr::findChild(Attr::findChild(parent, "Army"), "SupportArt"), 0),
            static_cast<int32_t>(stored));
        // Resetting to 1 before restore shows that the value read comes from the save, not from
        // what was left.
        fort.ArtStrikesCount = 1.0f;
        ASSERT_TRUE(fort.getArmy()->restore(parent, true));
        EXPECT_FLOAT_EQ(fort.ArtStrikesCount, expected) << stored;
    }
    // An unbuilt, hidden fortification lends no artillery.
    fort.ArtStrikesCount = 4.0f;
    fort.BuildingTimer = 3;
    fort.figureShown = false;
    const Attr::AttributeHandle parent = saved(*fort.getArmy(), true);
    // The lookup default of -1 shows that the key is still written, holding 0.
    EXPECT_EQ(Attr::getIntegerValue(Attr::findChild(Attr::findChild(parent, "Army"), "SupportArt"), -1), 0);
}

TEST_F(SLArmySaveTest, PlaneSupportCountsEachTypeOfEachKind)
{
    SLArmy army;
    army.addSquads("Bomber_Heavy_France Bomber_France|2 Scout_France Infantry_France");
    // Two bomber types (one with two squads), a scout and an infantry squad. Only the plane squads
    // appear under PlaneSupport.
    const Attr::AttributeHandle planes = Attr::findPath(saved(army, true), "Army.PlaneSupport");
    ASSERT_TRUE(planes);
    // Each type is written once as "type|count". Bomber_France is Plane0 even though
    // Bomber_Heavy_France was added first.
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(planes, "SupportBomber.Plane0"), ""), "Bomber_France|2");
    EXPECT_EQ(
        Attr::getStringValue(Attr::findPath(planes, "SupportBomber.Plane1"), ""), "Bomber_Heavy_France|1");
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(planes, "SupportScout.Plane0"), ""), "Scout_France|1");
    // The fighter kind still gets its node, left empty.
    EXPECT_EQ(Attr::childCount(Attr::findChild(planes, "SupportFighter")), 0u);
}

TEST_F(SLArmySaveTest, ABattleResultUpdatesTheSameSquadsInPlace)
{
    SLArmy army;
    army.addSquads("Infantry_France|3");
    const std::vector<SLSquad*> before = army.getSquads();
    // With binary false each unit is its own object node, so the edits below can set single unit
    // fields by path.
    const Attr::AttributeHandle parent = saved(army, false);
    const Attr::AttributeHandle squadsNode = Attr::findPath(parent, "Army.ArmySquads");
    EXPECT_EQ(Attr::findPath(squadsNode, "Squad0.Unit0")->getType(), Attr::TYPE_OBJECT);
    // The battle reports on the first two squads only.
    Attr::findPath(squadsNode, "Squad0.Unit3.Health")->setValueString("0");
    Attr::findPath(squadsNode, "Squad1.Unit0.Experience")->setValueString("0.5");
    Attr::createChild(Attr::findChild(squadsNode, "Squad1"), Attr::TYPE_BOOLEAN, "Tactic")
        ->setValueString("true");
    // The battle result is a Side0 node holding only Squad0 and Squad1 under Army.ArmySquads.
    Attr::AttributeHandle result = Attr::createAttribute("Side0", Attr::TYPE_OBJECT);
    Attr::AttributeHandle resultArmy = Attr::createChild(result, Attr::TYPE_OBJECT, "Army");
    Attr::AttributeHandle resultSquads = Attr::createChild(resultArmy, Attr::TYPE_OBJECT, "ArmySquads");
    Attr::addChild(resultSquads, Attr::findChild(squadsNode, "Squad0"));
    Attr::addChild(resultSquads, Attr::findChild(squadsNode, "Squad1"));
    // Squad 2 is changed after the save and is absent from the result, so its 0.5 health surviving
    // shows that restore leaves unreported squads alone.
    army.getSquads()[2]->getUnits()[0]->Health = 0.5f;

    ASSERT_TRUE(army.restore(result, false));
    // The same squad objects are kept and updated in place, not rebuilt.
    EXPECT_EQ(army.getSquads(), before);
    EXPECT_FLOAT_EQ(before[0]->getUnits()[3]->Health, 0.0f);
    EXPECT_FLOAT_EQ(before[1]->getUnits()[0]->Experience, 0.5f);
    EXPECT_TRUE(before[1]->testFlag(SLSQUAD_TACTIC));
    EXPECT_FLOAT_EQ(before[2]->getUnits()[0]->Health, 0.5f);
}

TEST_F(SLArmySaveTest, BadSquadsAreSkippedWithALogLineAndTheRestLoaded)
{
    SLArmy army;
    army.addSquads("Infantry_France|2 Tank_France");
    const Attr::AttributeHandle parent = saved(army, true);
    const Attr::AttributeHandle squadsNode = Attr::findPath(parent, "Army.ArmySquads");
    // Squad0 now names a type that does not exist.
    Attr::findPath(squadsNode, "Squad0.Type")->setValueString("Zeppelin_Germany");
    // The tank moves to index 7: a gap after the infantry.
    Attr::AttributeHandle tank = Attr::findChild(squadsNode, "Squad2");
    Attr::AttributeHandle moved = tank->clone("Squad7", true);
    Attr::AttributeHandle rebuilt = Attr::createAttribute("ArmySquads", Attr::TYPE_OBJECT);
    Attr::addChild(rebuilt, Attr::findChild(squadsNode, "Squad0"));
    Attr::addChild(rebuilt, Attr::findChild(squadsNode, "Squad1"));
    Attr::addChild(rebuilt, moved);
    Attr::createChild(rebuilt, Attr::TYPE_OBJECT, "Squad3"); // no type
    // The rebuilt list holds the bad Squad0, the good Squad1, the tank as Squad7 and the typeless
    // Squad3, and it is swapped in for the saved ArmySquads.
    Attr::findChild(parent, "Army")->getValue<Attr::TYPE_OBJECT>()->replace(rebuilt);
    // A blob whose length runs past its bytes keeps the army's values.
    Attr::AttributeHandle blob = Attr::findPath(parent, "Army.SLArmy");
    blob->getValue<Attr::TYPE_BINARY>()->data[1] = 200;

    SLArmy copy;
    // A preset limit of 45 shows whether the blob's values were used.
    copy.SquadsLimit = 45;
    QCC::LogCapture log;
    // Restore still succeeds. Of the four entries only Squad1's infantry and Squad7's tank load,
    // in that order.
    ASSERT_TRUE(copy.restore(parent, true));
    ASSERT_EQ(copy.getCount(), 2);
    EXPECT_EQ(copy.getSquads()[0]->getParams()->name, "Infantry_France");
    EXPECT_EQ(copy.getSquads()[1]->getParams()->name, "Tank_France");
    // The overlong blob was set aside, so the limit stays at the preset 45.
    EXPECT_EQ(copy.SquadsLimit, 45);
    EXPECT_TRUE(log.contains("unknown type \"Zeppelin_Germany\""));
    EXPECT_TRUE(log.contains("\"Squad3\" names no squad type"));
    EXPECT_TRUE(log.contains("gaps"));
    EXPECT_TRUE(log.contains("claims 200 payload bytes"));
}

} // namespace squads_test
