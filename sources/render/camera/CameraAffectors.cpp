/*
 * Implements the camera affectors and the manager that owns them. The manager maps kind names to
 * creator functions and appends each created affector to an active list capped at kMaxAffectors.
 * Its update runs the active affectors in order and erases any whose update answers false. Flights
 * and orbits can read their settings from one section of an attribute file through load, and init
 * takes settings from CameraAffectorParams. The file-reading helpers leave a field at its default
 * when its child is absent, and both shakers rescale their amplitude by distance on their first
 * update.
 */
#include "render/camera/CameraAffectors.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/log/Log.h"
#include "foundation/math/RandomTables.h"
#include "foundation/text/ValueConversions.h"
#include "render/camera/CGameCamera.h"

#include <algorithm>
#include <cmath>

namespace {

const Vector3 kUp(0.0f, 1.0f, 0.0f);

// The value of the child as text; false (out untouched) when there is none.
bool childText(const Attr::AttributeHandle& parent, const char* name, std::string& out)
{
    const Attr::AttributeHandle& child = Attr::findChild(parent, name);
    if (child.isNull()) {
        return false;
    }
    out = child->toString();
    return true;
}

void readFloat(const Attr::AttributeHandle& parent, const char* name, float& value)
{
    std::string text;
    if (childText(parent, name, text)) {
        value = stringToFloat(text);
    }
}

void readBool(const Attr::AttributeHandle& parent, const char* name, bool& value)
{
    std::string text;
    if (childText(parent, name, text)) {
        value = stringToBool(text);
    }
}

// Children prefix + 0, 1, 2 ... until one is missing or empty, onto the path.
void readPoints(const Attr::AttributeHandle& parent, const std::string& prefix, SplineCurve& path)
{
    // The points sit under a sub-object named by the prefix, as children named "EyePos0",
    // "EyePos1", and so on.
    const Attr::AttributeHandle& list = Attr::findChild(parent, prefix);
    for (int i = 0;; ++i) {
        std::string text;
        // Reading stops at the first gap. With EyePos0, EyePos1 and EyePos3 present, only two
        // points are read.
        if (!childText(list, (prefix + std::to_string(i)).c_str(), text) || text.empty()) {
            return;
        }
        path.addPoint(stringToVector3(text));
    }
}

// The object of that name in the file; null (logged) when it cannot be had.
Attr::AttributeHandle loadSection(const std::string& fileName, const char* section)
{
    Attr::AttributeHandle root = loadAttributeFile(fileName, "");
    if (root.isNull()) {
        logWarning("Camera affector: cannot read '%s'", fileName.c_str());
        return root;
    }
    Attr::AttributeHandle found = Attr::getChild(root, section);
    if (found.isNull()) {
        logWarning("Camera affector: '%s' has no \"%s\"", fileName.c_str(), section);
    }
    return found;
}

// The shakes weaken with distance: amplitude / max(distance, 1) * 1000.
float amplitudeAtCamera(float amplitude, const Vector3& epicentre, const CGameCamera& camera)
{
    const float distance = (camera.getPosition() - epicentre).length();
    // For example, amplitude 10 at distance 500 gives 10 / 500 * 1000 = 20. At distance 0.5 the
    // distance is clamped to 1, giving 10000.
    return amplitude / std::max(distance, 1.0f) * 1000.0f;
}

} // namespace

bool CameraAffector::load(const std::string&, CGameCamera*)
{
    // Kinds that are configured only from code fail here, so loading them from a file is refused.
    return false;
}

void CameraShaker::init(const CameraAffectorParams& params)
{
    epicentre = params.position;
    amplitude = params.amplitude;
    duration = params.time;
}

