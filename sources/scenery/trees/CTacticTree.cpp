/*
 * Each constructor first draws a random yaw and sway through setUpSway. It then takes the type,
 * the position and sometimes the yaw and state from its source. Last it rebuilds the local matrix,
 * which holds only the yaw, and the render matrix, which is the local one with the position as its
 * translation. update then either sways the render matrix about a tilted horizontal axis or, once
 * the tree is knocked down, turns the local matrix about the fall axis until the fall countdown
 * goes negative and the tree lies down hidden. The countdown is also what is saved as "Health".
 */
#include "scenery/trees/CTacticTree.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/CRandom.h"
#include "foundation/math/RandomTables.h"
#include "foundation/xml/XmlValues.h"
#include "render/camera/CGameCamera.h"
#include "render/scene/CSceneManager.h"
#include "foundation/files/MapDataReader.h"
#include "scenery/trees/CTreeContainer.h"
#include "scenery/trees/CTreeManager.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kFallTurnRate = 2.4f; // radians a second
constexpr float kFallCountRate = 1.5f; // countdown a second: a fall lasts 2/3 s

// Read on every sway step, so a change of the variable applies at once; 0.07 radians while the
// variable does not exist.
float treeAmplitude()
{
    return cv_tl_TreeAmplitude != nullptr ? cv_tl_TreeAmplitude->floatValue() : 0.07f;
}

CTreeType* typeById(int32_t id)
{
    const CTreeManager* manager = CTreeManager::getInstance();
    return manager != nullptr ? manager->getType(id) : nullptr;
}

// Only the four X/Z entries are written; the other entries stay as Matrix4 constructs them.
Matrix4 yawMatrix(float yaw)
{
    Matrix4 m;
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    m.m[0][0] = c;
    m.m[0][2] = s;
    m.m[2][0] = -s;
    m.m[2][2] = c;
    return m;
}

void setTranslation(Matrix4& m, const Vector3& position)
{
    m.m[0][3] = position.x;
    m.m[1][3] = position.y;
    m.m[2][3] = position.z;
}

// Copies the value's bytes as they lie in memory, so records carry the host's byte order and float
// layout.
void appendBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

} // namespace

// Rodrigues' rotation, which needs a unit axis. Check: axis (0, 1, 0) and angle pi/2 give c = 0
// and s = 1, so m[0][2] = 1 and m[2][0] = -1, the same as yawMatrix(pi/2).
Matrix4 treeAxisRotation(const Vector3& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float h = 1.0f - c;
    const float x = axis.x;
    const float y = axis.y;
    const float z = axis.z;
    Matrix4 m;
    m.m[0][0] = c + h * x * x;
    m.m[0][1] = h * x * y - s * z;
    m.m[0][2] = h * x * z + s * y;
    m.m[1][0] = h * x * y + s * z;
    m.m[1][1] = c + h * y * y;
    m.m[1][2] = h * y * z - s * x;
    m.m[2][0] = h * x * z - s * y;
    m.m[2][1] = h * y * z + s * x;
    m.m[2][2] = c + h * z * z;
    return m;
}

CTacticTree::CTacticTree(MapDataReader* reader, const Vector3& position, int32_t typeId)
{
    // Runs first so that a record older than version 5, or an element without "YAngle", keeps a
    // random yaw instead of zero.
    setUpSway();
    if (reader != nullptr) {
        readRecord(*reader);
        m_fallCountdown = -1.0f;
    } else {
        m_position = position;
        m_type = typeById(typeId);
        m_fallCountdown = -11.0f;
    }
    copyBirdPoints();
    buildMatrices();
    // The state read from a record is replaced, so trees built here always start standing and
    // visible.
    m_flags = kStanding;
    setVisible(true);
}

CTacticTree::CTacticTree(const TiXmlElement* element)
{
    setUpSway();
    load(element);
    buildMatrices();
    copyBirdPoints();
    // The saved state byte from the description is kept; only the visible bit is added.
    setVisible(true);
}

// The TLBaseObject and Visible bases are default-constructed and listIndex stays -1, so the clone
// belongs to no list until addTree, and its category must be set again.
CTacticTree::CTacticTree(const CTacticTree& other)
    : QCC::FlagObject<unsigned char>(other.m_flags)
    , m_swayAngle(other.m_swayAngle)
    , m_swaySpeed(other.m_swaySpeed)
    , m_swayAxis(other.m_swayAxis)
    , m_type(other.m_type)
    , m_birdPoints(other.m_birdPoints)
    , m_position(other.m_position)
    , m_local(other.m_local)
    , m_render(other.m_render)
    , m_yaw(other.m_yaw)
    , m_fallCountdown(other.m_fallCountdown)
{
    category = kOctreeCategory;
}

CTacticTree::~CTacticTree() = default;

TLBaseObject* CTacticTree::clone() const
{
    return new CTacticTree(*this);
}

