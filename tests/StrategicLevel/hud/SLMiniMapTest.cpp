// The strategic mini-map on the null back end over the small map: where its
// icons go, which cities and persons get which symbol, the underlays
// rewritten only on the map's change flags, the refresh every 31 draws, and
// the left panel that places it and switches its filters.
#include "StrategicLevel/hud/SLMiniMap.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/hud/SLLeftPanel.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/math/Color.h"
#include "render/camera/CGameCamera.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"
#include "world/CNationsManager.h"

#include "StrategicLevel/map/StrategicMapFixture.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Each icon is drawn as a quad of six vertices.
constexpr size_t kQuadVertices = 6;

// The symbols: each its own column of one atlas, so a quad tells its symbol
// by its first texture coordinate.
bool testSymbols(const std::string& name, GuiMaterialTexture& texture)
{
    // Each symbol is a quarter of the atlas wide: Arland is column 0 (u from 0 to 0.25), Borsk
    // column 1, the green flag column 2 and the red flag column 3. Any other name is not found.
    static const char* const kNames[]
        = { "mm_city_Arland", "mm_city_Borsk", "icon_flag_green", "icon_flag_red" };
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (name == kNames[i]) {
            texture.textureName = "Icons.tga";
            texture.u0 = static_cast<float>(i) * 0.25f;
            texture.u1 = texture.u0 + 0.25f;
            return true;
        }
    }
    return false;
}

// The nations' tables: Arland and Borsk have a city icon, the neutral
// countries none.
Attr::AttributeHandle nationTables()
{
    // Neutral has no IconCityMiniMap entry, so its cities get no symbol.
    return Attr::parseAttributeXml(R"(<root><object name="Nations">
        <object name="Arland"><string name="IconCityMiniMap" value="mm_city_Arland" /></object>
        <object name="Borsk"><string name="IconCityMiniMap" value="mm_city_Borsk" /></object>
        <object name="Neutral"><string name="Nation" value="Neutral" /></object>
    </object></root>)");
}

// Builds the small map with a scene, the nations' tables and a person manager, and keeps the map's
// own mini-map.
class MiniMapTest : public testing_support::StrategicMapFixture {
protected:
    void SetUp() override
    {
        useSmallMap();
        // Both textures exist before the map loads, so the symbol lookup and the underlay find
        // them.
        for (const char* name : { "Icons.tga", SLMiniMap::kUnderlayTexture }) {
            CTextureContainer::getInstance()->CreateTexture(
                name, 256, 256, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
        }
        setGuiMaterialLookup(testSymbols);
        scene = std::make_unique<CSceneManager>(device.device());
        scene->createCamera("map");
        nationsManager = std::make_unique<CNationsManager>(nationTables());
        makeMap(false);
        map->setSceneManager(scene.get());
        ASSERT_TRUE(map->load());
        players->setMyPlayerId(0);
        // Every player gets an entry in the relations before any diplomacy underlay is painted.
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            relations->addPlayer(id);
        }
        persons = std::make_unique<SLPersonManager>();
        miniMap = map->getMiniMap();
        ASSERT_NE(miniMap, nullptr);
    }

    // The map is dropped before the scene it was given by setSceneManager. The lookup is reset so
    // that later tests do not see testSymbols.
    void TearDown() override
    {
        persons.reset();
        map.reset();
        scene.reset();
        nationsManager.reset();
        setGuiMaterialLookup(nullptr);
        StrategicMapFixture::TearDown();
    }

    SLPerson* addPerson(int32_t playerId, const Vector3& at)
    {
        SLPerson* person = persons->addPerson(playerId);
        person->setPos(at);
        return person;
    }

    size_t quadsOn(int32_t layer) const { return miniMap->getLayerVertices(layer).size() / kQuadVertices; }
    // How many quads of the layer show the symbol of that atlas column.
    size_t symbolCount(int32_t layer, int32_t column) const
    {
        const auto& vertices = miniMap->getLayerVertices(layer);
        size_t count = 0;
        // Reads only the first vertex of each quad. Its u uses the same float expression as
        // testSymbols, column × 0.25, so exact equality holds.
        for (size_t i = 0; i < vertices.size(); i += kQuadVertices) {
            count += vertices[i].u == static_cast<float>(column) * 0.25f ? 1 : 0;
        }
        return count;
    }

