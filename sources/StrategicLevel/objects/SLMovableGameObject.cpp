/*
 * Walks a map object along a deque of points, one speed-length per update, with setPos keeping its
 * height on the ground, its circles and figure beside it, and its zone city current. findPath or
 * setPath fills the path and sets isMove; move takes off reached points and steps, and once the
 * path is empty it stops the figure and calls onStop. The dotted display follows selection: shown
 * when selected, rebuilt when the path changes, hidden on clear and stop. store and restore write
 * the flag chunk, the position and the path points as text, and restore checks each point,
 * skipping bad ones with a log line.
 */
#include "StrategicLevel/objects/SLMovableGameObject.h"

#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "StrategicLevel/map/ScriptValues.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "StrategicLevel/visuals/SLUnitRadius.h"
#include "commands/storeable/NetDataChunk.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/data/DataChunk.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool isFiniteVector(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A saved point: three finite numbers, or false (with the reason for the log).
bool parseSavedPoint(const std::string& text, Vector3& out, const char*& reason)
{
    // Exactly three whitespace-separated fields are needed, so "1 2" or "1 2 3 4" fail before any
    // conversion.
    if (split(text, " \t\n").size() != 3) {
        reason = "is not three numbers";
        return false;
    }
    out = stringToVector3(text);
    // Catches inf and nan, which stringToVector3 can produce from text such as "inf 0 0".
    if (!isFiniteVector(out)) {
        reason = "is not finite";
        return false;
    }
    return true;
}

// A point where the loaded map has no ground; with no map loaded, none is.
bool pathPointOffTheMap(const Vector3& point)
{
    const CStrategicMap* map = CStrategicMap::getInstance();
    float ground = 0.0f;
    // Without a map or a height map this is false, so restore keeps every point it cannot check.
    return map != nullptr && map->getHeightMap() != nullptr && !map->getGroundHeight(point, ground);
}

// Nine significant digits give back the very float: with six a walker just
// short of a cell edge came back across it, on another height and perhaps
// in another zone.
std::string savedPointText(const Vector3& v)
{
    // Example: 0.1f prints as 0.100000001, which reads back as the same float.
    return crtFormat(
        "%.9g %.9g %.9g", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
}

uint8_t legacyFlagOf(const Attr::AttributeHandle& node, const std::string& name)
{
    // getOrCreateChild adds a false boolean when the flag is absent, so a missing flag reads as 0
    // and the node gains that child.
    return Attr::getOrCreateChild(node, name, Attr::TYPE_BOOLEAN)->getValue<Attr::TYPE_BOOLEAN>() ? 1 : 0;
}

} // namespace

SLMovableGameObject::SLMovableGameObject()
    : m_pathRender(std::make_unique<SLPathRO>())
    , m_radiusSet(std::make_unique<SLUnitRadiusSet>())
{
}

SLMovableGameObject::~SLMovableGameObject()
{
    // Each step runs before its object is reset, because the null checks in hidePathDisplay and
    // releasePathRender would turn them into no-ops afterwards.
    hidePathDisplay();
    m_isSelected = 0;
    m_radiusSet->setVisible(false);
    m_radiusSet.reset();
    releasePathRender();
    m_pathRender.reset();
    m_fish.reset();
}

void SLMovableGameObject::setFish(std::unique_ptr<SLMovableFish> fish)
{
    m_fish = std::move(fish);
    if (m_fish) {
        // A new figure is put at the current position at once rather than waiting for the next
        // setPos.
        m_fish->setPos(pos);
    }
}

bool SLMovableGameObject::initRender()
{
    m_radiusSet->setVisible(false);
    m_pathRender->addToLayer(4);
    m_pathRender->hide();
    m_pathRender->setEffect("SLSimplesRender");
    m_pathRender->setAuxFlag(true);
    return true;
}