void CTacticTree::setUpSway()
{
    category = kOctreeCategory;
    // The crtRand value is scaled by 1/32768 into a fraction of a turn: a value of 16384 gives a
    // yaw of pi.
    m_yaw = static_cast<float>(crtRand()) / 32768.0f * kTwoPi;
    m_swayAngle = frand() * treeAmplitude();
    // For frand values from 0 to 1 this gives a speed between 0.03 and 0.06 radians a second.
    m_swaySpeed = (frand() + 1.0f) * 0.03f;
    const float turn = frand() * 0.5f;
    m_swayAxis = Vector3(std::cos(turn), 0.0f, -std::sin(turn));
    buildMatrices();
}

void CTacticTree::readRecord(MapDataReader& reader)
{
    uint8_t version = 0;
    uint16_t typeId = 0;
    reader.readValue(version);
    reader.readValue(typeId);
    float xyz[3] = { m_position.x, m_position.y, m_position.z };
    reader.read(xyz, sizeof xyz);
    m_position = Vector3(xyz[0], xyz[1], xyz[2]);
    // Positions with a positive z have height and depth swapped: (10, 5, 3) becomes (10, 3, 5) and
    // then (10, 3, -5), so z never stays positive.
    if (m_position.z > 0.0f) {
        std::swap(m_position.y, m_position.z);
        if (m_position.z > 0.0f) {
            m_position.z = -m_position.z;
        }
    }
    m_type = typeById(typeId);
    // Layout by version: the yaw from version 5 on. Before version 6 comes a float of old health,
    // read and dropped; from 2 to 5 one skipped byte; from 3 to 5 four skipped bytes; from 4 to 5
    // a 32-bit state of which only the low byte is kept. Version 6 ends with the state byte,
    // matching the 20 bytes that write produces.
    if (version > 4) {
        reader.readValue(m_yaw);
    }
    if (version < 6) {
        float oldHealth = 0.0f;
        reader.readValue(oldHealth);
    }
    if (version > 1 && version < 6) {
        reader.skip(1);
    }
    if (version > 2 && version < 6) {
        reader.skip(4);
    }
    if (version > 3 && version < 6) {
        int32_t state = m_flags;
        reader.readValue(state);
        m_flags = static_cast<unsigned char>(state & 0xFF);
    }
    if (version >= 6) {
        reader.readValue(m_flags);
    }
}

void CTacticTree::copyBirdPoints()
{
    m_birdPoints.clear();
    if (m_type == nullptr) {
        return;
    }
    m_birdPoints.reserve(m_type->birdPoints.size());
    for (const Vector3& point : m_type->birdPoints) {
        m_birdPoints.push_back(point * kBirdPointScale);
    }
}

void CTacticTree::buildMatrices()
{
    m_local = yawMatrix(m_yaw);
    placeLocal();
}

void CTacticTree::placeLocal()
{
    m_render = m_local;
    setTranslation(m_render, m_position);
}

void CTacticTree::setPosition(const Vector3& position)
{
    m_position = position;
    placeLocal();
}

void CTacticTree::setVisible(bool visible)
{
    setFlag(kVisible, visible);
}

int32_t CTacticTree::getKind() const
{
    return m_type != nullptr ? m_type->kind : -1;
}

void CTacticTree::update(float dt)
{
    if (m_type != nullptr && m_type->kind == 1) {
        return;
    }
    if (testFlag(kFalling)) {
        fallStep(dt);
        return;
    }
    if (isVisible()) {
        swayStep(dt);
    }
}

void CTacticTree::swayStep(float dt)
{
    const float amplitude = treeAmplitude();
    // The angle may overshoot the bound by one step before the reversed speed brings it back.
    // Example: amplitude 0.07, angle 0.069, speed 0.03 and dt 0.1 give 0.072, so the speed becomes
    // -0.03.
    m_swayAngle += dt * m_swaySpeed;
    if (m_swayAngle > amplitude) {
        m_swaySpeed = -m_swaySpeed;
    } else if (m_swayAngle < -amplitude) {
        m_swaySpeed = -m_swaySpeed;
    }
    // The translation is written after the product, so the tilt turns the tree about its base
    // point instead of moving it.
    m_render = Matrix4::multiply(treeAxisRotation(m_swayAxis, m_swayAngle), m_local);
    setTranslation(m_render, m_position);
}

void CTacticTree::fallStep(float dt)
{
    // The countdown starts at 1 and loses 1.5 a second, giving about 2/3 s of turning at 2.4
    // rad/s, roughly 1.6 radians. The step after it goes negative lays the tree down.
    if (m_fallCountdown < 0.0f) {
        lieDown();
    } else {
        m_fallCountdown -= kFallCountRate * dt;
        m_local = Matrix4::multiply(treeAxisRotation(m_fallAxis, kFallTurnRate * dt), m_local);
    }
    placeLocal();
}

