// SLMovableGameObject: something that stands on the strategic map and walks
// along a path: its figure, position, target, the points still to visit
// with their dotted display, its radius circles, a speed factor and the
// city zone it stands in. Persons are the only movable objects.
//
// Movement: findPath (or setPath) makes it move; each strategic step takes
// one step of getSpeed toward the next point (a point nearer than one step
// is taken off, and the object still moves a full step along the old
// direction); one step after the last point it stops: "STAND"/"stay" and
// onStop. A save holds the flags as one 7-byte chunk "SLMovableGameObject",
// "Pos" and "Path"; an object loads unselected. Main thread only.
#pragma once

#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <deque>
#include <memory>

class SLCity;
class SLMovableFish;
class SLPathRO;
class SLUnitRadiusSet;

class SLMovableGameObject {
public:
    static constexpr const char* kPathPointTexture = "st_path_point.tga";
    static constexpr float kPathDotSize = 16.0f;
    static constexpr float kPathDestinationSize = 32.0f;
    static constexpr float kPathDotSpacing = 32.0f;
    static constexpr float kRadiusLift = 10.0f;
    static constexpr uint32_t kChunkLength = 7;

    // Makes the path display and an empty radius set; no figure.
    SLMovableGameObject();
    virtual ~SLMovableGameObject();

    SLMovableGameObject(const SLMovableGameObject&) = delete;
    SLMovableGameObject& operator=(const SLMovableGameObject&) = delete;

    // Movement has ended. Nothing here.
    virtual void onStop() { }
    // Map units per strategic step: the speed factor here.
    virtual float getSpeed() { return speedFactor; }
    virtual SLMovableFish* getFish() { return m_fish.get(); }
    // Circles hidden, path display in layer 4, hidden, "SLSimplesRender". True.
    virtual bool initRender();
    // On the ground under (p.x, p.z) (0 outside the height grid), circles
    // 10 above it, figure along, zone city from the zone map.
    virtual void setPos(const Vector3& point);
    virtual Vector3 getPos() { return pos; }
    // The heading toward the target (discarded here).
    virtual void updateDirection();
    virtual void setTarget(const Vector3& point);
    virtual void releasePathRender();
    // The figure's model; null without a figure.
    virtual SLMovableFish* getFishRenderObject() { return m_fish.get(); }
    // Plans on grid `passKind`; false (standing, path empty) without a path.
    // Quiet: only the points, no display and no movement.
    virtual bool findPath(const Vector3& point, bool quiet);
    virtual void select();
    virtual void unselect();
    // Once per strategic step.
    virtual void update();
    // Empties the path and stops at once (onStop when it was moving).
    virtual void stop();
    virtual void store(const Attr::AttributeHandle& parent);
    // Always true: what is missing or broken gets its default, with a log line.
    virtual bool restore(const Attr::AttributeHandle& parent);

    void move();
    // Follows a path planned elsewhere (sea and city routes).
    void setPath(const std::deque<Vector3>& points);
    // Empties the path and its display; the next move stops the object.
    void clearPath();
    // Null for an index outside the city manager's list.
    SLCity* getZoneCity() const;
    // The flags as the chunk "SLMovableGameObject" (or, loading an older
    // save, the separate attributes).
    void bindAttributes(const Attr::AttributeHandle& node, bool loading);

    // Takes the figure (the owner gets it from the figure manager).
    void setFish(std::unique_ptr<SLMovableFish> fish);

    SLPathRO* getPathRender() const { return m_pathRender.get(); }
    SLUnitRadiusSet* getRadiusSet() const { return m_radiusSet.get(); }
    const std::deque<Vector3>& getPath() const { return path; }
    const Vector3& getTarget() const { return target; }
    int32_t getZoneCityIndex() const { return zoneCity; }
    bool isSelected() const { return m_isSelected != 0; }
    bool isShowPath() const { return m_isShowPath != 0; }
    bool isMoving() const { return isMove != 0; }

    int32_t passKind = 2;
    float speedFactor = 1.0f;

protected:
    Vector3 pos;
    Vector3 target;
    std::deque<Vector3> path;
    int32_t zoneCity = -1;
    uint8_t isMove = 0;

private:
    void rebuildPathDisplay();
    void hidePathDisplay();

    std::unique_ptr<SLMovableFish> m_fish;
    std::unique_ptr<SLPathRO> m_pathRender;
    uint8_t m_isSelected = 0;
    uint8_t m_isShowPath = 0;
    std::unique_ptr<SLUnitRadiusSet> m_radiusSet;
};
