/*
 * Keeps each misc object's world matrix in step with its position and yaw, and finds objects by
 * ground radius or by screen rectangle. Writing `position` directly leaves `world` stale until
 * updateTransform runs. Picks hand out raw pointers, and remove invalidates them.
 */
#include "tactical/battlefield/CTacticMapMisc.h"

#include "render/camera/CBaseCamera.h"

#include <cmath>

void CTacticMapMisc::setPosition(const Vector3& newPosition)
{
    position = newPosition;
    updateTransform();
}

void CTacticMapMisc::updateTransform()
{
    const float c = std::cos(eulerAngles.y);
    const float s = std::sin(eulerAngles.y);
    // Only the y angle is used. At π/2, c = 0 and s = 1, so the first row is (0, 0, -1, 0). A
    // position of (10, 0, 5) with a height offset of 2 gives a last row of (10, 2, 5, 1).
    const float rows[4][4] = { { c, 0, -s, 0 }, { 0, 1, 0, 0 }, { s, 0, c, 0 },
        { position.x, position.y + heightOffset, position.z, 1 } };
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            world[r][k] = rows[r][k];
        }
    }
}

CTacticMapMisc* MiscsManager::add(std::unique_ptr<CTacticMapMisc> misc)
{
    m_miscs.push_back(std::move(misc));
    return m_miscs.back().get();
}

int32_t MiscsManager::pickInRadius(
    const Vector3& point, float radius, std::vector<CTacticMapMisc*>* out) const
{
    int32_t found = 0;
    for (const auto& misc : m_miscs) {
        const float dx = misc->position.x - point.x;
        const float dz = misc->position.z - point.z;
        // For example, an object at x 3, z 4 from the origin with radius 5 gives 25 ≤ 25, so it is
        // picked; y is ignored.
        if (dx * dx + dz * dz <= radius * radius) {
            ++found;
            if (out != nullptr) {
                out->push_back(misc.get());
            }
        }
    }
    return found;
}

int32_t MiscsManager::pickInRect(const CBaseCamera& camera, float viewportWidth, float viewportHeight,
    const Vector3& minimum, const Vector3& maximum, std::vector<CTacticMapMisc*>* out) const
{
    int32_t found = 0;
    for (const auto& misc : m_miscs) {
        const Vector3 projected = camera.projectPoint(misc->position);
        // From -1..1 (y up) to pixels (y down).
        const float x = (projected.x + 1.0f) * 0.5f * viewportWidth;
        // A projected x of 0 gives width/2, and a projected y of 1 gives pixel row 0.
        const float y = (1.0f - projected.y) * 0.5f * viewportHeight;
        if (x > minimum.x && x < maximum.x && y > minimum.y && y < maximum.y) {
            ++found;
            if (out != nullptr) {
                out->push_back(misc.get());
            }
        }
    }
    return found;
}

bool MiscsManager::remove(CTacticMapMisc* misc)
{
    for (auto it = m_miscs.begin(); it != m_miscs.end(); ++it) {
        if (it->get() == misc) {
            // Erasing deletes the object, so the caller's pointer dangles after a true result.
            // Returning at once avoids using the erased iterator.
            m_miscs.erase(it);
            return true;
        }
    }
    return false;
}
