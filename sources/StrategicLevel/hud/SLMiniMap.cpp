/*
 * Keeps the strategic mini-map's icon layers and its territory underlay in step with the strategic
 * map. onMapChanged runs the four collectors in order, and Render_cam re-collects persons and
 * relations every 31 draws, switches the device to pixel space, draws the underlay and then lets
 * the base class draw the icon quads. Both underlay painters write the same texture, one texel per
 * mini-map pixel, so whichever ran last is what shows. Each repaints only while the map's matching
 * change flag is set, and it clears that flag before painting.
 */
#include "StrategicLevel/hud/SLMiniMap.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/math/Color.h"
#include "foundation/profiler/Profiler.h"
#include "render/primitives/ScreenDraw.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"
#include "world/CNationsManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kCityIconWidth = 9.0f;
constexpr float kCityIconHeight = 8.0f;
constexpr float kFlagWidth = 6.0f;
constexpr float kFlagHeight = 9.0f;
constexpr int32_t kRefreshDraws = 30;

// The colour of a nation's land on the diplomacy underlay as its relation
// to the human player makes it: the player's own land, allies, opponents,
// protectorates and the neutral rest.
uint32_t relationColour(int32_t myPlayer, int32_t owner)
{
    // The player's own land is coloured before the relations are asked, so it never depends on a
    // relation of a nation with itself.
    if (owner == myPlayer) {
        return 0xFF3C6ED2;
    }
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const SLRelation* relation = relations != nullptr ? relations->getRelation(myPlayer, owner) : nullptr;
    // A missing relations manager and a missing relation record both fall to the neutral colour.
    switch (relation != nullptr ? relation->type : rtNeutral) {
    case rtAllies:
        return 0xFF3CA03C;
    case rtOpponents:
        return 0xFFC83232;
    case rtProtectorate:
        return 0xFF8CB4E6;
    default:
        return 0xFFC8BE96;
    }
}

int32_t myPlayerId()
{
    // Gives -1 without a players manager; collectPersons then gives every held person the foreign
    // flag, because it only draws persons whose player id is 0 or more.
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    return players != nullptr ? players->getMyPlayerId() : -1;
}

// The mini-map icon of the nation's table ("IconCityMiniMap"), or empty.
std::string cityIconOf(const SLPlayer* owner)
{
    const CNationsManager* nations = CNationsManager::getInstance();
    // With no owner or no nations table the name is empty, and collectCities leaves that city off
    // the map.
    if (owner == nullptr || nations == nullptr) {
        return std::string();
    }
    return Attr::getStringValue(
        Attr::findChild(nations->getNation(owner->getNation()), "IconCityMiniMap"), "");
}

} // namespace

SLMiniMap::SLMiniMap(CSceneManager* sceneManager, CStrategicMap* map)
    : CBaseMiniMap(sceneManager, map)
    , m_strategicMap(map)
{
    // Both sides are kSize, so getWidth and getHeight in worldToMiniMap are 172.
    setSize(kSize, kSize);
}

void SLMiniMap::onMapChanged()
{
    PROFILE_SCOPE("sl RepaintMiniMap");
    collectCities();
    collectPersons();
    collectZones();
    collectDiplomacyRelations();
}

D3DXVECTOR2* SLMiniMap::worldToMiniMap(D3DXVECTOR2* out, const Vector3& world)
{
    // A null out is handed back as it is, and without a map the point is left untouched.
    if (out == nullptr || m_strategicMap == nullptr) {
        return out;
    }
    // Each axis is scaled by mini-map size over map size; for example, on a map 1024 wide, world x
    // 512 gives 172 / 1024 × 512 = 86. The z axis is negated into y.
    const float width = m_strategicMap->getWidth();
    const float height = m_strategicMap->getHeight();
    // A map without its height map has no extent: everything sits in the corner.
    out->x = width > 0.0f ? static_cast<float>(getWidth()) / width * world.x : 0.0f;
    out->y = height > 0.0f ? -(static_cast<float>(getHeight()) / height * world.z) : 0.0f;
    return out;
}

Vector3 SLMiniMap::getIconPosition(const Vector3& position, float w, float h)
{
    D3DXVECTOR2 point {};
    worldToMiniMap(&point, position);
    // Half the icon is taken off so the icon centres on the point: x 86 with a 9-wide city icon
    // gives 81.5. The clamp keeps the corner within 0..170, so an icon near an edge is pushed
    // inward and is not cut off.
    const float x = std::clamp(point.x - w * 0.5f, 0.0f, kIconLimit);
    const float y = std::clamp(point.y - h * 0.5f, 0.0f, kIconLimit);
    // Mini-map coordinates become screen coordinates only here, by adding the screen offset last.
    const Vector3& origin = getScreenOffset();
    return Vector3(x + origin.x, y + origin.y, origin.z);
}

