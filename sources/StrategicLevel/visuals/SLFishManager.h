// The figures of the strategic map: SLFish is something drawn on the map
// with a position, a pick and spacing radius and a visible flag;
// SLMovableFish is the figure of something that moves. Moving figures never
// overlap: when a figure's true position is taken by another one, it is
// drawn beside it (turned off the other's circle in the way it walks, or on
// the first free point of rings 50 to 450 around it), and a pin at the true
// position is joined to it by a dotted link.
//
// SLFishManager keeps every live figure under a slot id (released ids are
// used again) and updates them once per strategic step. The figures belong
// to their owners (cities, persons), which delete them; a figure enters the
// manager's table when it is made and leaves it when deleted.
//
// Render objects (figure, pin, link) exist only when the figure was given a
// scene; they are listed in it and deleted through it. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class CObjFileRenderObject;
class CSceneManager;
class SLPathRO;
class SLFishManager;

namespace Scene {
class Renderable;
}

class SLFish {
public:
    static constexpr float kDefaultRadius = 100.0f;

    // Takes a slot of the figure manager when there is one (id -1 without).
    SLFish();
    virtual ~SLFish();
    SLFish(const SLFish&) = delete;
    SLFish& operator=(const SLFish&) = delete;

    virtual void setVisible(bool on) { visible = on; }
    virtual void show() { visible = true; }
    virtual void hide() { visible = false; }
    // Once per strategic step.
    virtual void update() { }

    int32_t getId() const { return id; }
    const Vector3& getPos() const { return pos; }

    int32_t id = -1;
    Vector3 pos;
    float radius = kDefaultRadius;
    bool visible = true;
};

class SLMovableFish : public SLFish {
public:
    static constexpr float kGroundRadius = 30.0f;
    static constexpr float kPinDistanceSquared = 100.0f;

    SLMovableFish() = default;
    // The figure, the pin and the link leave their scene deleted.
    ~SLMovableFish() override;

    // Draws the figure at the point or, when another figure stands there,
    // beside it with the pin and the link.
    void setPos(const Vector3& point);
    const Vector3& getWantedPos() const { return wantedPos; }

    void setVisible(bool on) override;
    // The figure's render object steps on; a figure drawn beside its true
    // position goes back once that is free.
    void update() override;
    // Base: (0, 0, -1), false.
    virtual bool getMoveDirection(Vector3& out);
    virtual void setDisplayPos(const Vector3& point) { pos = point; }

    // Makes the pin (model file, effect "SLObjectsRender") and the link in
    // render layer 5 of the scene; without a scene nothing.
    void createPinAndLink(CSceneManager* scene, const std::string& pinModel);
    bool isPinShown() const { return m_pinShown; }
    CObjFileRenderObject* getPin() const { return posPin; }
    SLPathRO* getLink() const { return link; }
    Scene::Renderable* getFigure() const { return figure; }

    // --- What movement and selection ask of the figure ---
    // The animation of the skinned model: unit state and animation name,
    // with the model call's two further arguments.
    virtual void setAnimation(const std::string& state, const std::string& animation, int a = 0, int b = 1);
    const std::string& getAnimationState() const { return m_state; }
    const std::string& getAnimation() const { return m_animation; }
    // The local rotation about (0, 1, 0), radians.
    virtual void setHeading(float angle) { m_heading = angle; }
    float getHeading() const { return m_heading; }
    // The effect the figure is drawn with (lit or plain).
    virtual void setRenderGroup(const std::string& name) { m_renderGroup = name; }
    const std::string& getRenderGroup() const { return m_renderGroup; }

protected:
    void showPinAndLink(bool on);
    // Removes and deletes the figure render object from its scene.
    void dropFigure();

    Vector3 wantedPos;
    Scene::Renderable* figure = nullptr;
    CObjFileRenderObject* posPin = nullptr;
    SLPathRO* link = nullptr;
    float groundRadius = kGroundRadius;
    bool m_pinShown = false;
    std::string m_state;
    std::string m_animation;
    int m_animationArgs[2] = { 0, 1 };
    float m_heading = 0.0f;
    std::string m_renderGroup;
};

class SLFishManager : public QCC::Singleton<SLFishManager> {
public:
    static constexpr size_t kInitialCapacity = 50;
    static constexpr size_t kInitialFreeIds = 10;

    SLFishManager();
    ~SLFishManager() override;

    // `update` of every figure in id order.
    void update();
    // The id a new figure takes: the top free id, else a new slot.
    int32_t allocateId(SLFish* fish);
    // The slot is emptied and its id freed (an id outside the table: nothing).
    void releaseFish(int32_t id);
    const std::vector<SLFish*>& getFishes() const { return fishes; }

private:
    std::vector<SLFish*> fishes;
    std::vector<int32_t> freeIds;
};

// The first visible figure other than `fish` and `excluded` whose 3D
// distance to the point is below its radius plus fish's; null when none.
SLFish* findOverlappingFish(const SLFish* fish, const Vector3& point, const SLFish* excluded);
// Where a figure whose true position `point` is taken is drawn.
Vector3 findFreeSpot(SLMovableFish* fish, const Vector3& point);
// The first free point on rings 50 to 450 around `point`, 24 directions
// each; the figure's position when all 216 are taken.
Vector3 findFreeSpotSpiral(const SLFish* fish, const Vector3& point);
// Roots t of |origin + t * direction - centre| = radius in the ground plane:
// 0 (none), 1 (one, in both outputs) or 2 (the smaller first).
int32_t intersectRayCircle(const Vector3& origin, const Vector3& direction, const Vector3& centre,
    float radius, float& t0, float& t1);
// The highest ground of the nine points p + (i h, 0, k h), i, k in -1..1.
bool sampleGroundHeight(const Vector3& point, float halfSide, float& height);
