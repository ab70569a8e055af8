/*
 * Tests the zone grid that maps strategic-map positions to cities, on StrategicMapFixture with the
 * small map. Each test copies the map files into a temporary game folder and builds and loads a
 * CStrategicMap through makeMap. It then either queries the SLZoneMap that map owns or builds a
 * separate SLZoneMap from the city manager and the game params. Together the tests cover city
 * lookup by position, positions off the map, the grid file written from the zone image, how zone
 * colours are assigned to cities, scaling by the height scale variable, and zone history kept
 * through a save node and shown in hint text.
 */
#include "StrategicLevel/map/SLZoneMap.h"
#include "StrategicLevel/map/GameDate.h"
#include "foundation/log/Log.h"
#include "support/TempDir.h"

#include "StrategicLevel/map/StrategicMapFixture.h"

#include <gtest/gtest.h>

using testing_support::StrategicMapFixture;

namespace {

// Empty subclass so the fixture's folder, cvars, params and map can be used through TEST_F under
// this suite's name.
class ZoneMapTest : public StrategicMapFixture { };

} // namespace

TEST_F(ZoneMapTest, EveryCityLiesInItsOwnZoneAndTheSeaInNone)
{
    // useSmallMap has to come before makeMap: it copies the files, enters the folder, points the
    // map cvars at the files and loads the params that makeMap passes to the map.
    useSmallMap();
    makeMap();
    SLZoneMap* zones = map->getZoneMap();
    // City indices run from 0 to count-1, and each city's index must also be the id the zone map
    // reports for it.
    for (int32_t id = 0; id < map->getCityManager()->getCitiesCount(); ++id) {
        const SLCity* c = map->getCityManager()->getCityByIndex(id);
        // The city's fish position must fall in a zone whose colour belongs to that same city; the
        // streamed name shows which city failed.
        EXPECT_EQ(zones->getCityId(c->getFishPos()), id) << c->getName();
        EXPECT_EQ(zones->getCityName(c->getFishPos()), c->getName());
    }
    EXPECT_EQ(zones->getCityId(Vector3(20.0f, 0.0f, -20.0f)), -1); // sea: zone 255 has no city
    EXPECT_EQ(zones->getCityName(Vector3(20.0f, 0.0f, -20.0f)), "");
    // Positions outside the grid give -1 rather than an error.
    EXPECT_EQ(zones->getCityId(Vector3(-20.0f, 0.0f, -132.0f)), -1); // left of the map
    EXPECT_EQ(zones->getCityId(Vector3(132.0f, 0.0f, 20.0f)), -1); // above it
    int32_t x = 0;
    int32_t y = 0;
    // The expected numbers fit cells of 8 units, which is the 512-unit map (half the doubled map's
    // 1024) over 64 columns: -3/8 truncates to column 0 and counts as inside, while -20/8 leaves
    // the grid; 132/8 = 16.5 gives row 16.
    ASSERT_TRUE(zones->convertStrategMapToZoneMap(Vector3(-3.0f, 0.0f, -132.0f), x, y));
    EXPECT_EQ(x, 0); // within one cell of 0, truncated toward zero
    EXPECT_EQ(y, 16);
}

TEST_F(ZoneMapTest, AGridBuiltFromTheImageIsWrittenToTheZoneMapFile)
{
    // Zones.bin is left out, so loading has to build the grid from Zones.tga.
    useSmallMap({ "Zones.bin" });
    makeMap();
    EXPECT_EQ(map->getZoneMap()->getCityId(city("Dova")->getFishPos()), cityId("Dova"));
    // The built grid is written under the writable layer root "Local" that the fixture sets, not
    // next to the image in Data.
    const auto written = temp.path() / "Local" / "Data" / "StrategicMap" / "Zones.bin";
    ASSERT_TRUE(std::filesystem::exists(written));
    // The grid built from the image must match the shipped Zones.bin byte for byte.
    EXPECT_EQ(testing_support::readFileBytes(written),
        testing_support::readFileBytes(
            std::filesystem::path(KELMO_FIXTURES_DIR) / "StrategicSmall" / "Zones.bin"));
    // The next map reads the written grid.
    map.reset();
    // With the image gone, the zone grid can only come from the file the first load wrote.
    std::filesystem::remove(mapFolder() / "Zones.tga");
    map = std::make_unique<CStrategicMap>(nullptr, params);
    ASSERT_TRUE(map->load());
    EXPECT_EQ(map->getZoneMap()->getCityId(city("Esta")->getFishPos()), cityId("Esta"));
}

