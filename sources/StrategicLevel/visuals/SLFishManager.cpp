/*
 * Implements the registry of map figures and their placement. Each SLFish takes an id from
 * SLFishManager on construction; the id is a slot in the manager's table, reused after release,
 * and the manager updates every live figure each frame. A movable figure is shown where it asked
 * to be unless another visible figure overlaps that spot. Then it is moved aside, and a pin at the
 * wanted point, joined to it by a line, shows where it belongs. Heights come from the strategic
 * map's ground.
 */
#include "StrategicLevel/visuals/SLFishManager.h"

#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/profiler/Profiler.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"

#include <cmath>

namespace {

constexpr float kHalfPi = 1.5707964f;
// kSpiralTurn is pi/12, so 24 steps go once around a ring.
constexpr float kSpiralTurn = 0.2617994f;

bool fishGround(const Vector3& point, float& height)
{
    const CStrategicMap* map = CStrategicMap::getInstance();
    // False without a map; otherwise the map's own answer.
    return map != nullptr && map->getGroundHeight(point, height);
}

// v turned by `angle` about (0, 1, 0).
Vector3 turnAboutUp(const Vector3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Rotation about the y axis: (0, 0, -1) turned by pi/2 gives (-1, 0, 0).
    return Vector3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

float cvarFloat(CVar* var)
{
    return var != nullptr ? var->floatValue() : 0.0f;
}

} // namespace

// --- SLFish ---

SLFish::SLFish()
{
    // Registers the figure so placement sees it; without a manager it is never registered.
    if (SLFishManager* manager = SLFishManager::getInstance()) {
        id = manager->allocateId(this);
    }
}

SLFish::~SLFish()
{
    SLFishManager* manager = SLFishManager::getInstance();
    if (manager != nullptr && id >= 0) {
        manager->releaseFish(id);
    }
}

// --- SLMovableFish ---

SLMovableFish::~SLMovableFish()
{
    // The figure and the pin are removed from their scenes; the line is taken off its layer and
    // deleted here.
    dropFigure();
    if (posPin != nullptr && posPin->getSceneManager() != nullptr) {
        posPin->getSceneManager()->removeRenderable(posPin, true);
    }
    posPin = nullptr;
    if (link != nullptr) {
        link->removeFromLayer();
        delete link;
    }
    link = nullptr;
}

void SLMovableFish::dropFigure()
{
    if (figure != nullptr && figure->getSceneManager() != nullptr) {
        figure->getSceneManager()->removeRenderable(figure, true);
    }
    figure = nullptr;
}

void SLMovableFish::createPinAndLink(CSceneManager* scene, const std::string& pinModel)
{
    if (scene == nullptr || posPin != nullptr) {
        return;
    }
    posPin = new CObjFileRenderObject(scene, pinModel, "", "", 0, 0.25f);
    posPin->setEffect("SLObjectsRender");
    scene->addRenderable(5, posPin);
    posPin->setPosition(Vector3());
    posPin->setScale(Vector3(1.0f, 0.5f, 1.0f));
    link = new SLPathRO(scene);
    link->addToLayer(5);
    link->setEffect("SLSimplesRender");
    link->setAuxFlag(true);
    // The pin starts hidden at the origin; setPos places it and shows it only when the figure is
    // pushed aside.
    showPinAndLink(false);
}

void SLMovableFish::showPinAndLink(bool on)
{
    m_pinShown = on;
    if (posPin != nullptr) {
        posPin->setEnabled(on);
    }
    if (link != nullptr) {
        link->setEnabled(on);
    }
}

void SLMovableFish::setPos(const Vector3& point)
{
    // The requested point is kept so that update and setVisible can return the figure there later.
    wantedPos = point;
    Vector3 q = point;
    // An overlapped spot is resolved by findFreeSpot; a free one only gets the highest ground
    // around the figure.
    if (findOverlappingFish(this, q, nullptr) != nullptr) {
        q = findFreeSpot(this, q);
    } else {
        float ground = 0.0f;
        if (sampleGroundHeight(q, groundRadius, ground)) {
            q.y = ground;
        }
    }
    setDisplayPos(q);
    if (posPin == nullptr) {
        // Without a pin the flag still records whether one would be needed, so setVisible can use
        // it.
        m_pinShown = (q - point).lengthSquared() >= kPinDistanceSquared && visible;
        return;
    }
    // A shift whose squared length is under kPinDistanceSquared hides the pin and line; a larger
    // one marks the wanted point.
    if ((q - point).lengthSquared() < kPinDistanceSquared) {
        showPinAndLink(false);
        return;
    }
    posPin->setPosition(point);
    if (visible) {
        showPinAndLink(true);
        // The line runs from the wanted point to the shown one; its point size and spacing come
        // from the console variables.
        const float size = cvarFloat(cv_ai_slFishLinkPointSize);
        link->buildLine(size, size, cvarFloat(cv_ai_slFishLinkPointsMinDist), point, q,
            cv_ai_slFishLinkTexName != nullptr ? cv_ai_slFishLinkTexName->text : std::string());
    }
}

void SLMovableFish::setVisible(bool on)
{
    if (on == visible) {
        return;
    }
    visible = on;
    if (posPin != nullptr) {
        posPin->setEnabled(on && m_pinShown);
    }
    if (figure != nullptr) {
        figure->setEnabled(on);
    }
    if (link != nullptr) {
        link->setEnabled(on && m_pinShown);
    }
    // On becoming visible the figure is placed again, as other figures may have moved in the
    // meantime.
    if (on) {
        setPos(wantedPos);
    }
}

void SLMovableFish::update()
{
    if (figure != nullptr) {
        figure->prepare();
    }
    // Once the wanted point is free again, the figure returns to it and the pin goes away.
    if (m_pinShown && findOverlappingFish(this, wantedPos, nullptr) == nullptr) {
        setDisplayPos(wantedPos);
        showPinAndLink(false);
    }
}

bool SLMovableFish::getMoveDirection(Vector3& out)
{
    out = Vector3(0.0f, 0.0f, -1.0f);
    return false;
}

void SLMovableFish::setAnimation(const std::string& state, const std::string& animation, int a, int b)
{
    m_state = state;
    m_animation = animation;
    m_animationArgs[0] = a;
    m_animationArgs[1] = b;
}

// --- SLFishManager ---

SLFishManager::SLFishManager()
{
    fishes.reserve(kInitialCapacity);
    freeIds.reserve(kInitialFreeIds);
}

SLFishManager::~SLFishManager()
{
    // The owners delete their figures; they find no table to leave then.
    for (SLFish* fish : fishes) {
        if (fish != nullptr) {
            fish->id = -1;
        }
    }
}

void SLFishManager::update()
{
    PROFILE_SCOPE("SLFishManager::update");
    SLStandInCalls::record("SLFishManager::update");
    for (size_t i = 0; i < fishes.size(); ++i) {
        if (fishes[i] != nullptr) {
            fishes[i]->update();
        }
    }
}

int32_t SLFishManager::allocateId(SLFish* fish)
{
    // Freed slots are reused last-freed first; a freed id out of range is dropped and a new slot
    // appended.
    if (!freeIds.empty()) {
        const int32_t id = freeIds.back();
        freeIds.pop_back();
        if (id >= 0 && static_cast<size_t>(id) < fishes.size()) {
            fishes[static_cast<size_t>(id)] = fish;
            return id;
        }
    }
    fishes.push_back(fish);
    return static_cast<int32_t>(fishes.size()) - 1;
}

void SLFishManager::releaseFish(int32_t id)
{
    // Slots that are out of range or empty are ignored, so a second release does nothing.
    if (id < 0 || static_cast<size_t>(id) >= fishes.size() || fishes[static_cast<size_t>(id)] == nullptr) {
        return;
    }
    fishes[static_cast<size_t>(id)]->id = -1;
    fishes[static_cast<size_t>(id)] = nullptr;
    freeIds.push_back(id);
}

// --- Placement ---

SLFish* findOverlappingFish(const SLFish* fish, const Vector3& point, const SLFish* excluded)
{
    const SLFishManager* manager = SLFishManager::getInstance();
    if (manager == nullptr) {
        return nullptr;
    }
    // Two figures overlap when their centres are closer than the sum of their radii, e.g. radii 20
    // and 30 with centres 40 apart. The caller's own figure, the excluded one and hidden ones
    // never count.
    const float own = fish != nullptr ? fish->radius : 0.0f;
    for (SLFish* other : manager->getFishes()) {
        if (other == nullptr || other == fish || other == excluded || !other->visible) {
            continue;
        }
        if ((other->pos - point).length() < other->radius + own) {
            return other;
        }
    }
    return nullptr;
}

Vector3 findFreeSpot(SLMovableFish* fish, const Vector3& point)
{
    const SLFish* other = findOverlappingFish(fish, point, nullptr);
    if (other == nullptr) {
        return point;
    }
    Vector3 m;
    if (!fish->getMoveDirection(m)) {
        return findFreeSpotSpiral(fish, point);
    }
    // v points from the blocked point to the figure's current position and is normalized when not
    // near zero.
    Vector3 v = fish->pos - point;
    const float vLength = v.length();
    if (vLength > 1e-6f) {
        v = v * (1.0f / vLength);
    }
    const float cosine = std::max(-1.0f, std::min(1.0f, Vector3::dot(m, v)));
    const float a = std::acos(cosine);
    // When the move direction is within 90 degrees of v, the current position is kept.
    if (a < kHalfPi) {
        return fish->pos;
    }
    // Otherwise the angle is pulled 6 percent toward pi/2 and signed by the side of v the move
    // lies on, e.g. a = pi gives b of about 3.05.
    float b = (a - kHalfPi) * 0.94f + kHalfPi;
    const Vector3 perpendicular(v.z, 0.0f, -v.x);
    if (Vector3::dot(perpendicular, m) < 0.0f) {
        b = -b;
    }
    const Vector3 r = turnAboutUp(v, b);
    const float reach = other->radius + fish->radius;
    // A ray along r, starting two reaches back from the point at y 0, is cut against the circle of
    // combined radius around the blocker.
    Vector3 origin = point - r * (2.0f * reach);
    origin.y = 0.0f;
    float t0 = 0.0f;
    float t1 = 0.0f;
    if (intersectRayCircle(origin, r, other->pos, reach, t0, t1) == 0) {
        return point;
    }
    const Vector3 first = origin + r * t0;
    const Vector3 second = origin + r * t1;
    const float d0 = (first - fish->pos).lengthSquared();
    const float d1 = (second - fish->pos).lengthSquared();
    // Of the two crossings, the one nearer the figure's current position is taken.
    Vector3 spot = d1 < d0 ? second : first;
    float ground = 0.0f;
    if (sampleGroundHeight(spot, SLMovableFish::kGroundRadius, ground)) {
        spot.y = ground;
    }
    // The spot must also clear every other figure; the blocker is excluded because the spot lies
    // on its rim.
    return findOverlappingFish(fish, spot, other) == nullptr ? spot : fish->pos;
}

Vector3 findFreeSpotSpiral(const SLFish* fish, const Vector3& point)
{
    // Rings from 50 to 450 in steps of 50, each tried in 24 directions starting from -z; the first
    // free spot wins, e.g. the first candidate is point + (0, 0, -50).
    for (float ring = 50.0f; ring < 500.0f; ring += 50.0f) {
        Vector3 direction(0.0f, 0.0f, -1.0f);
        for (int32_t k = 0; k < 24; ++k) {
            Vector3 candidate = point + direction * ring;
            if (findOverlappingFish(fish, candidate, nullptr) == nullptr) {
                float ground = 0.0f;
                if (fishGround(candidate, ground)) {
                    candidate.y = ground;
                }
                return candidate;
            }
            direction = turnAboutUp(direction, kSpiralTurn);
        }
    }
    return fish != nullptr ? fish->pos : point;
}

int32_t intersectRayCircle(const Vector3& origin, const Vector3& direction, const Vector3& centre,
    float radius, float& t0, float& t1)
{
    const float ox = origin.x - centre.x;
    const float oz = origin.z - centre.z;
    // Solves |origin + t direction - centre|^2 = radius^2 in x and z as a t^2 + b t + c = 0, e.g.
    // origin (-10, 0, 0), direction (1, 0, 0), centre at the origin and radius 5 give t of 5 and
    // 15.
    const float a = direction.x * direction.x + direction.z * direction.z;
    const float b = 2.0f * (ox * direction.x + oz * direction.z);
    const float c = ox * ox + oz * oz - radius * radius;
    if (a <= 0.0f) {
        return 0;
    }
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f) {
        return 0;
    }
    if (discriminant <= 1e-6f) {
        t0 = t1 = -b / (2.0f * a);
        return 1;
    }
    const float root = std::sqrt(discriminant);
    t0 = (-b - root) / (2.0f * a);
    t1 = (-b + root) / (2.0f * a);
    return 2;
}

bool sampleGroundHeight(const Vector3& point, float halfSide, float& height)
{
    // Takes the highest of nine ground samples on a 3 x 3 grid spaced by halfSide; height changes
    // only when at least one sample is found.
    float best = -1000.0f;
    bool found = false;
    for (int i = -1; i <= 1; ++i) {
        for (int k = -1; k <= 1; ++k) {
            float ground = 0.0f;
            const Vector3 at(point.x + static_cast<float>(i) * halfSide, point.y,
                point.z + static_cast<float>(k) * halfSide);
            if (fishGround(at, ground)) {
                best = std::max(best, ground);
                found = true;
            }
        }
    }
    if (found) {
        height = best;
    }
    return found;
}
