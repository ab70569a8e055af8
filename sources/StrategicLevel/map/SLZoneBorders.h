// SLZoneBorders: the borders between the city zones of the strategic map,
// and which zones border each other. "StrategicBorders.dat" names one
// border mesh per child of its root; the stem of each name (before the
// first ".") says what the segment is, the digits 0, 1 and 2 being
// separators (zone names hold none of them):
//   A0B        A's side of the border between zones A and B
//   A1B        the single line drawn when A and B have one owner
//   C, C2...   a border of C that faces no other zone
// Zone keys are "IDS_" + the zone name, the cities' zone id texts.
//
// Each segment is a border mesh (render layer 5, effect "SLObjectsRender",
// hidden until its zone is updated) tinted "Border" + owner nation + ".dds",
// or "_Single.dds" for the shared line of two zones of one owner; zones of
// an owner at war with the human player are drawn with "SLObjectRenderHL".
// Without a scene the segments are only kept in the tables. A missing or
// unreadable border file gives no borders and no neighbours, logged once.
// Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CObjFileRenderObject;
class CSceneManager;
class SLCity;
class SLCityManager;

class SLZoneBorders : public QCC::Singleton<SLZoneBorders> {
public:
    static constexpr const char* kBordersFile = "StrategicBorders.dat";
    static constexpr const char* kEffect = "SLObjectsRender";
    static constexpr const char* kWarEffect = "SLObjectRenderHL";
    static constexpr int32_t kRenderLayer = 5;

    // One border mesh: what it shows (kept also without a scene) and its
    // render object in the scene, or null.
    struct Segment {
        std::string file;
        bool visible = false;
        std::string texture;
        std::string effect = kEffect;
        CObjFileRenderObject* render = nullptr;
    };

    // Reads "StrategicBorders.dat" (logged when it is missing or no tree);
    // the meshes go to `scene` when one is given.
    SLZoneBorders(const Vector3& meshPosition, float scale, CSceneManager* scene = nullptr);
    // Reads the named border list instead.
    SLZoneBorders(const Vector3& meshPosition, float scale, const std::string& borderFile,
        CSceneManager* scene = nullptr);
    // The meshes stay with the scene that lists them.
    ~SLZoneBorders() override;

    // Enters the mesh file into its table by its stem; false for a stem
    // that fits no row (loaded, never shown).
    bool addSegment(const std::string& meshFile);
    // Every city named under the game parameters' "StrategicCitiesStartParams"
    // that the manager knows, by its zone key; then ready.
    void buildZoneIndex(const SLCityManager* cities, const Attr::AttributeHandle& gameParams);

    // Appends the cities whose zones border the city's zone (side segments
    // only), neighbour keys in order; nothing for a zone without sides.
    void getNeighbourCities(const SLCity* city, std::vector<SLCity*>& out) const;
    bool bordersPlayer(const SLCity* city, int32_t playerId) const;

    // The segments around the city's zone in the owners' textures.
    void updateZoneBorders(const SLCity* city);
    // One ordered pair: the side segment [a][b] (or the shared line when
    // both zones have one owner), else the lone segment [a][b].
    void setBorderSegment(const std::string& a, const std::string& b, const std::string& nation);
    // Shows or hides every segment (debug switch).
    void setVisible(bool on);
    // With highlightDirty and a human player: the war effect on the side
    // and lone segments of zones whose owner is at war with that player.
    void refreshHighlight();

    bool isReady() const { return m_ready; }
    const std::map<std::string, std::map<std::string, size_t>>& getSideSegments() const { return m_sides; }
    const std::map<std::string, std::map<std::string, size_t>>& getLoneSegments() const { return m_lone; }
    const std::map<std::string, std::map<std::string, size_t>>& getSharedSegments() const { return m_shared; }
    const std::vector<Segment>& getSegments() const { return m_segments; }
    const std::map<std::string, SLCity*>& getZoneIndex() const { return m_zoneIndex; }

    bool isVisible() const { return visible; }

    // Set when ownership or relations change; the highlight refresh clears it.
    bool highlightDirty = false;

private:
    void readBorderList(const std::string& borderFile);
    void showSegment(size_t index, bool on);
    void setSegmentTexture(size_t index, const std::string& texture);
    void setSegmentEffect(size_t index, const char* effect);
    // The city of a zone key in the index, or null.
    const SLCity* zoneCity(const std::string& key) const;

    bool m_ready = false;
    Vector3 m_meshPosition;
    float m_scale;
    CSceneManager* m_scene;
    std::vector<Segment> m_segments;
    std::map<std::string, std::map<std::string, size_t>> m_sides;
    std::map<std::string, std::map<std::string, size_t>> m_lone;
    std::map<std::string, std::map<std::string, size_t>> m_shared;
    std::map<std::string, SLCity*> m_zoneIndex;
    bool visible = true;
};
