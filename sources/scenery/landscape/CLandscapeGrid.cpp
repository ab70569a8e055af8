#include "scenery/landscape/CLandscapeGrid.h"

#include <cmath>

namespace {

// y of the plane through a, b and c above (x, z); a's height when the plane stands upright.
float planeHeight(const Vector3& a, const Vector3& b, const Vector3& c, float x, float z)
{
    const Vector3 n = Vector3::cross(b - a, c - a);
    if (std::fabs(n.y) < 1e-12f) {
        return a.y;
    }
    return a.y - (n.x * (x - a.x) + n.z * (z - a.z)) / n.y;
}

} // namespace

Vector3 CLandscapeGrid::getVertex(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= width || row >= height) {
        return Vector3();
    }
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column);
    return index < vertices.size() ? vertices[index] : Vector3();
}

float CLandscapeGrid::heightAt(float x, float z) const
{
    if (cellWidth <= 0.0f || cellHeight <= 0.0f || !std::isfinite(x) || !std::isfinite(z)) {
        return baseHeight;
    }
    const float cx = x / cellWidth;
    const float cz = -z / cellHeight;
    // Truncated toward zero: a point just left of the grid still finds cell 0.
    const float columnF = std::trunc(cx);
    const float rowF = std::trunc(cz);
    if (columnF < 0.0f || rowF < 0.0f || columnF >= static_cast<float>(width - 1)
        || rowF >= static_cast<float>(height - 1)) {
        return baseHeight;
    }
    const auto column = static_cast<int32_t>(columnF);
    const auto row = static_cast<int32_t>(rowF);
    const Vector3 v00 = getVertex(column, row);
    const Vector3 v10 = getVertex(column + 1, row);
    const Vector3 v01 = getVertex(column, row + 1);
    const Vector3 v11 = getVertex(column + 1, row + 1);
    if (cx - columnF >= cz - rowF) {
        return planeHeight(v00, v10, v11, x, z);
    }
    return planeHeight(v00, v11, v01, x, z);
}
