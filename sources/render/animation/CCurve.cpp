/*
 * Loads a curve's keys through readAnimationFile and parse, converting each nine-float record with
 * keyFromFile. The getters answer out-of-range keys with the identity or false.
 */
#include "render/animation/CCurve.h"

#include "foundation/log/Log.h"
#include "foundation/math/Matrix3.h"
#include "foundation/math/TrigTables.h"
#include "foundation/text/TextTokenizer.h"
#include "render/animation/AnimationFile.h"
#include "render/mesh/Mesh.h"

CCurve::CCurve(const std::string& name)
    : Resource(name)
{
}

CCurve::~CCurve() = default;

void CCurve::load(const void*, uint32_t)
{
    if (isLoaded()) {
        return;
    }
    if (readAnimationFile(getName(), [this](TextTokenizer& stream) { return parse(stream); })) {
        setLoaded(true);
    }
}

// shrink_to_fit frees the key memory, not just the count.
void CCurve::unload()
{
    setLoaded(false);
    m_keys.clear();
    m_keys.shrink_to_fit();
}

bool CCurve::parse(TextTokenizer& stream)
{
    m_keys.clear();
    uint32_t bits = 0;
    if (!readMeshU32(stream, bits)) {
        logWarning("Curve '%s': the file holds no key count", getName().c_str());
        return false;
    }
    // Counts of 2^31 or more become negative and are refused below.
    const auto count = static_cast<int32_t>(bits);
    // The count is checked against the bytes left. With 100 bytes left, at most 2 keys fit, so the
    // reserve is bounded by the file size and every key read below has its 36 bytes.
    if (count < 0 || static_cast<uint32_t>(count) > stream.remaining() / kKeySize) {
        logWarning("Curve '%s': %d keys do not fit the file", getName().c_str(), count);
        return false;
    }
    m_keys.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        float values[9];
        readMeshFloats(stream, values, 9);
        m_keys.push_back(keyFromFile(values));
    }
    return true;
}

CurveKey CCurve::keyFromFile(const float (&f)[9])
{
    const Matrix3 r = Matrix3::fromEulerReversed(
        f[5] * kDegreesToRadians, f[4] * kDegreesToRadians, f[3] * kDegreesToRadians);
    // Into the game's left-handed frame: the third row and column mirrored, z negated.
    CurveKey key;
    key.matrix = Matrix4(r.m[0][0], r.m[0][1], -r.m[0][2], kPositionScale * f[0], r.m[1][0], r.m[1][1],
        -r.m[1][2], kPositionScale * f[1], -r.m[2][0], -r.m[2][1], r.m[2][2], -kPositionScale * f[2], 0.0f,
        0.0f, 0.0f, 1.0f);
    key.flag = f[6] == 1.0f;
    return key;
}

const Matrix4& CCurve::getKeyMatrix(int32_t key) const
{
    // A static identity gives callers a valid reference for keys the curve does not have.
    static const Matrix4 identity;
    if (key < 0 || key >= getKeyCount()) {
        return identity;
    }
    return m_keys[static_cast<size_t>(key)].matrix;
}

bool CCurve::getKeyFlag(int32_t key) const
{
    return key >= 0 && key < getKeyCount() && m_keys[static_cast<size_t>(key)].flag;
}
