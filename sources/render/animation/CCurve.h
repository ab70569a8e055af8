// Recorded paths: a curve is a sequence of keys, each a 4x4 transform and a
// flag, read from a curve file and replayed key by key by the render objects
// that follow it.
//
// File (little-endian, no header): i32 key count N, then N keys of nine
// floats: position x, y, z, three rotation angles in degrees, the flag value
// (the flag is set by exactly 1.0) and two unused floats. The position is
// scaled by 12.5 and its z negated; the rotation is Rz * Ry * Rx of the
// third, second and first angle with the third row and column mirrored.
//
// A negative count or one the file does not hold is refused with a log line:
// the curve does not load and its container drops it.
#pragma once

#include "foundation/math/Matrix4.h"
#include "foundation/resources/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

class TextTokenizer;

struct CurveKey {
    Matrix4 matrix; // row by row, the translation in the last column
    bool flag = false;
};

class CCurve : public Resource {
public:
    static constexpr float kPositionScale = 12.5f;
    // Bytes of one key in the file.
    static constexpr uint32_t kKeySize = 36;

    explicit CCurve(const std::string& name);
    ~CCurve() override;

    // Reads the curve file of the resource's name; the arguments are ignored.
    void load(const void* data, uint32_t size) override;
    void unload() override;

    // The keys of the file's bytes in place of the held ones; false (logged,
    // the keys left empty) for bytes to refuse.
    bool parse(TextTokenizer& stream);

    int32_t getKeyCount() const { return static_cast<int32_t>(m_keys.size()); }
    const std::vector<CurveKey>& getKeys() const { return m_keys; }
    // The transform of a key; the identity for a key the curve does not have.
    const Matrix4& getKeyMatrix(int32_t key) const;
    // False for a key the curve does not have.
    bool getKeyFlag(int32_t key) const;
    float getPositionScale() const { return m_positionScale; }

    // The key of the nine file floats.
    static CurveKey keyFromFile(const float (&values)[9]);

private:
    std::vector<CurveKey> m_keys;
    const float m_positionScale = kPositionScale;
};
