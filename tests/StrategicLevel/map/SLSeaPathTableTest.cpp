/*
 * Checks the sea route table, a square grid of optional routes between cities that is written as
 * records and read back against the cities' current positions. Records come in row-major order,
 * each a little-endian header of from, to and point count followed by that many points of three
 * floats. A read whose city count, route ends, counts or length do not fit reports Stale. The
 * fixture tests check that the map builds the table, writes it to the writable layer, reads it on
 * the next load, and rebuilds or carries on when the file is stale or cannot be written.
 */
#include "StrategicLevel/map/SLSeaPathTable.h"
#include "foundation/files/ByteOrder.h"
#include "foundation/log/Log.h"
#include "support/TempDir.h"

#include "StrategicLevel/map/StrategicMapFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using testing_support::StrategicMapFixture;

namespace {

// One decoded record: source and target city ids and the route's points.
struct Record {
    int32_t from, to;
    std::vector<Vector3> points;
};

// Decodes records until fewer than 12 bytes remain for a header; a point count that runs past the
// end stops at the last whole point instead of failing.
std::vector<Record> records(const std::string& bytes)
{
    std::vector<Record> out;
    size_t at = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    while (at + 12 <= bytes.size()) {
        Record r { static_cast<int32_t>(readU32LE(p + at)), static_cast<int32_t>(readU32LE(p + at + 4)), {} };
        const uint32_t n = readU32LE(p + at + 8);
        at += 12;
        for (uint32_t k = 0; k < n && at + 12 <= bytes.size(); ++k, at += 12) {
            float xyz[3];
            // Points are copied as raw floats in host byte order, unlike the little-endian header.
            std::memcpy(xyz, p + at, 12);
            r.points.emplace_back(xyz[0], xyz[1], xyz[2]);
        }
        out.push_back(std::move(r));
    }
    return out;
}

class SeaRoutesTest : public StrategicMapFixture {
protected:
    // Where WritableLayer places the table file inside the fixture's temporary directory.
    std::filesystem::path tableFile() const
    {
        return temp.path() / WritableLayer::pathFor(SLSeaPathTable::kFileName);
    }
};

} // namespace

TEST(SLSeaPathTable, TwoCitiesGiveFourRecordsInOrder)
{
    const std::vector<Vector3> cities = { Vector3(1, 0, -1), Vector3(9, 0, -9) };
    // Each cell holds a route from the row's city to the column's, or null.
    SLSeaRouteTable table(2);
    for (auto& row : table) {
        row.resize(2);
    }
    table[0][1] = std::make_unique<SLRoute>(SLRoute { cities[0], Vector3(5, 0, -5), cities[1] });
    table[1][0] = std::make_unique<SLRoute>(SLRoute { cities[1], cities[0] });
    const std::vector<uint8_t> bytes = SLSeaPathTable::write(table);
    const auto read = records(std::string(bytes.begin(), bytes.end()));
    // Two cities give 2×2 = 4 records, with the diagonal and null cells written with a count of 0.
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].from, 0);
    EXPECT_EQ(read[0].to, 0);
    EXPECT_TRUE(read[0].points.empty());
    EXPECT_EQ(read[1].to, 1);
    EXPECT_EQ(read[1].points.size(), 3u);
    EXPECT_EQ(read[2].from, 1);
    EXPECT_EQ(read[2].points.size(), 2u);
    EXPECT_TRUE(read[3].points.empty());

    SLSeaRouteTable back;
    EXPECT_EQ(SLSeaPathTable::read(bytes.data(), bytes.size(), cities, back, "t"),
        SLSeaPathTable::ReadResult::Read);
    // Records with no points come back as null cells.
    ASSERT_TRUE(back[0][1]);
    EXPECT_EQ((*back[0][1])[1], Vector3(5, 0, -5));
    EXPECT_FALSE(back[1][1]);
}

TEST(SLSeaPathTable, StaleOrBrokenFilesAreNotRead)
{
    const std::vector<Vector3> two = { Vector3(1, 0, -1), Vector3(9, 0, -9) };
    SLSeaRouteTable table(2);
    for (auto& row : table) {
        row.resize(2);
    }
    table[0][1] = std::make_unique<SLRoute>(SLRoute { two[0], two[1] });
    const std::vector<uint8_t> good = SLSeaPathTable::write(table);
    std::vector<uint8_t> claimsTooMuch = good;
    // Offset 12 + 8 is the count field of the second record, since the first (0 to 0) is a bare
    // 12-byte header.
    writeU32LE(claimsTooMuch.data() + 12 + 8, 0x7FFFFFFF);
    std::vector<uint8_t> negative = good;
    // Read as int32, this count is -1.
    writeU32LE(negative.data() + 12 + 8, 0xFFFFFFFF);
    const std::vector<Vector3> three = { two[0], two[1], Vector3(3, 0, -3) };
    const std::vector<Vector3> moved = { Vector3(2, 0, -2), two[1] };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<Vector3> cities;
    } cases[] = {
        { "another city count", good, three },
        { "a route away from its city", good, moved },
        { "a count past the end", claimsTooMuch, two },
        { "a negative count", negative, two },
        { "cut short", std::vector<uint8_t>(good.begin(), good.end() - 13), two },
        { "empty", {}, two },
    };
    // The good file is 72 bytes: 12-byte headers for (0,0), (1,0) and (1,1), plus 12 + 2×12 for
    // (0,1). Cutting 13 bytes leaves the third header one byte short.
    for (const Case& c : cases) {
        SLSeaRouteTable read;
        EXPECT_EQ(SLSeaPathTable::read(c.bytes.data(), c.bytes.size(), c.cities, read, "t.spt"),
            SLSeaPathTable::ReadResult::Stale)
            << c.what;
    }
    // Bytes after the last record are ignored.
    std::vector<uint8_t> longer = good;
    // Seven bytes are too few to start another header.
    longer.insert(longer.end(), 7, 0xEE);
    SLSeaRouteTable read;
    EXPECT_EQ(
        SLSeaPathTable::read(longer.data(), longer.size(), two, read, "t"), SLSeaPathTable::ReadResult::Read);
}

