// PhysicManager: the game side of the physics. So far it is what the
// renderer asks of it, the height of the ground at a point; while it lives
// it answers the renderer's ground-height questions (render/terrain). Until
// the game has a physics world that is the landscape's triangle height.
// Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/math/Vector3.h"

class PhysicManager : public QCC::Singleton<PhysicManager> {
public:
    PhysicManager();
    ~PhysicManager() override;

    // The landscape's triangle height at (x, z), its default height outside
    // its grid; 0 without a landscape.
    float getHeight(const Vector3& point) const;
};