    uint32_t underlayTexel(int32_t x, int32_t y) const
    {
        IDirect3DTexture9* texture = miniMap->getUnderlay()->getTexture2D();
        D3DLOCKED_RECT locked {};
        // Returns 0 when the texture cannot be locked.
        if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
            return 0;
        }
        // Rows are Pitch bytes apart, which may be more than four bytes per texel times the width,
        // so the row is found from Pitch and the column as a 32-bit index.
        const uint32_t texel = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
        texture->UnlockRect(0);
        return texel;
    }

    // A mini-map pixel over the city's land.
    void pixelOf(const SLCity* place, int32_t& x, int32_t& y) const
    {
        D3DXVECTOR2 point {};
        miniMap->worldToMiniMap(&point, place->getFishPos());
        // Truncates the mini-map point to a whole pixel.
        x = static_cast<int32_t>(point.x);
        y = static_cast<int32_t>(point.y);
    }

    testing_support::SceneDevice device;
    MeshContainer meshes;
    std::unique_ptr<CSceneManager> scene;
    std::unique_ptr<CNationsManager> nationsManager;
    std::unique_ptr<SLPersonManager> persons;
    SLMiniMap* miniMap = nullptr;
};

} // namespace

TEST_F(MiniMapTest, IsMadeWithTheMapInLayerSixteenAtItsSize)
{
    // The mini-map is registered in scene layer 16 when the map loads.
    const auto& layer = scene->getLayer(16);
    EXPECT_NE(std::find(layer.begin(), layer.end(), miniMap), layer.end());
    EXPECT_EQ(miniMap->getWidth(), 172);
    EXPECT_EQ(miniMap->getHeight(), 172);
    EXPECT_FALSE(miniMap->showCities || miniMap->showPersons || miniMap->showZones || miniMap->showRelations);
    EXPECT_FALSE(miniMap->filtersSet);
    D3DXVECTOR2 corner {};
    // World z runs negative down the map. The map's far corner, (width, 0, -height), lands on
    // mini-map pixel (172, 172).
    miniMap->worldToMiniMap(&corner, Vector3(map->getWidth(), 0.0f, -map->getHeight()));
    EXPECT_FLOAT_EQ(corner.x, 172.0f);
    EXPECT_FLOAT_EQ(corner.y, 172.0f);
}

TEST_F(MiniMapTest, IconsAreCentredAndClampedInsideTheMiniMap)
{
    miniMap->setScreenOrigin(Vector3(8.0f, 500.0f, 0.0f));
    const float unitX = map->getWidth() / 172.0f;
    const float unitZ = map->getHeight() / 172.0f;
    struct Case {
        Vector3 at;
        float x;
        float y;
    };
    // In the third case the world point maps to mini-map pixel (50, 40). The 9 × 8 icon is centred
    // by half its size, giving x = 8 + 50 − 4.5 and y = 500 + 40 − 4. Points off the map stop at
    // the origin or at 170 past it on each axis.
    const Case cases[] = {
        { Vector3(-1000.0f, 0.0f, 1000.0f), 8.0f, 500.0f }, // left of and above the map
        { Vector3(map->getWidth() * 2.0f, 0.0f, -map->getHeight() * 2.0f), 8.0f + 170.0f, 500.0f + 170.0f },
        { Vector3(50.0f * unitX, 0.0f, -40.0f * unitZ), 8.0f + 50.0f - 4.5f, 500.0f + 40.0f - 4.0f },
    };
    for (const Case& c : cases) {
        const Vector3 icon = miniMap->getIconPosition(c.at, 9.0f, 8.0f);
        EXPECT_NEAR(icon.x, c.x, 0.01f);
        EXPECT_NEAR(icon.y, c.y, 0.01f);
    }
}