void SLMovableGameObject::setPos(const Vector3& point)
{
    float height = 0.0f;
    CStrategicMap* map = CStrategicMap::getInstance();
    const SLHeightMap* heights = map != nullptr ? map->getHeightMap() : nullptr;
    if (heights != nullptr) {
        // 0 outside the grid; a cell without ground keeps its stored value.
        (void)heights->getHeight(point.x - heights->minCorner.x, heights->maxCorner.z - point.z, height);
    }
    // point.y is ignored; the height comes from the grid. Example: minCorner.x = -100, maxCorner.z
    // = 500 and point (0, ?, 200) look up grid coordinates (100, 300).
    pos = Vector3(point.x, height, point.z);
    m_radiusSet->setPosition(Vector3(point.x, height + kRadiusLift, point.z));
    if (m_fish) {
        m_fish->setPos(pos);
    }
    SLZoneMap* zones = map != nullptr ? map->getZoneMap() : nullptr;
    // -1 when there is no zone map; getZoneCity turns that into null.
    zoneCity = zones != nullptr ? zones->getCityId(pos) : -1;
}

void SLMovableGameObject::updateDirection()
{
    (void)directionToHeading(Vector3(target.x - pos.x, 0.0f, target.z - pos.z));
}

void SLMovableGameObject::setTarget(const Vector3& point)
{
    target = point;
    updateDirection();
}

void SLMovableGameObject::releasePathRender()
{
    if (m_pathRender) {
        m_pathRender->removeFromLayer();
    }
}

bool SLMovableGameObject::findPath(const Vector3& point, bool quiet)
{
    // Cleared first, so a failed search leaves an empty path; isMove is not touched, so an object
    // that was moving stops on its next move.
    path.clear();
    CStrategicMap* map = CStrategicMap::getInstance();
    CStrategicPassabilityMap* passability = map != nullptr ? map->getPassabilityMap() : nullptr;
    if (passability == nullptr) {
        return false;
    }
    std::vector<Vector3> points;
    if (!passability->findGridPath(passKind, map->getHeightMap(), pos, point, points)) {
        return false;
    }
    path.assign(points.begin(), points.end());
    // Returns before the display and isMove, so the points sit in path while move ignores them
    // until something sets isMove.
    if (quiet) {
        return true;
    }
    rebuildPathDisplay();
    isMove = 1;
    return true;
}

void SLMovableGameObject::rebuildPathDisplay()
{
    m_pathRender->buildPoints(
        pos, path, kPathPointTexture, kPathDotSize, kPathDestinationSize, kPathDotSpacing);
    // The dots are always rebuilt from the current position, but only shown while the object is
    // selected.
    if (m_isSelected) {
        m_pathRender->show();
        m_isShowPath = 1;
    }
}

void SLMovableGameObject::hidePathDisplay()
{
    if (m_pathRender) {
        m_pathRender->hide();
    }
    m_isShowPath = 0;
}

void SLMovableGameObject::setPath(const std::deque<Vector3>& points)
{
    // Guards setPath(getPath()), which then only rebuilds the display and starts moving.
    if (&points != &path) {
        path = points;
    }
    rebuildPathDisplay();
    isMove = 1;
}

void SLMovableGameObject::clearPath()
{
    path.clear();
    m_pathRender->clearPoints();
    hidePathDisplay();
}

SLCity* SLMovableGameObject::getZoneCity() const
{
    SLCityManager* cities = SLCityManager::getInstance();
    return cities != nullptr ? cities->getCityByIndex(zoneCity) : nullptr;
}

void SLMovableGameObject::select()
{
    // Shows the display even when the path is empty.
    m_pathRender->show();
    m_isShowPath = 1;
    m_isSelected = 1;
    m_radiusSet->setVisible(true);
}

void SLMovableGameObject::unselect()
{
    hidePathDisplay();
    m_isSelected = 0;
    m_radiusSet->setVisible(false);
}

void SLMovableGameObject::update()
{
    PROFILE_SCOPE("SLMovableGameObject::update");
    move();
}