void CTacticTree::lieDown()
{
    setVisible(false);
    // Hidden first, because setState keeps whatever visible bit it finds.
    setState(kFallen);
    CTreeContainer::clearPathBlocking(*this);
}

void CTacticTree::setState(unsigned char state)
{
    const unsigned char visible = m_flags & kVisible;
    m_flags = static_cast<unsigned char>(state | visible);
    if (state == kFalling) {
        m_fallCountdown = 1.0f;
        m_swayAngle = 0.0f;
        // A hidden tree skips the animation: with the countdown negative, fallStep lays it down at
        // once, without turning it.
        if (!isVisible()) {
            m_fallCountdown = -1.0f;
            fallStep(1.0f);
        }
    } else if (state == kFallen) {
        m_fallCountdown = 0.0f;
    }
}

void CTacticTree::knockDown(const Vector3& direction)
{
    m_fallAxis = direction;
    m_fallAxis.normalize();
    const CTreeContainer* container = CTreeContainer::getInstance();
    const CSceneManager* scene = container != nullptr ? container->getSceneManager() : nullptr;
    const CGameCamera* camera = scene != nullptr ? scene->getCamera() : nullptr;
    // Only the base position is tested, so a tree whose base lies just outside the view falls at
    // once even if its crown is seen.
    if (camera != nullptr && isPointInFrustum(camera->getFrustum(), m_position)) {
        setState(kFalling);
        return;
    }
    m_fallCountdown = -1.0f;
    // Out of view the whole quarter turn is applied in one go, and the tree ends hidden and
    // fallen, as lieDown would leave it.
    m_local = Matrix4::multiply(treeAxisRotation(m_fallAxis, kHalfPi), m_local);
    placeLocal();
    setVisible(false);
    setState(kFallen);
    m_fallCountdown = 0.0f;
    CTreeContainer::clearPathBlocking(*this);
}

Vector3 CTacticTree::getBirdPoint() const
{
    if (m_birdPoints.empty()) {
        return Vector3();
    }
    // The shared random table value modulo the count picks the point: with 3 points a value of 7
    // picks point 1. The render matrix is used, so the point follows the current sway or fall.
    const Vector3& p = m_birdPoints[nextRandomTableValue() % m_birdPoints.size()];
    const Matrix4& m = m_render;
    const float x = m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3];
    const float y = m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3];
    const float z = m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3];
    const float w = m.m[3][0] * p.x + m.m[3][1] * p.y + m.m[3][2] * p.z + m.m[3][3];
    return w != 0.0f ? Vector3(x / w, y / w, z / w) : Vector3(x, y, z);
}

void CTacticTree::applyRenderTransform(const Matrix4& m)
{
    // Lasts only until the next sway or fall step, or setPosition, rebuilds the render matrix.
    m_render = Matrix4::multiply(m_render, m);
}

void CTacticTree::write(std::vector<uint8_t>& out) const
{
    const uint8_t version = kRecordVersion;
    const uint16_t typeId = static_cast<uint16_t>(m_type != nullptr ? m_type->gameId : 0);
    const float xyz[3] = { m_position.x, m_position.y, m_position.z };
    appendBytes(out, &version, sizeof version);
    appendBytes(out, &typeId, sizeof typeId);
    appendBytes(out, xyz, sizeof xyz);
    appendBytes(out, &m_yaw, sizeof m_yaw);
    // 1 + 2 + 12 + 4 + 1 bytes, the 20 of kRecordSize.
    appendBytes(out, &m_flags, sizeof m_flags);
}

void CTacticTree::save(TiXmlElement* parent) const
{
    TiXmlElement* tree = xmlAddElement(parent, "Tree");
    if (tree == nullptr) {
        return;
    }
    xmlWriteInt(tree, "Type", m_type != nullptr ? m_type->gameId : 0, false);
    xmlWriteVector3(tree, "Pos", m_position, false);
    xmlWriteFloat(tree, "YAngle", m_yaw, false);
    xmlWriteFloat(tree, "Health", m_fallCountdown, false);
    xmlWriteInt(tree, "State", m_flags, false);
}

void CTacticTree::load(const TiXmlElement* element)
{
    m_type = typeById(xmlReadInt(xmlFindChild(element, "Type"), 0));
    m_position = xmlReadChildVector3(element, "Pos", Vector3());
    // A missing "Health" reads as 0; a missing "YAngle" keeps the random yaw from setUpSway.
    m_fallCountdown = static_cast<float>(xmlReadChildFloat(element, "Health", 0.0));
    m_yaw = static_cast<float>(xmlReadChildFloat(element, "YAngle", m_yaw));
    m_flags = static_cast<unsigned char>(xmlReadInt(xmlFindChild(element, "State"), 0) & 0xFF);
}