TEST_F(MiniMapTest, CitiesShowTheirOwnersIconAndNationsWithoutOneShowNone)
{
    // While showCities is off, collecting writes no quads.
    miniMap->collectCities();
    EXPECT_EQ(quadsOn(SLMiniMap::kCityLayer), 0u) << "cities are off";

    miniMap->showCities = true;
    miniMap->collectCities();
    size_t arland = 0;
    size_t borsk = 0;
    for (const auto& place : map->getCityManager()->getCities()) {
        const SLPlayer* owner = place->getPlayer();
        arland += owner != nullptr && owner->getNation() == "Arland" ? 1 : 0;
        borsk += owner != nullptr && owner->getNation() == "Borsk" ? 1 : 0;
    }
    ASSERT_GT(arland, 0u);
    ASSERT_GT(borsk, 0u);
    EXPECT_EQ(symbolCount(SLMiniMap::kCityLayer, 0), arland);
    EXPECT_EQ(symbolCount(SLMiniMap::kCityLayer, 1), borsk);
    // Only Arland's and Borsk's cities get quads, so a city of a nation with no icon is left out.
    EXPECT_EQ(quadsOn(SLMiniMap::kCityLayer), arland + borsk);
    const auto& first = miniMap->getLayerVertices(SLMiniMap::kCityLayer);
    // A city quad is 9 wide and 8 high.
    EXPECT_FLOAT_EQ(first[1].x - first[0].x, 9.0f);
    EXPECT_FLOAT_EQ(first[2].y - first[1].y, 8.0f);
}

TEST_F(MiniMapTest, PersonsShowGreenOwnAndRedForeignFlagsAndRefreshEvery31Draws)
{
    // Player 0 is the viewing player and gets the green flag. Player 1 gets the red flag, and
    // player -1 gets no flag.
    addPerson(0, city("Alba")->getFishPos());
    addPerson(1, city("Cora")->getFishPos());
    addPerson(-1, city("Bria")->getFishPos());
    miniMap->showPersons = true;
    miniMap->collectPersons();
    EXPECT_EQ(symbolCount(SLMiniMap::kPersonLayer, 2), 1u);
    EXPECT_EQ(symbolCount(SLMiniMap::kPersonLayer, 3), 1u);
    EXPECT_EQ(quadsOn(SLMiniMap::kPersonLayer), 2u) << "a person of no nation is out of the game";
    const auto& flag = miniMap->getLayerVertices(SLMiniMap::kPersonLayer);
    // A person's flag is 6 wide and 9 high.
    EXPECT_FLOAT_EQ(flag[1].x - flag[0].x, 6.0f);
    EXPECT_FLOAT_EQ(flag[2].y - flag[1].y, 9.0f);

    addPerson(1, city("Dova")->getFishPos());
    // The new person is not shown through 31 draws. The 32nd draw collects the persons again, and
    // the counter then reads 1.
    for (int draw = 1; draw <= 31; ++draw) {
        miniMap->Render_cam(nullptr);
    }
    EXPECT_EQ(quadsOn(SLMiniMap::kPersonLayer), 2u);
    miniMap->Render_cam(nullptr);
    EXPECT_EQ(quadsOn(SLMiniMap::kPersonLayer), 3u);
    EXPECT_EQ(miniMap->getFrameCounter(), 1);
}

TEST_F(MiniMapTest, UnderlaysAreRewrittenOnlyWhenTheMapFlagsSaySo)
{
    int32_t x = 0;
    int32_t y = 0;
    pixelOf(city("Alba"), x, y);
    const SLPlayer* owner = city("Alba")->getPlayer();
    ASSERT_NE(owner, nullptr);
    // The owner's colour is compared with full alpha, as it is painted.
    const uint32_t ownerColour = colorToARGB(owner->getColor()) | 0xFF000000u;

    // The cities' first owners left both flags up.
    map->setFlag(SLMAP_DIPLOMACY_CHANGED, false);
    miniMap->showZones = true;
    map->setFlag(SLMAP_POLITIC_CHANGED, true);
    miniMap->collectZones();
    EXPECT_EQ(underlayTexel(x, y), ownerColour);
    // Painting the zones lowers the politic flag.
    EXPECT_FALSE(map->testFlag(SLMAP_POLITIC_CHANGED));
    bool unowned = false;
    // Scans every pixel until one is found with the no-owner colour.
    for (int32_t i = 0; i < 172 && !unowned; ++i) {
        for (int32_t j = 0; j < 172 && !unowned; ++j) {
            unowned = underlayTexel(j, i) == SLMiniMap::kNoOwnerColour;
        }
    }
    EXPECT_TRUE(unowned) << "the sea belongs to no one";

    // Without the flag the underlay stays as painted.
    miniMap->showRelations = true;
    // Both flags are down, so neither call repaints.
    miniMap->collectZones();
    miniMap->collectDiplomacyRelations();
    EXPECT_EQ(underlayTexel(x, y), ownerColour);

    // With both on the one rewritten last shows: here the relations.
    map->setFlag(SLMAP_DIPLOMACY_CHANGED, true);
    miniMap->collectDiplomacyRelations();
    EXPECT_NE(underlayTexel(x, y), ownerColour);
    // The relations colour is painted with full alpha as well.
    EXPECT_EQ(underlayTexel(x, y) >> 24, 0xFFu);
    EXPECT_FALSE(map->testFlag(SLMAP_DIPLOMACY_CHANGED));
}