bool CameraShaker::update(float dt, CGameCamera* camera)
{
    if (firstUpdate) {
        // init has no camera, so the distance scaling happens here, exactly once.
        amplitude = amplitudeAtCamera(amplitude, epicentre, *camera);
        firstUpdate = false;
    }
    // k falls linearly from 1 to 0 over the duration. With elapsed 1 and duration 2, k is 0.5.
    const float k = 1.0f - elapsed / duration;
    const float r1 = frand();
    const float r2 = frand();
    Vector3 position = camera->getPosition();
    // The expression equals (r - 0.5) * amplitude. If frand yields values in [0, 1], each step
    // moves at most amplitude / 2 * k * dt either way.
    position.x += (r1 * amplitude - 0.5f * amplitude) * k * dt;
    position.z += (r2 * amplitude - 0.5f * amplitude) * k * dt;
    camera->setPosition(position);
    elapsed += dt;
    // elapsed grows only after the move, so the step that reaches the duration still shakes the
    // camera.
    return elapsed < duration;
}

bool CameraSpline::load(const std::string& fileName, CGameCamera*)
{
    Attr::AttributeHandle section = loadSection(fileName, "CameraSpline");
    if (section.isNull()) {
        return false;
    }
    readFloat(section, "TimeToLive", timeToLive);
    readFloat(section, "Speed", speed);
    readBool(section, "Loop", loop);
    readPoints(section, "EyePos", eyePath);
    readPoints(section, "Pos", targetPath);
    // Appending the first point again closes each path, so a looping flight ends where it began.
    if (loop) {
        for (SplineCurve* path : { &eyePath, &targetPath }) {
            if (path->getPointCount() > 0) {
                path->addPoint(path->getPoint(0));
            }
        }
    }
    // The lengths are computed only after every point is added. The paths are checked for
    // emptiness afterwards.
    eyePath.computeLength();
    targetPath.computeLength();
    if (eyePath.getPointCount() == 0 || targetPath.getPointCount() == 0) {
        logWarning("CameraSpline: '%s' needs at least one eye point and one target point", fileName.c_str());
        return false;
    }
    return true;
}

void CameraSpline::init(const CameraAffectorParams& params)
{
    // The points are appended to any already present, so calling init after load extends the
    // loaded paths.
    timeToLive = params.time;
    for (const Vector3& point : params.eyePoints) {
        eyePath.addPoint(point);
    }
    for (const Vector3& point : params.targetPoints) {
        targetPath.addPoint(point);
    }
    eyePath.computeLength();
    targetPath.computeLength();
}

bool CameraSpline::update(float dt, CGameCamera* camera)
{
    if (eyePath.getPointCount() == 0 || targetPath.getPointCount() == 0) {
        return false;
    }
    // The camera is placed before progress advances, so the first step shows the start of both
    // paths.
    camera->setLookAt(eyePath.interpolate(progress), targetPath.interpolate(progress), kUp);
    progress += speed * dt;
    // With timeToLive zero or positive (the default is huge), the flight ends at the path's end.
    // With speed 0.1, that takes about 10 seconds. Only a negative timeToLive loops or turns back.
    if (progress > 1.0f) {
        progress = 1.0f;
        if (timeToLive >= 0.0f) {
            return false;
        }
        if (loop) {
            progress = 0.0f;
        } else {
            speed = -speed;
        }
    }
    // A flight running backwards is clamped at the start and turned forward again.
    if (progress < 0.0f) {
        progress = 0.0f;
        speed = -speed;
    }
    if (timeToLive < 0.0f) {
        return true;
    }
    elapsed += dt;
    return elapsed < timeToLive;
}

void CameraSplineShaker::init(const CameraAffectorParams& params)
{
    duration = params.time;
    // progress covers 0 to 1 over params.time seconds. For example, a time of 2 gives a rate of
    // 0.5 per second.
    progressRate = 1.0f / params.time;
    epicentre = params.position;
    amplitude = params.amplitude;
    // The y offsets are scaled by 0.1, so the vertical shake is a tenth of the horizontal one.
    for (int i = 0; i < 7; ++i) {
        const float x = frand() - 0.5f;
        const float y = (frand() - 0.5f) * 0.1f;
        const float z = frand() - 0.5f;
        offsetPath.addPoint(Vector3(x, y, z));
    }
    offsetPath.computeLength();
}