void SLMiniMap::setScreenOrigin(const Vector3& origin)
{
    // The base map's area origin and its screen position get the same point so the two always
    // agree.
    setAreaOrigin(origin);
    setScreenPosition(origin);
}

void SLMiniMap::collectCities()
{
    PROFILE_SCOPE("SLMiniMap::collectCities");
    // With the flag off the layer is not cleared, so quads from an earlier collection stay in it.
    if (!showCities) {
        return;
    }
    clearLayer(kCityLayer);
    const SLCityManager* cities = m_strategicMap != nullptr ? m_strategicMap->getCityManager() : nullptr;
    if (cities == nullptr) {
        return;
    }
    // One quad per city whose owner has a mini-map icon, centred on the city's getFishPos.
    for (const auto& city : cities->getCities()) {
        const std::string icon = cityIconOf(city->getPlayer());
        if (icon.empty()) {
            continue;
        }
        addQuad(icon, false, getIconPosition(city->getFishPos(), kCityIconWidth, kCityIconHeight),
            kCityIconWidth, kCityIconHeight, kCityLayer);
    }
}

void SLMiniMap::collectPersons()
{
    PROFILE_SCOPE("SLMiniMap::collectPersons");
    if (!showPersons) {
        return;
    }
    clearLayer(kPersonLayer);
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (persons == nullptr) {
        return;
    }
    const int32_t me = myPlayerId();
    // Persons are redrawn from scratch on each call; only the person's player id and position are
    // read.
    for (const auto& person : persons->getAll()) {
        // A person no nation holds is out of the game.
        if (person->getPlayerId() < 0) {
            continue;
        }
        const char* flag = person->getPlayerId() == me ? kOwnFlag : kForeignFlag;
        addQuad(flag, false, getIconPosition(person->getPos(), kFlagWidth, kFlagHeight), kFlagWidth,
            kFlagHeight, kPersonLayer);
    }
}

const SharedPtr<CTexture>& SLMiniMap::getUnderlay()
{
    // The texture is looked up at most once. A failed lookup sets m_underlayMissing, so later
    // calls return the empty pointer without asking again or warning again.
    if (!m_underlay && !m_underlayMissing) {
        if (CTextureContainer* textures = CTextureContainer::getInstance()) {
            m_underlay = textures->GetTexture(kUnderlayTexture, D3DFMT_UNKNOWN);
        }
        // Also set when there is no texture container, which leaves m_underlay empty.
        m_underlayMissing = !m_underlay;
        if (m_underlayMissing) {
            logWarning(
                "SLMiniMap: no underlay texture \"%s\": the mini-map shows no zones", kUnderlayTexture);
        }
    }
    return m_underlay;
}

template <typename ColourOf> bool SLMiniMap::paintUnderlay(ColourOf colourOf)
{
    const SharedPtr<CTexture>& underlay = getUnderlay();
    IDirect3DTexture9* texture = underlay ? underlay->getTexture2D() : nullptr;
    if (texture == nullptr || m_strategicMap == nullptr) {
        return false;
    }
    // The loop below writes raw 32-bit texels into a kSize square, so any other format, or a
    // texture smaller than 172 on either side, is refused.
    if (underlay->getFormat() != D3DFMT_A8R8G8B8 || underlay->getWidth() < kSize
        || underlay->getHeight() < kSize) {
        logWarning("SLMiniMap: \"%s\" is not a 32-bit texture of at least %d x %d texels", kUnderlayTexture,
            kSize, kSize);
        return false;
    }
    D3DLOCKED_RECT locked {};
    // Locks level 0 whole with no flags; a failed lock or null bits returns false and leaves the
    // texture as it was.
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)) || locked.pBits == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < kSize; ++i) {
        // Rows are stepped by Pitch and not by 4 × width, because the driver's row stride can be
        // larger.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + i * locked.Pitch);
        for (int32_t j = 0; j < kSize; ++j) {
            // j is the column (x) and i the row (y). Each texel is mapped back to a map point
            // through the base class and its territory owner is queried, which makes 172 × 172 =
            // 29,584 queries per paint.
            const D3DXVECTOR2 cursor { static_cast<float>(j), static_cast<float>(i) };
            const SLPlayer* owner
                = m_strategicMap->getPlayerOfTerritory(*GetMapPointByCursorOnMiniMap(&cursor));
            // Territory with no owner gets kNoOwnerColour, whose alpha is below full, so it blends
            // with what is drawn underneath.
            row[j] = owner != nullptr ? colourOf(*owner) : kNoOwnerColour;
        }
    }
    // Only the top-left kSize square is written. The rest of the 256 texture stays as loaded and
    // is never drawn, because the quad's texture coordinates stop at kTextureExtent.
    texture->UnlockRect(0);
    return true;
}