TEST_F(SeaRoutesTest, TheTableIsMadeWrittenAndReadBack)
{
    useSmallMap();
    makeMap();
    makeRoutes();
    ASSERT_TRUE(std::filesystem::exists(tableFile()));
    const auto written = records(testing_support::readFileBytes(tableFile()));
    // The small map has six cities, so the table holds 6×6 = 36 records.
    ASSERT_EQ(written.size(), 36u);
    for (const Record& r : written) {
        if (r.from == r.to) {
            EXPECT_TRUE(r.points.empty());
        }
    }
    const SLRoute* route = map->getSeaRoute(cityId("Alba"), cityId("Cora"));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->front(), city("Alba")->getFishPos());
    EXPECT_EQ(route->back(), city("Cora")->getFishPos());
    ASSERT_NE(map->getSeaRoute(cityId("Fira"), cityId("Cora")), nullptr);
    EXPECT_EQ(map->getSeaRoute(cityId("Alba"), cityId("Bria")), nullptr); // inland
    EXPECT_EQ(map->getSeaRoute(cityId("Alba"), cityId("Alba")), nullptr);
    // Ids outside 0 to 5 give null.
    EXPECT_EQ(map->getSeaRoute(-1, 0), nullptr);
    EXPECT_EQ(map->getSeaRoute(0, 6), nullptr);

    // The next game reads the file: a point changed in it shows.
    std::string bytes = testing_support::readFileBytes(tableFile());
    // Walks the file record by record, skipping 12 header bytes plus 12 per point, to the
    // Alba→Cora record; its second point starts after the header and the first point.
    const size_t secondPoint = [&] {
        size_t at = 0;
        for (;;) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
            const int32_t from = static_cast<int32_t>(readU32LE(p));
            const int32_t to = static_cast<int32_t>(readU32LE(p + 4));
            const uint32_t n = readU32LE(p + 8);
            if (from == cityId("Alba") && to == cityId("Cora")) {
                return at + 12 + 12;
            }
            at += 12 + n * 12;
        }
    }();
    const float marker = 12345.0f;
    // The marker overwrites the first float of that point, its x.
    std::memcpy(bytes.data() + secondPoint, &marker, 4);
    testing_support::writeFileBytes(tableFile(), bytes);
    // Clearing first means the route checked below can only come from the reloaded file.
    map->clearSeaRoutes();
    map->loadSeaPathTable();
    EXPECT_EQ((*map->getSeaRoute(cityId("Alba"), cityId("Cora")))[1].x, marker);
}

TEST_F(SeaRoutesTest, AStaleTableIsMadeAgain)
{
    useSmallMap();
    makeMap();
    // A table of another city list whose routes start elsewhere.
    SLSeaRouteTable other(6);
    for (auto& row : other) {
        row.resize(6);
    }
    other[0][2] = std::make_unique<SLRoute>(SLRoute { Vector3(1, 2, 3), Vector3(4, 5, 6) });
    const std::vector<uint8_t> stale = SLSeaPathTable::write(other);
    ASSERT_TRUE(WritableLayer::write(SLSeaPathTable::kFileName, stale.data(), stale.size()));
    // Loading a stale file builds the routes again and overwrites the file.
    map->loadSeaPathTable();
    ASSERT_NE(map->getSeaRoute(0, 2), nullptr);
    // Alba is city 0, so the rebuilt route starts at its fish position.
    EXPECT_EQ(map->getSeaRoute(0, 2)->front(), city("Alba")->getFishPos());
    EXPECT_NE(testing_support::readFileBytes(tableFile()), std::string(stale.begin(), stale.end()));
}

TEST_F(SeaRoutesTest, AFailedWriteKeepsTheOlderFile)
{
    useSmallMap();
    makeMap();
    const std::string older = "not a table";
    testing_support::writeFileBytes(tableFile(), older);
    // The temporary file cannot be made: a folder holds its name.
    std::filesystem::create_directories(tableFile().string() + ".tmp");
    QCC::LogCapture log;
    // The old file is stale, so the table is rebuilt; writing it fails and is logged, and the old
    // bytes stay in place.
    map->loadSeaPathTable();
    EXPECT_TRUE(log.contains("could not be written"));
    EXPECT_EQ(testing_support::readFileBytes(tableFile()), older);
    EXPECT_NE(map->getSeaRoute(cityId("Alba"), cityId("Cora")), nullptr); // the game goes on with them
}
