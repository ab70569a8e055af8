// Short-lived camera effects created by kind name: a shake, a spline flight,
// a spline-driven shake and an orbit. A camera holds at most five at once
// and runs them once per simulation step; an affector whose update answers
// false is deleted at once. Flights and orbits read their settings from
// attribute files ("CameraSpline", "CameraRotate"), shakes take them from
// code. Main thread only.
#pragma once

#include "foundation/math/SplineCurve.h"
#include "foundation/math/Vector3.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CGameCamera;

struct CameraAffectorParams {
    Vector3 position;
    float amplitude = 0.0f;
    float time = 0.0f;
    std::vector<Vector3> eyePoints;
    std::vector<Vector3> targetPoints;
};

class CameraAffector {
public:
    virtual ~CameraAffector() = default;
    // Configures from an attribute file; false when it cannot (the caller
    // then removes the affector). The base answers false.
    virtual bool load(const std::string& fileName, CGameCamera* camera);
    // Moves the camera by one step; false ends the affector.
    virtual bool update(float dt, CGameCamera* camera) = 0;
    // Configures from code.
    virtual void init(const CameraAffectorParams& params) = 0;
};

// Shakes the camera on x and z around its place, fading out over its duration.
class CameraShaker : public CameraAffector {
public:
    bool update(float dt, CGameCamera* camera) override;
    void init(const CameraAffectorParams& params) override;

    Vector3 epicentre;
    float duration = 2.0f;
    float amplitude = 10.0f;
    bool firstUpdate = true;
    float elapsed = 0.0f;
};

// Flies the eye along one path while looking at points of a second one.
class CameraSpline : public CameraAffector {
public:
    bool load(const std::string& fileName, CGameCamera* camera) override;
    bool update(float dt, CGameCamera* camera) override;
    void init(const CameraAffectorParams& params) override;

    SplineCurve targetPath;
    SplineCurve eyePath;
    float speed = 0.1f; // of the path per second
    float progress = 0.0f;
    float timeToLive = 3.4028235e38f; // negative: until removed
    float elapsed = 0.0f;
    bool loop = false;
};

// Shakes along a random path of seven offsets that shrinks to nothing.
class CameraSplineShaker : public CameraAffector {
public:
    bool update(float dt, CGameCamera* camera) override;
    void init(const CameraAffectorParams& params) override;

    SplineCurve offsetPath;
    float progress = 0.0f;
    float progressRate = 2.0f;
    Vector3 offset;
    Vector3 previousOffset;
    float duration = 3.4028235e38f;
    float elapsed = 0.0f;
    Vector3 epicentre;
    float amplitude = 10.0f;
    bool firstUpdate = true;
};

// Turns the camera about a vertical axis through a centre, keeping its distance.
class CameraRotate : public CameraAffector {
public:
    bool load(const std::string& fileName, CGameCamera* camera) override;
    bool update(float dt, CGameCamera* camera) override;
    void init(const CameraAffectorParams& params) override;

    float elapsed = 0.0f;
    float timeToLive = -1.0f; // negative: endless
    float speed = 0.1f; // radians per second
    Vector3 centre;
};

class CameraAffectorManager {
public:
    static constexpr size_t kMaxAffectors = 5;
    using Creator = std::unique_ptr<CameraAffector> (*)();

    CameraAffectorManager() = default;
    virtual ~CameraAffectorManager();
    CameraAffectorManager(const CameraAffectorManager&) = delete;
    CameraAffectorManager& operator=(const CameraAffectorManager&) = delete;

    // The new affector, appended to the active ones; null (nothing changes)
    // when five are active, no creator has the name or it made nothing.
    // The manager owns it.
    CameraAffector* addAffector(const std::string& kind);
    // Deletes the affector when it is active; false otherwise.
    bool removeAffector(CameraAffector* affector);
    void clear();
    // False (no change) when the name is taken.
    bool registerCreator(const std::string& name, Creator creator);
    // Runs every active affector in order; one that answers false goes at once.
    void update(float dt, CGameCamera* camera);

    size_t activeCount() const { return m_active.size(); }
    CameraAffector* activeAt(size_t index) const;

private:
    std::vector<std::unique_ptr<CameraAffector>> m_active;
    std::map<std::string, Creator> m_creators;
};