TEST_F(MiniMapTest, LeftPanelPlacesTheMiniMapAndSwitchesItsFilters)
{
    SLLeftPanel panel;
    CSLMiniMapPanel* filters = panel.getMiniMapPanel();
    // Building the left panel sets all four filters on and marks them as set.
    EXPECT_TRUE(miniMap->filtersSet);
    EXPECT_TRUE(miniMap->showCities && miniMap->showPersons && miniMap->showZones && miniMap->showRelations);
    EXPECT_FLOAT_EQ(miniMap->getScreenOffset().x, CSLMiniMapPanel::kMargin);
    // The mini-map sits at the bottom left, a margin in from the edges, on a screen 768 high: y =
    // 768 − 172 − margin.
    EXPECT_FLOAT_EQ(miniMap->getScreenOffset().y, 768.0f - 172.0f - CSLMiniMapPanel::kMargin);
    ASSERT_GT(quadsOn(SLMiniMap::kCityLayer), 0u);

    filters->setFilter(CSLMiniMapPanel::FilterCities, false);
    // Switching a filter rebuilds its layer at once, with no further collect call.
    EXPECT_EQ(quadsOn(SLMiniMap::kCityLayer), 0u);
    EXPECT_FALSE(filters->getFilter(CSLMiniMapPanel::FilterCities));
    filters->setFilter(CSLMiniMapPanel::FilterCities, true);
    EXPECT_GT(quadsOn(SLMiniMap::kCityLayer), 0u);

    filters->setFilter(CSLMiniMapPanel::FilterZones, false);
    map->setFlag(SLMAP_POLITIC_CHANGED, true);
    // The zones are hidden, so the change leaves the flag up for later.
    miniMap->onMapChanged();
    EXPECT_TRUE(map->testFlag(SLMAP_POLITIC_CHANGED)) << "a hidden underlay is not painted";
    filters->setFilter(CSLMiniMapPanel::FilterZones, true);
    // Turning the zones back on paints the waiting change and lowers the flag.
    EXPECT_FALSE(map->testFlag(SLMAP_POLITIC_CHANGED));
}

TEST_F(MiniMapTest, DailyRepaintFollowsAnOwnerChange)
{
    SLLeftPanel panel;
    // The relations filter is off so that only the zone colours can repaint the pixel.
    panel.getMiniMapPanel()->setFilter(CSLMiniMapPanel::FilterRelations, false);
    int32_t x = 0;
    int32_t y = 0;
    pixelOf(city("Alba"), x, y);
    SLCity* alba = city("Alba");
    // Picks whichever of players 0 and 1 does not own Alba, so the owner really changes.
    const int32_t newOwner = alba->getPlayerId() == 0 ? 1 : 0;
    alba->setPlayer(newOwner, 0);
    // Changing the owner raises the politic flag, and the map's daily update turns that flag into
    // a repaint.
    EXPECT_TRUE(map->testFlag(SLMAP_POLITIC_CHANGED));
    map->dailyUpdate();
    EXPECT_EQ(underlayTexel(x, y), colorToARGB(players->getPlayer(newOwner)->getColor()) | 0xFF000000u);
}
