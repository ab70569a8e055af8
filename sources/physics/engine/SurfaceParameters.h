// SurfaceParameters: how a shape's surface answers a contact. Every shape in
// a space points at one; the contact joints read both shapes' records.
#pragma once

namespace Phisics {

struct SurfaceParameters {
    float bounce = 0.0f;
    float bounceVelocity = 0.0f;
    float friction = 0.0f;
    // Unread by the engine; the game side writes 0 into both.
    float unused0 = 0.0f;
    float unused1 = 0.0f;
    float mHardPenetration = 0.0f;
    float mHardPenetrationVelo = 0.0f;
    bool noContact = false;
};

} // namespace Phisics