void SLMiniMap::collectZones()
{
    PROFILE_SCOPE("SLMiniMap::collectZones");
    if (!showZones || m_strategicMap == nullptr || !m_strategicMap->testFlag(SLMAP_POLITIC_CHANGED)) {
        return;
    }
    // The flag is cleared before painting and the painter's result is ignored, so a failed paint
    // is not tried again until the flag is set again.
    m_strategicMap->setFlag(SLMAP_POLITIC_CHANGED, false);
    // ORing in 0xFF000000 forces full alpha whatever alpha the player's colour carries.
    paintUnderlay([](const SLPlayer& owner) { return colorToARGB(owner.getColor()) | 0xFF000000u; });
}

void SLMiniMap::collectDiplomacyRelations()
{
    PROFILE_SCOPE("SLMiniMap::collectDiplomacyRelations");
    if (!showRelations || m_strategicMap == nullptr || !m_strategicMap->testFlag(SLMAP_DIPLOMACY_CHANGED)) {
        return;
    }
    m_strategicMap->setFlag(SLMAP_DIPLOMACY_CHANGED, false);
    // The human player's id is read once and captured for the whole paint.
    const int32_t me = myPlayerId();
    paintUnderlay([me](const SLPlayer& owner) { return relationColour(me, owner.getId()); });
}

void SLMiniMap::drawPoliticalOverlay()
{
    const SharedPtr<CTexture>& underlay = getUnderlay();
    // Without an underlay nothing is drawn and no render state changes.
    if (!underlay) {
        return;
    }
    // Alpha test is turned on and left on; alpha blending is on for this quad only.
    CStateMgr::setRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    CStateMgr::setRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    CStateMgr::setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    CStateMgr::setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    CStateMgr::setRenderState(D3DRS_ZENABLE, FALSE);
    const Vector3& origin = getScreenOffset();
    // The half-pixel shift lines texel centres up with pixel centres under Direct3D 9's
    // rasterisation rules. The quad spans kSize pixels over texture coordinates 0..kTextureExtent,
    // so the 172 written texels land one to one on the screen pixels.
    drawScreenQuad(origin.x - 0.5f, origin.y - 0.5f, static_cast<float>(kSize), static_cast<float>(kSize),
        0.0f, kTextureExtent, 0.0f, kTextureExtent, 0xFFFFFFFF, underlay);
    // Blending is left off here; Render_cam turns it back on before the base class draws.
    CStateMgr::setRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void SLMiniMap::Render_cam(CBaseCamera* camera)
{
    PROFILE_SCOPE("SLMiniMap::Render_cam");
    // The counter is tested before it is incremented. The first refresh comes on the 32nd draw,
    // and after that, because the reset to 0 is followed by ++ in the same draw, every 31st draw.
    // Cities and zones are refreshed only through onMapChanged.
    if (m_frameCounter > kRefreshDraws) {
        collectPersons();
        collectDiplomacyRelations();
        m_frameCounter = 0;
    }
    ++m_frameCounter;
    if (IDirect3DDevice9* d3d = device()) {
        // Screen space: an orthographic projection over the back buffer.
        D3DVIEWPORT9 viewport {};
        d3d->GetViewport(&viewport);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        D3DXMATRIX projection = identity;
        if (viewport.Width > 0 && viewport.Height > 0) {
            // The projection maps pixels to clip space. With a viewport 800 wide, x 0 goes to -1,
            // x 400 to 0 and x 800 to 1, and y is flipped so that row 0 is the top. A viewport of
            // zero size leaves the identity.
            projection._11 = 2.0f / static_cast<float>(viewport.Width);
            projection._22 = -2.0f / static_cast<float>(viewport.Height);
            projection._41 = -1.0f;
            projection._42 = 1.0f;
        }
        d3d->SetTransform(D3DTS_PROJECTION, &projection);
        d3d->SetTransform(D3DTS_VIEW, &identity);
        d3d->SetTransform(D3DTS_WORLD, &identity);
    }
    if (showZones || showRelations) {
        drawPoliticalOverlay();
    }
    // Blending is set again here because drawPoliticalOverlay turns it off, and it may not have
    // run at all.
    CStateMgr::setRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    CStateMgr::setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    CStateMgr::setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    CBaseMiniMap::Render_cam(camera);
}