void SLMovableGameObject::move()
{
    PROFILE_SCOPE("SLMovableGameObject::move");
    SLMovableFish* figure = getFishRenderObject();
    // Without a figure the object never moves, whatever its path.
    if (figure == nullptr || !isMove) {
        return;
    }
    // Runs one call after the last point was taken off, or at once after stop or clearPath.
    if (path.empty()) {
        isMove = 0;
        hidePathDisplay();
        m_pathRender->clearPoints();
        figure->setAnimation("STAND", "stay", 0, 1);
        onStop();
        return;
    }
    // Set only on a change, so the walk animation is not restarted each step.
    if (figure->getAnimation() != "walk") {
        figure->setAnimation("STAND", "walk", 0, 1);
    }
    // Flat direction: y is zero, so the step length counts only x and z.
    Vector3 direction(path.front().x - pos.x, 0.0f, path.front().z - pos.z);
    const float speed = getSpeed();
    // Strictly nearer than one step: a point exactly one step away stays.
    if (direction.x * direction.x + direction.z * direction.z < speed * speed) {
        // The step below still uses the old direction. Example: speed 2 with the next point 1.5
        // away: it is taken off and the object moves 2 toward it, 0.5 past it.
        path.pop_front();
        if (path.empty()) {
            // The last point taken off: no step now, and the next call stops the object.
            return;
        }
    }
    PROFILE_SCOPE("SLMovableGameObject::move path empty");
    direction.normalize();
    Vector3 next = pos + direction * speed;
    CStrategicMap* map = CStrategicMap::getInstance();
    float ground = 0.0f;
    if (map != nullptr && map->getGroundHeight(next, ground)) {
        next.y = ground;
    }
    // setPos keeps only x and z of next and takes the height from the grid itself.
    setPos(next);
    figure->setHeading(directionToHeading(direction));
    // Redraws the dots from the new position.
    m_pathRender->UpdatePoints(pos);
}

void SLMovableGameObject::stop()
{
    path.clear();
    m_pathRender->clearPoints();
    hidePathDisplay();
    // With a figure and isMove set, this move sees the empty path and stops at once: "stay" and
    // onStop; otherwise it does nothing.
    move();
}

void SLMovableGameObject::bindAttributes(const Attr::AttributeHandle& node, bool loading)
{
    if (!loading) {
        NetDataChunk chunk;
        // Bytes 0 to 2 hold the three flags and bytes 3 to 6 the raw float of speedFactor in host
        // byte order, 3 + 4 = kChunkLength.
        uint8_t bytes[kChunkLength] = { m_isSelected, m_isShowPath, isMove };
        std::memcpy(bytes + 3, &speedFactor, sizeof(float));
        chunk.write(bytes, kChunkLength);
        SharedPtr<QCC::DataChunk> stored(new QCC::DataChunk());
        if (!chunk.storeToDataChunk(*stored)) {
            logWarning("SLMovableGameObject: no memory for the flags of \"%s\"", node->name.c_str());
            // Nothing is written, so a chunk already in the node stays as it was.
            return;
        }
        const Attr::AttributeHandle value
            = Attr::getOrCreateChild(node, "SLMovableGameObject", Attr::TYPE_BINARY);
        // A child of another type with that name is left unchanged.
        if (value && value->getType() == Attr::TYPE_BINARY) {
            static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(value.get())->value->set(stored);
        }
        return;
    }
    const Attr::AttributeHandle& value = Attr::findChild(node, "SLMovableGameObject");
    if (!value) {
        // An older save: separate attributes, each created with its default when absent.
        m_isSelected = legacyFlagOf(node, "IsSelected");
        m_isShowPath = legacyFlagOf(node, "IsShowPath");
        isMove = legacyFlagOf(node, "IsMove");
        // An absent SpeedFactor is created and read with 0.0 as its default.
        const float factor = static_cast<float>(
            Attr::getFloatValue(Attr::getOrCreateChild(node, "SpeedFactor", Attr::TYPE_FLOAT), 0.0));
        speedFactor = factor;
        return;
    }
    NetDataChunk chunk;
    SharedPtr<QCC::DataChunk> bytes = value->getValue<Attr::TYPE_BINARY>();
    // The chunk must be binary, present, decodable and exactly 7 bytes; anything else keeps the
    // current flags and factor.
    if (value->getType() != Attr::TYPE_BINARY || !bytes || !chunk.restoreFromDataChunk(*bytes)
        || chunk.length != kChunkLength) {
        logWarning("SLMovableGameObject: the flags of \"%s\" are no %u-byte chunk; defaults kept",
            node->name.c_str(), kChunkLength);
        return;
    }
    uint8_t read[kChunkLength];
    chunk.read(read, kChunkLength);
    // Any nonzero byte reads as set.
    m_isSelected = read[0] != 0;
    m_isShowPath = read[1] != 0;
    isMove = read[2] != 0;
    float factor = 0.0f;
    // memcpy copies the float bytes without needing an aligned float in the byte array.
    std::memcpy(&factor, read + 3, sizeof(float));
    speedFactor = factor;
}