TEST_F(ZoneMapTest, WithoutACityManagerNoZoneBelongsToACity)
{
    useSmallMap();
    makeMap();
    QCC::LogCapture log;
    // A null city manager is logged and leaves every zone without a city, but the grid itself
    // still loads.
    SLZoneMap zones(nullptr, params);
    EXPECT_TRUE(log.contains("no city manager"));
    EXPECT_EQ(zones.getZoneCity(0), -1);
    EXPECT_EQ(zones.getWidth(), 64); // the grid itself is there
}

TEST_F(ZoneMapTest, ZoneColoursOutsideTheTableAreIgnoredAndTheLaterCityWins)
{
    useSmallMap();
    makeMap();
    const Attr::AttributeHandle table = Attr::getChild(params, "StrategicCitiesStartParams");
    // 300 names no zone of the table, so Alba's entry is dropped.
    Attr::findPath(table, "Alba.ZoneColour")->setValueString("300");
    Attr::findPath(table, "Cora.ZoneColour")->setValueString("1"); // Bria's too; Cora comes later
    Attr::createChild(table, Attr::TYPE_OBJECT, "Nowhere"); // no city of the manager
    Attr::createChild(Attr::getChild(table, "Nowhere"), Attr::TYPE_INTEGER, "ZoneColour")
        ->setValueString("5");
    // This second zone map is built from the edited params; the loaded map keeps the zones it
    // built before the edits.
    const SLZoneMap zones(map->getCityManager(), params);
    // After the edits no city is given zone 0.
    EXPECT_EQ(zones.getZoneCity(0), -1);
    EXPECT_EQ(zones.getZoneCity(1), cityId("Cora"));
    // The entry "Nowhere" names no city of the manager, so zone 5 stays with Fira.
    EXPECT_EQ(zones.getZoneCity(5), cityId("Fira"));
}

TEST_F(ZoneMapTest, TheScaleFollowsEachMap)
{
    useSmallMap();
    makeMap();
    // At scale 1, position (132, -132) lies in Alba's zone.
    EXPECT_EQ(map->getZoneMap()->getCityId(Vector3(132.0f, 0.0f, -132.0f)), cityId("Alba"));
    map.reset();
    // The same grid over a map twice as large.
    testing_support::SavedCVar scale(cv_ai_slMapHeightScale);
    // Doubling the height scale doubles the map's extent while the same 64-column grid covers it,
    // so each cell spans twice the distance and Alba's zone moves to (264, -264).
    cv_ai_slMapHeightScale->setFromString("2");
    map = std::make_unique<CStrategicMap>(nullptr, params);
    ASSERT_TRUE(map->load());
    EXPECT_FLOAT_EQ(map->getWidth(), 1024.0f);
    EXPECT_EQ(map->getZoneMap()->getCityId(Vector3(264.0f, 0.0f, -264.0f)), cityId("Alba"));
    EXPECT_EQ(map->getZoneMap()->getCityId(Vector3(132.0f, 0.0f, -132.0f)), -1); // sea now
}

