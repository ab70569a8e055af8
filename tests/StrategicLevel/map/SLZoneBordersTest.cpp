// Zone borders over the small test map: which segments show, in which
// texture and effect, as owners and relations change.
#include "StrategicLevel/map/SLZoneBorders.h"

#include "StrategicLevel/map/StrategicMapFixture.h"
#include "foundation/log/Log.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

using testing_support::StrategicMapFixture;

namespace {

// Builds the small map and updates every city's zone once, so each segment starts out matching the
// current owners.
class BordersTest : public StrategicMapFixture {
protected:
    void SetUp() override
    {
        useSmallMap();
        makeMap();
        borders = map->getZoneBorders();
        ASSERT_NE(borders, nullptr);
        for (int32_t i = 0; i < map->getCityManager()->getCitiesCount(); ++i) {
            borders->updateZoneBorders(map->getCityManager()->getCityByIndex(i));
        }
    }

    // The side segment of zone a that faces zone b; at throws if that pair was never loaded.
    const SLZoneBorders::Segment& side(const char* a, const char* b) const
    {
        return borders->getSegments()[borders->getSideSegments().at(a).at(b)];
    }
    // The shared segment between a and b, which is stored under both orders.
    const SLZoneBorders::Segment& shared(const char* a, const char* b) const
    {
        return borders->getSegments()[borders->getSharedSegments().at(a).at(b)];
    }

    SLZoneBorders* borders = nullptr;
};

} // namespace

TEST_F(BordersTest, OneOwnerShowsTheSharedLineAndTwoShowBothSides)
{
    // Alba and Bria: both Arland's.
    EXPECT_FALSE(side("IDS_Alba", "IDS_Bria").visible);
    EXPECT_FALSE(side("IDS_Bria", "IDS_Alba").visible);
    EXPECT_TRUE(shared("IDS_Alba", "IDS_Bria").visible);
    EXPECT_EQ(shared("IDS_Alba", "IDS_Bria").texture, "BorderArland_Single.dds");
    // Alba and Cora: Arland and Borsk.
    EXPECT_TRUE(side("IDS_Alba", "IDS_Cora").visible);
    EXPECT_EQ(side("IDS_Alba", "IDS_Cora").texture, "BorderArland.dds");
    EXPECT_TRUE(side("IDS_Cora", "IDS_Alba").visible);
    EXPECT_EQ(side("IDS_Cora", "IDS_Alba").texture, "BorderBorsk.dds");
    EXPECT_FALSE(shared("IDS_Alba", "IDS_Cora").visible);
    // Lone segments take their zone's owner.
    const auto& lone = borders->getLoneSegments().at("IDS_Fira");
    // Fira is Arland's, so its lone segment takes BorderArland.dds.
    EXPECT_TRUE(borders->getSegments()[lone.at("Fira2")].visible);
    EXPECT_EQ(borders->getSegments()[lone.at("Fira2")].texture, "BorderArland.dds");
}

TEST_F(BordersTest, ACaptureSplitsTheSharedLineIntoTwoSides)
{
    SLCity* bria = city("Bria");
    // setPlayer updates the borders itself; no updateZoneBorders call follows here.
    bria->setPlayer(players->getPlayerIdByNation("Borsk"), 1);
    EXPECT_TRUE(side("IDS_Alba", "IDS_Bria").visible);
    EXPECT_EQ(side("IDS_Alba", "IDS_Bria").texture, "BorderArland.dds");
    EXPECT_TRUE(side("IDS_Bria", "IDS_Alba").visible);
    EXPECT_EQ(side("IDS_Bria", "IDS_Alba").texture, "BorderBorsk.dds");
    EXPECT_FALSE(shared("IDS_Alba", "IDS_Bria").visible);
    // Bria and Dova are one owner's now.
    EXPECT_TRUE(shared("IDS_Bria", "IDS_Dova").visible);
    EXPECT_EQ(shared("IDS_Bria", "IDS_Dova").texture, "BorderBorsk_Single.dds");
}

TEST_F(BordersTest, AZoneOutsideTheIndexKeepsItsSide)
{
    // A single side segment toward a zone named Gone, which no city in the index has.
    SLZoneBorders lonely(Vector3(), 1.0f, "StrategicBorders.dat");
    lonely.addSegment("Alba0Gone.obj");
    lonely.buildZoneIndex(map->getCityManager(), params);
    lonely.updateZoneBorders(city("Alba"));
    const auto& sides = lonely.getSideSegments().at("IDS_Alba");
    // With no owner across it, the side stays hidden and gets no texture.
    EXPECT_FALSE(lonely.getSegments()[sides.at("IDS_Gone")].visible);
    EXPECT_TRUE(lonely.getSegments()[sides.at("IDS_Gone")].texture.empty());
    // Not ready: nothing changes.
    SLZoneBorders unready(Vector3(), 1.0f, "StrategicBorders.dat");
    // Without buildZoneIndex, an update changes no segment.
    unready.updateZoneBorders(city("Alba"));
    for (const SLZoneBorders::Segment& segment : unready.getSegments()) {
        EXPECT_FALSE(segment.visible);
    }
}

