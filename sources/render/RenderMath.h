// Crossing between the math library's types and the D3DX records. Both lay
// a 4x4 matrix out row by row, so a copy keeps every element in its place;
// whether that place means row vectors (Direct3D) or column vectors (scene
// graph) is the caller's to know.
#pragma once

#include "foundation/math/Matrix4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstring>

inline D3DXMATRIX toD3DMatrix(const Matrix4& m)
{
    D3DXMATRIX out;
    std::memcpy(out.m, m.m, sizeof out.m);
    return out;
}

inline Matrix4 fromD3DMatrix(const D3DXMATRIX& m)
{
    Matrix4 out;
    std::memcpy(out.m, m.m, sizeof out.m);
    return out;
}

inline D3DXVECTOR3 toD3DVector(const Vector3& v)
{
    return D3DXVECTOR3 { v.x, v.y, v.z };
}

inline Vector3 fromD3DVector(const D3DXVECTOR3& v)
{
    return Vector3(v.x, v.y, v.z);
}

inline D3DXQUATERNION toD3DQuaternion(const Quaternion& q)
{
    return D3DXQUATERNION { q.x, q.y, q.z, q.w };
}