TEST_F(ZoneMapTest, HistoryRoundTripsThroughTheSaveNode)
{
    useSmallMap();
    makeMap();
    SLZoneMap* zones = map->getZoneMap();
    SLZoneHistoryRecord battle;
    battle.date = makeDate(1914, 8, 4);
    battle.type = SLZoneHistoryRecord::Battle;
    battle.winnerPlayerId = 1;
    battle.loserPlayerId = 0;
    // Records are kept per zone key and appended in call order, so Alba gets the battle at index 0
    // and the capture at index 1.
    zones->addZoneHistoryRecord("IDS_Alba", battle);
    SLZoneHistoryRecord capture = battle;
    capture.type = SLZoneHistoryRecord::Capture;
    capture.date = makeDate(1915, 1, 2);
    zones->addZoneHistoryRecord("IDS_Alba", capture);
    zones->addZoneHistoryRecord("IDS_Cora", battle);
    zones->addZoneHistoryRecord("", battle); // ignored
    // The empty key gets no history at all.
    EXPECT_EQ(zones->getZoneHistory(""), nullptr);

    const Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    // The history is written under an SLZoneMap child, with one object per zone key and that
    // zone's records as children named by their index.
    zones->storeHistory(module);
    const Attr::AttributeHandle& alba = Attr::findPath(module, "SLZoneMap.IDS_Alba");
    ASSERT_TRUE(alba);
    // Record 1 is the capture, and its type is stored as the integer 2.
    EXPECT_EQ(Attr::getIntegerValue(Attr::findPath(alba, "1.Type"), -1), 2);
    // The winner's id is saved under the name WonPlayerId.
    EXPECT_EQ(Attr::getIntegerValue(Attr::findPath(alba, "0.WonPlayerId"), -1), 1);
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(alba, "1.Date"), ""), "1915 1 2 6 0 0 0 0");

    // A fresh zone map is used, so the checks below can only pass through restoreHistory.
    SLZoneMap other(map->getCityManager(), params);
    // A node with no SLZoneMap child makes the restore fail.
    EXPECT_FALSE(other.restoreHistory(Attr::createAttribute("empty", Attr::TYPE_OBJECT)));
    ASSERT_TRUE(other.restoreHistory(module));
    const auto* restored = other.getZoneHistory("IDS_Alba");
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->size(), 2u);
    EXPECT_EQ((*restored)[1].type, SLZoneHistoryRecord::Capture);
    EXPECT_EQ((*restored)[1].date.wYear, 1915);
    EXPECT_EQ((*restored)[0].loserPlayerId, 0);
    ASSERT_NE(other.getZoneHistory("IDS_Cora"), nullptr);
}

TEST_F(ZoneMapTest, RestoreReadsAsManyRecordsAsChildrenByTheirIndices)
{
    useSmallMap();
    makeMap();
    const Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    // A hand-made save for one zone holds records "0" and "2" but no "1".
    const Attr::AttributeHandle zone = Attr::createChild(
        Attr::createChild(module, Attr::TYPE_OBJECT, "SLZoneMap"), Attr::TYPE_OBJECT, "IDS_Bria");
    Attr::createChild(Attr::createChild(zone, Attr::TYPE_OBJECT, "0"), Attr::TYPE_INTEGER, "Type")
        ->setValueString("4");
    Attr::createChild(Attr::createChild(zone, Attr::TYPE_OBJECT, "2"), Attr::TYPE_INTEGER, "Type")
        ->setValueString("3");
    SLZoneMap* zones = map->getZoneMap();
    ASSERT_TRUE(zones->restoreHistory(module));
    const auto* history = zones->getZoneHistory("IDS_Bria");
    ASSERT_NE(history, nullptr);
    // The record count comes from the number of children, which is 2, and records are read by the
    // indices 0 and 1, so the node "2" is never read.
    ASSERT_EQ(history->size(), 2u);
    EXPECT_EQ((*history)[0].type, 4);
    EXPECT_EQ((*history)[1].type, 0); // from "1", which is missing
}

TEST_F(ZoneMapTest, HintHasOneLineARecordOfAKnownType)
{
    useSmallMap();
    makeMap();
    SLZoneMap* zones = map->getZoneMap();
    WString text = u"Alba";
    // With no history for the zone, the text is left as it was.
    zones->appendZoneHistoryHint("IDS_Alba", text);
    EXPECT_EQ(text, u"Alba"); // no history: nothing
    SLZoneHistoryRecord record;
    // Types 0 to 4 each add a line to the hint and 9 adds none; each record's winner is the
    // Neutral player.
    for (int32_t type : { 0, 1, 2, 3, 4, 9 }) {
        record.type = type;
        record.winnerPlayerId = players->getPlayerIdByNation("Neutral");
        zones->addZoneHistoryRecord("IDS_Alba", record);
    }
    zones->appendZoneHistoryHint("IDS_Alba", text);
    // The hint has to start with the original text followed by "\n \n".
    EXPECT_EQ(text.rfind(u"Alba\n \n", 0), 0u);
    // Two newlines come from that separator and five from the records of known types.
    EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 2 + 5);
}
