// SLUnitRadius and SLUnitRadiusSet: radius circles on the ground (army and
// profession reach of a person, the battle radius of a fortification, fire
// ranges). A circle is a ring of quads (CSLRadiusRO, render layer 5) whose
// radius lies between a minimum and a maximum, the number and size of its
// quads following the radius. A set groups one owner's circles by name and
// moves, shows and hides them together.
//
// Circles get their ring only while the application has a scene manager;
// without one they keep their description alone. A circle whose minimum
// equals its maximum keeps its minimum ring. Main thread only.
#pragma once

#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSceneManager;
class CSLRadiusRO;

struct SLRadiusQuadSize {
    float width = 0.0f;
    float height = 0.0f;
};

class SLUnitRadius {
public:
    SLUnitRadius() = default;
    // Takes the ring out of its scene's lists and deletes it.
    virtual ~SLUnitRadius();
    SLUnitRadius(const SLUnitRadius&) = delete;
    SLUnitRadius& operator=(const SLUnitRadius&) = delete;

    // Clamped to [minRadius, maxRadius] and kept (the persons' reach reads
    // it); the ring, when there is one, rebuilt between its minimum and
    // maximum counts and sizes.
    void setRadius(float x);

    std::unique_ptr<CSLRadiusRO> render;
    float minRadius = 0.0f;
    int32_t minCount = 0;
    float minWidth = 0.0f;
    float minHeight = 0.0f;
    float maxRadius = 0.0f;
    int32_t maxCount = 0;
    float maxWidth = 0.0f;
    float maxHeight = 0.0f;
    std::string textureName;
    float radius = 0.0f;
};

class SLUnitRadiusSet {
public:
    static constexpr int32_t kRenderLayer = 5;
    static constexpr int32_t kDescriptionDefault = 10;

    struct Entry {
        std::string name;
        std::unique_ptr<SLUnitRadius> circle;
    };

    SLUnitRadiusSet() = default;
    ~SLUnitRadiusSet();
    SLUnitRadiusSet(const SLUnitRadiusSet&) = delete;
    SLUnitRadiusSet& operator=(const SLUnitRadiusSet&) = delete;

    // The index of the new entry; its ring (in the application's scene, or
    // `scene` when one is set) at the minimum, placed at the set's position.
    int32_t addRadius(const std::string& name, float minRadius, int32_t minCount, SLRadiusQuadSize minSize,
        float maxRadius, int32_t maxCount, SLRadiusQuadSize maxSize, const std::string& textureName);
    // "TextureName" and the eight "MinRadius..."/"MaxRadius..." integers
    // (10 when absent) of the node, then the radius; -1 for an empty node.
    int32_t addRadiusFromParams(const Attr::AttributeHandle& node, const std::string& name, float radius);
    // The first circle of that name, or null.
    SLUnitRadius* getRadius(const std::string& name) const;
    // The circle at that index takes the radius; nothing outside the set.
    void setRadius(size_t index, float radius);
    void setPos(const Vector3& point);
    void setVisible(bool on);
    void clear();

    void setPosition(const Vector3& point) { setPos(point); }
    const Vector3& getPosition() const { return pos; }
    bool isVisible() const { return m_visible; }
    const std::vector<Entry>& getCircles() const { return circles; }

    // The scene new rings go to instead of the application's (tools, tests).
    CSceneManager* scene = nullptr;

private:
    std::vector<Entry> circles;
    Vector3 pos;
    bool m_visible = false;
};