bool CameraSplineShaker::update(float dt, CGameCamera* camera)
{
    if (firstUpdate) {
        amplitude = amplitudeAtCamera(amplitude, epicentre, *camera);
        firstUpdate = false;
    }
    const Vector3 p = offsetPath.interpolate(progress);
    // The offset shrinks linearly with progress. With amplitude 20 at progress 0.5, the offset is
    // p * 10.
    offset = p * (amplitude * (1.0f - progress));
    // Removing the previous offset before adding the new one keeps shakes from accumulating, while
    // movement made by others is kept.
    camera->setPosition(camera->getPosition() - previousOffset + offset);
    previousOffset = offset;
    progress += progressRate * dt;
    if (progress > 1.0f) {
        return false;
    }
    elapsed += dt;
    return true;
}

bool CameraRotate::load(const std::string& fileName, CGameCamera*)
{
    Attr::AttributeHandle section = loadSection(fileName, "CameraRotate");
    if (section.isNull()) {
        return false;
    }
    readFloat(section, "TimeToLive", timeToLive);
    readFloat(section, "Speed", speed);
    return true;
}

void CameraRotate::init(const CameraAffectorParams& params)
{
    centre = params.position;
}

bool CameraRotate::update(float dt, CGameCamera* camera)
{
    const Vector3 d = camera->getDirection();
    const float a = speed * dt;
    // Rotates the direction about the y axis by angle a. With a = π/2 and d = (1, 0, 0), the
    // result is (0, 0, -1).
    const Vector3 turned(std::sin(a) * d.z + std::cos(a) * d.x, d.y, std::cos(a) * d.z - std::sin(a) * d.x);
    const float r = (centre - camera->getPosition()).length();
    // The eye stays at its current distance r from the centre and looks at the centre along the
    // turned direction.
    camera->setLookAt(centre - turned * r, centre, kUp);
    if (timeToLive < 0.0f) {
        return true;
    }
    elapsed += dt;
    return timeToLive > elapsed;
}

CameraAffectorManager::~CameraAffectorManager()
{
    clear();
}

CameraAffector* CameraAffectorManager::addAffector(const std::string& kind)
{
    // The cap is checked before any lookup or creation.
    if (m_active.size() >= kMaxAffectors) {
        return nullptr;
    }
    auto creator = m_creators.find(kind);
    if (creator == m_creators.end()) {
        return nullptr;
    }
    std::unique_ptr<CameraAffector> affector = creator->second();
    if (affector == nullptr) {
        return nullptr;
    }
    m_active.push_back(std::move(affector));
    // The pointer stays valid until removeAffector, clear or update erases the affector.
    return m_active.back().get();
}

bool CameraAffectorManager::removeAffector(CameraAffector* affector)
{
    auto found = std::find_if(m_active.begin(), m_active.end(),
        [affector](const std::unique_ptr<CameraAffector>& held) { return held.get() == affector; });
    if (found == m_active.end()) {
        return false;
    }
    m_active.erase(found);
    return true;
}

void CameraAffectorManager::clear()
{
    m_active.clear();
}

bool CameraAffectorManager::registerCreator(const std::string& name, Creator creator)
{
    // emplace never overwrites, so the first creator registered under a name wins.
    return m_creators.emplace(name, creator).second;
}

void CameraAffectorManager::update(float dt, CGameCamera* camera)
{
    // i advances only for kept affectors, because erase shifts the next one into slot i.
    for (size_t i = 0; i < m_active.size();) {
        if (m_active[i]->update(dt, camera)) {
            ++i;
        } else {
            m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

CameraAffector* CameraAffectorManager::activeAt(size_t index) const
{
    return index < m_active.size() ? m_active[index].get() : nullptr;
}