TEST_F(BordersTest, ZonesAtWarWithThePlayerAreHighlighted)
{
    const int32_t arland = players->getPlayerIdByNation("Arland");
    const int32_t borsk = players->getPlayerIdByNation("Borsk");
    // refreshHighlight clears highlightDirty only once it has run.
    borders->highlightDirty = true;
    borders->refreshHighlight(); // no human player yet: waits
    EXPECT_TRUE(borders->highlightDirty);
    // Arland becomes the human player and is then set at war with Borsk.
    players->setMyPlayerId(arland);
    for (const int32_t id : { arland, borsk }) {
        relations->addPlayer(id);
    }
    relations->setRelationTypeMutual(arland, borsk, rtOpponents, 0.0f);
    borders->highlightDirty = true;
    borders->refreshHighlight();
    EXPECT_FALSE(borders->highlightDirty);
    // Only segments of zones held by the human's enemy get kWarEffect: Cora's side toward Alba and
    // Cora's lone segment. Arland's own side keeps kEffect.
    EXPECT_EQ(side("IDS_Cora", "IDS_Alba").effect, SLZoneBorders::kWarEffect);
    EXPECT_EQ(side("IDS_Alba", "IDS_Cora").effect, SLZoneBorders::kEffect);
    EXPECT_EQ(shared("IDS_Cora", "IDS_Dova").effect, SLZoneBorders::kEffect); // shared keep theirs
    EXPECT_EQ(borders->getSegments()[borders->getLoneSegments().at("IDS_Cora").at("Cora2")].effect,
        SLZoneBorders::kWarEffect);
}

TEST_F(BordersTest, TheDebugSwitchShowsOrHidesEverySegment)
{
    // setVisible sets every segment at once, overriding the owner rules.
    borders->setVisible(false);
    for (const SLZoneBorders::Segment& segment : borders->getSegments()) {
        EXPECT_FALSE(segment.visible) << segment.file;
    }
    borders->setVisible(true);
    EXPECT_TRUE(side("IDS_Alba", "IDS_Bria").visible); // every one, until the zone's next update
    EXPECT_TRUE(borders->isVisible());
}

TEST_F(BordersTest, AMissingBorderFileGivesNoBordersAndOneLogLine)
{
    QCC::LogCapture log;
    SLZoneBorders none(Vector3(), 1.0f, "NoSuchBorders.dat");
    EXPECT_TRUE(none.getSegments().empty());
    // The missing file costs exactly one log line, and that line names the file.
    EXPECT_EQ(log.count(), 1u);
    EXPECT_TRUE(log.contains("NoSuchBorders.dat"));
    std::vector<SLCity*> neighbours;
    none.getNeighbourCities(city("Alba"), neighbours);
    EXPECT_TRUE(neighbours.empty());
}

TEST_F(BordersTest, WithASceneEverySegmentIsAMeshInLayerFive)
{
    testing_support::SceneDevice device;
    CSceneManager scene(device.device());
    {
        // Given a scene, each segment gets a render object in kRenderLayer, placed at the border
        // origin (1, 2, 3) and disabled until an update shows it.
        SLZoneBorders drawn(Vector3(1.0f, 2.0f, 3.0f), 1.0f, "StrategicBorders.dat", &scene);
        drawn.buildZoneIndex(map->getCityManager(), params);
        ASSERT_EQ(scene.getLayer(SLZoneBorders::kRenderLayer).size(), drawn.getSegments().size());
        for (const SLZoneBorders::Segment& segment : drawn.getSegments()) {
            ASSERT_NE(segment.render, nullptr);
            EXPECT_FALSE(segment.render->getEnabledFlag());
            EXPECT_EQ(segment.render->getPosition(), Vector3(1.0f, 2.0f, 3.0f));
        }
        // Updating Alba enables its side toward Cora with its owner's texture.
        drawn.updateZoneBorders(city("Alba"));
        const SLZoneBorders::Segment& line
            = drawn.getSegments()[drawn.getSideSegments().at("IDS_Alba").at("IDS_Cora")];
        EXPECT_TRUE(line.render->getEnabledFlag());
        EXPECT_EQ(line.render->getTextureName(), "BorderArland.dds");
    }
    // Leaving the block destroys drawn, which takes its meshes out of the layer.
    EXPECT_TRUE(scene.getLayer(SLZoneBorders::kRenderLayer).empty());
}
