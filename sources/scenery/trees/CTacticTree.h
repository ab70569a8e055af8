// CTacticTree: one tree, bush or tuft of grass of a map. It knows its type,
// position and yaw, sways in the wind while the container finds it in view,
// falls over (in 2/3 of a second in view, at once out of view) when an
// explosion or a tank knocks it down, offers perching points to birds, and
// saves itself in the map data (a record of version 6, 20 bytes) and in the
// map description (the element "Tree").
//
// Both matrices act on column vectors, translation in the fourth column
// (elements 3, 7 and 11). The trees render object draws every tree in view
// with its render matrix, whatever its state. Main thread only.
#pragma once

#include "foundation/FlagObject.h"
#include "foundation/math/Matrix4.h"
#include "foundation/math/Vector3.h"
#include "render/octree/Visible.h"
#include "scenery/objects/TLBaseObject.h"

#include <cstdint>
#include <vector>

class MapDataReader;
struct CTreeType;

class CTacticTree : public QCC::FlagObject<unsigned char>, public TLBaseObject, public Scene::Visible {
public:
    // The state byte.
    static constexpr unsigned char kVisible = 1;
    static constexpr unsigned char kStanding = 2;
    static constexpr unsigned char kFalling = 4;
    static constexpr unsigned char kFallen = 8;
    // The octree category of trees and its query mask.
    static constexpr int32_t kOctreeCategory = 3;
    static constexpr uint32_t kOctreeMask = 8;
    // Bytes of a written map-data record, and its version.
    static constexpr size_t kRecordSize = 20;
    static constexpr uint8_t kRecordVersion = 6;
    // Bird points of the type reach the tree scaled by this.
    static constexpr float kBirdPointScale = 12.5f;

    // From the map data when a reader is given (the whole record), else a
    // tree of the type id at the position. It stands and is visible.
    CTacticTree(MapDataReader* reader, const Vector3& position, int32_t typeId);
    // From a map description element (the editor): its saved state.
    explicit CTacticTree(const TiXmlElement* element);
    ~CTacticTree() override;
    CTacticTree& operator=(const CTacticTree&) = delete;

    TLBaseObject* clone() const override;
    void setPosition(const Vector3& position) override;
    const Vector3& getPosition() const override { return m_position; }
    void setVisible(bool visible) override;
    bool isVisible() const override { return testFlag(kVisible); }
    // Adds the element "Tree" with "Type", "Pos", "YAngle", "Health", "State".
    void save(TiXmlElement* parent) const override;
    // Reads those values from the element itself.
    void load(const TiXmlElement* element) override;
    bool intersectRay(const Vector3&, const Vector3&, float&) const override { return false; }
    void damage(float) override { }

    // One step: the fall while falling, else the sway while visible;
    // nothing for a type of kind 1.
    void update(float dt);
    // Standing (2), falling (4) or fallen (8); the visible bit is kept.
    void setState(unsigned char state);
    // Falls about the direction: in view of the scene's camera it starts
    // falling, out of view it lies down at once.
    void knockDown(const Vector3& direction);
    // A random perching point in the world; zero without points.
    Vector3 getBirdPoint() const;
    // The render matrix becomes render matrix times m (m applied first).
    void applyRenderTransform(const Matrix4& m);
    // The position's height only; the matrices stay as they are.
    void setGroundHeight(float y) { m_position.y = y; }
    // Appends the version-6 map-data record.
    void write(std::vector<uint8_t>& out) const;

    CTreeType* getType() const { return m_type; }
    int32_t getKind() const;
    unsigned char getState() const { return m_flags; }
    float getSwayAngle() const { return m_swayAngle; }
    float getSwaySpeed() const { return m_swaySpeed; }
    const Vector3& getSwayAxis() const { return m_swayAxis; }
    const Vector3& getFallAxis() const { return m_fallAxis; }
    float getYaw() const { return m_yaw; }
    float getFallCountdown() const { return m_fallCountdown; }
    const Matrix4& getLocalMatrix() const { return m_local; }
    const Matrix4& getRenderMatrix() const { return m_render; }
    const std::vector<Vector3>& getBirdPoints() const { return m_birdPoints; }

    // The tree's place in its container's list; -1 while not listed.
    int32_t listIndex = -1;

private:
    CTacticTree(const CTacticTree& other);

    void setUpSway();
    void readRecord(MapDataReader& reader);
    void copyBirdPoints();
    void buildMatrices();
    void swayStep(float dt);
    void fallStep(float dt);
    void lieDown();
    // The render matrix: the local one with the position as its translation.
    void placeLocal();

    float m_swayAngle = 0.0f;
    float m_swaySpeed = 0.0f;
    Vector3 m_swayAxis;
    Vector3 m_fallAxis;
    CTreeType* m_type = nullptr;
    std::vector<Vector3> m_birdPoints;
    Vector3 m_position;
    Matrix4 m_local;
    Matrix4 m_render;
    float m_yaw = 0.0f;
    float m_fallCountdown = -11.0f;
};

// Rotation by `angle` about the unit `axis`, for column vectors.
Matrix4 treeAxisRotation(const Vector3& axis, float angle);