void SLMovableGameObject::store(const Attr::AttributeHandle& parent)
{
    // The flags and "Pos" are written even for an object with no path; "Path" only when it has
    // points.
    bindAttributes(parent, false);
    Attr::getOrCreateChild(parent, "Pos", Attr::TYPE_STRING)->setValueString(savedPointText(pos));
    if (path.empty()) {
        return;
    }
    const Attr::AttributeHandle list = Attr::createChild(parent, Attr::TYPE_OBJECT, "Path");
    for (size_t i = 0; i < path.size(); ++i) {
        Attr::createChild(list, Attr::TYPE_STRING, std::to_string(i))
            ->setValueString(savedPointText(path[i]));
    }
}

bool SLMovableGameObject::restore(const Attr::AttributeHandle& parent)
{
    bindAttributes(parent, true);
    // A broken factor would carry the walker off the map.
    if (!std::isfinite(speedFactor)) {
        logWarning("SLMovableGameObject: \"%s\" has a speed factor that is not finite; 1 taken",
            parent->name.c_str());
        speedFactor = 1.0f;
    }
    // Objects always load unselected whatever the chunk said, while m_isShowPath keeps its saved
    // value though the display is hidden below.
    m_isSelected = 0;
    m_radiusSet->clear();
    const Attr::AttributeHandle& savedPos = Attr::findChild(parent, "Pos");
    // Set directly, not through setPos, so height, circles, figure and zone city are not updated
    // here; a missing "Pos" means the origin.
    pos = Vector3();
    if (savedPos) {
        const std::string text = Attr::getStringValue(savedPos, std::string());
        const char* reason = nullptr;
        if (!parseSavedPoint(text, pos, reason)) {
            logWarning("SLMovableGameObject: \"Pos\" of \"%s\" (\"%s\") %s; the map origin taken",
                parent->name.c_str(), text.c_str(), reason);
            // parseSavedPoint may already have written a non-finite value into pos, so it is
            // reset.
            pos = Vector3();
        }
    }
    path.clear();
    m_pathRender->clearPoints();
    hidePathDisplay();
    const Attr::AttributeHandle& savedPath = Attr::findChild(parent, "Path");
    if (savedPath) {
        // Points are looked up by index 0 to count-1: children "0", "1" and "5" give count 3, log
        // a missing "2" and never read "5".
        const size_t count = Attr::childCount(savedPath);
        for (size_t i = 0; i < count; ++i) {
            const Attr::AttributeHandle& point = Attr::findChild(savedPath, std::to_string(i));
            const std::string text = Attr::getStringValue(point, std::string());
            // A present point with empty text is skipped silently; only an absent one gets a log
            // line.
            if (text.empty()) {
                if (!point) {
                    logWarning("SLMovableGameObject: \"Path\" of \"%s\" has no point %zu; skipped",
                        parent->name.c_str(), i);
                }
                continue;
            }
            Vector3 value;
            const char* reason = nullptr;
            if (!parseSavedPoint(text, value, reason)) {
                logWarning("SLMovableGameObject: point %zu of \"%s\" (\"%s\") %s; skipped", i,
                    parent->name.c_str(), text.c_str(), reason);
                continue;
            }
            if (pathPointOffTheMap(value)) {
                logWarning("SLMovableGameObject: point %zu of \"%s\" (\"%s\") lies off the map; skipped", i,
                    parent->name.c_str(), text.c_str());
                continue;
            }
            path.push_back(value);
        }
    }
    if (!path.empty()) {
        // Built but not shown, since the object is unselected; select shows it.
        m_pathRender->buildPoints(
            pos, path, kPathPointTexture, kPathDotSize, kPathDestinationSize, kPathDotSpacing);
    }
    return true;
}
