// SLMiniMap: the strategic map's mini-map, 172 x 172 pixels in a corner of
// the screen. Cities show as their owner nation's icon (layer 0), the
// persons the human player sees as green (own) or red (foreign) flags
// (layer 1), and beneath them, as an underlay texture, either the political
// map (each point in its owner's colour) or the diplomacy map (each point
// coloured by its owner's relation to the human player).
//
// The underlays cost 172 x 172 territory queries: they are rewritten only
// when the strategic map's change flags say owners (mask 1) or relations
// (mask 2) changed. The flags and the relations underlay are refreshed every
// 31 draws. The strategic map makes it and hands it to the scene's layer 16,
// which deletes it. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "render/map/CBaseMiniMap.h"

#include <cstdint>

class CStrategicMap;
class CTexture;

class SLMiniMap : public CBaseMiniMap {
public:
    static constexpr int32_t kSize = 172;
    static constexpr int32_t kTextureSize = 256;
    // 172 / 256: the part of the underlay texture that is written and shown.
    static constexpr float kTextureExtent = 0.671875f;
    static constexpr float kIconLimit = 170.0f;
    static constexpr int32_t kCityLayer = 0;
    static constexpr int32_t kPersonLayer = 1;
    static constexpr uint32_t kNoOwnerColour = 0x7F1F1F1F;
    static constexpr const char* kUnderlayTexture = "politic_mm.tga";
    static constexpr const char* kOwnFlag = "icon_flag_green";
    static constexpr const char* kForeignFlag = "icon_flag_red";

    SLMiniMap(CSceneManager* sceneManager, CStrategicMap* map);

    // The repaint: cities, persons, zones and relations, in that order.
    void onMapChanged() override;
    D3DXVECTOR2* worldToMiniMap(D3DXVECTOR2* out, const Vector3& world) override;

    // The screen point of an icon w x h centred on the map position: the
    // mini-map point less half the icon, each coordinate clamped to 0..170,
    // plus the screen origin.
    Vector3 getIconPosition(const Vector3& position, float w, float h);

    // Each only while its show flag is on (the underlays also only while
    // the map's change flag says so, which they clear).
    void collectCities();
    void collectPersons();
    void collectZones();
    void collectDiplomacyRelations();

    void Render_cam(CBaseCamera* camera) override;
    void drawPoliticalOverlay();

    // Where the mini-map's top-left corner stands on the screen (pixels);
    // the quads are kept inside it.
    void setScreenOrigin(const Vector3& origin);

    CStrategicMap* getStrategicMap() const { return m_strategicMap; }
    int32_t getFrameCounter() const { return m_frameCounter; }
    // The underlay texture, or empty when "politic_mm.tga" is missing.
    const SharedPtr<CTexture>& getUnderlay();

    bool showCities = false;
    bool showPersons = false;
    bool showZones = false;
    bool showRelations = false;
    // Set by the left panel once it has put its filter check boxes to the
    // show flags.
    bool filtersSet = false;

private:
    // Paints every texel of the underlay with the colour the function gives
    // the owner of the map point under it; false when the texture cannot be
    // written.
    template <typename ColourOf> bool paintUnderlay(ColourOf colourOf);

    CStrategicMap* m_strategicMap;
    int32_t m_frameCounter = 0;
    SharedPtr<CTexture> m_underlay;
    bool m_underlayMissing = false;
};
