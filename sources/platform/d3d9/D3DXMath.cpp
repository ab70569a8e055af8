/*
 * Implements D3DX-style 4x4 matrix, 3D vector and plane math using the row-vector convention: a
 * point is multiplied as a row on the left of a matrix, and translation sits in the fourth row.
 * The anonymous-namespace helpers build signed cofactors from 3x3 minors, and both the determinant
 * and the inverse use them. Multiply, Transpose, Inverse, Cross and the vector transforms build
 * their result in a local before writing it, so `out` may alias an input. Decompose uses the
 * determinant to detect mirroring, and YawPitchRoll composes the single-axis rotations.
 */
#include "platform/d3d9/D3DXMath.h"

#include <cmath>
#include <cstring>

namespace {

// The matrix is value-initialised to all zeros before the diagonal is set, so every off-diagonal
// entry is 0.
D3DXMATRIX identityMatrix()
{
    D3DXMATRIX m {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// The determinant of the 3x3 made of rows r0..r2 and columns c0..c2.
float minor3(const D3DXMATRIX& m, int r0, int r1, int r2, int c0, int c1, int c2)
{
    // Cofactor expansion along row r0 of the chosen 3x3 submatrix.
    return m.m[r0][c0] * (m.m[r1][c1] * m.m[r2][c2] - m.m[r2][c1] * m.m[r1][c2])
        - m.m[r0][c1] * (m.m[r1][c0] * m.m[r2][c2] - m.m[r2][c0] * m.m[r1][c2])
        + m.m[r0][c2] * (m.m[r1][c0] * m.m[r2][c1] - m.m[r2][c0] * m.m[r1][c1]);
}

// The indices 0..3 without `skip`.
void others(int skip, int out[3])
{
    // For example, skip = 1 gives out = {0, 2, 3}.
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (i != skip) {
            out[k++] = i;
        }
    }
}

float cofactor(const D3DXMATRIX& m, int row, int column)
{
    int r[3];
    int c[3];
    others(row, r);
    others(column, c);
    float value = minor3(m, r[0], r[1], r[2], c[0], c[1], c[2]);
    // Applies the checkerboard sign (-1)^(row+column), so (0,1) is negated and (1,1) is not.
    return ((row + column) & 1) != 0 ? -value : value;
}

} // namespace

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = identityMatrix();
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // Writing through a local lets `out` equal `a` or `b`; YawPitchRoll relies on this.
    D3DXMATRIX result {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Row r of a dotted with column c of b. With row vectors, v*a*b applies a first.
            result.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c]
                + a->m[r][3] * b->m[3][c];
        }
    }
    *out = result;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    D3DXMATRIX result {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result.m[r][c] = m->m[c][r];
        }
    }
    *out = result;
    return out;
}

HRESULT D3DXMatrixDecompose(
    D3DXVECTOR3* scale, D3DXQUATERNION* rotation, D3DXVECTOR3* translation, const D3DXMATRIX* m)
{
    const D3DXMATRIX source = *m;
    *translation = D3DXVECTOR3 { source.m[3][0], source.m[3][1], source.m[3][2] };
    float s[3];
    for (int r = 0; r < 3; ++r) {
        // Each axis scale is the length of the first three entries of rows 0 to 2.
        s[r] = std::sqrt(source.m[r][0] * source.m[r][0] + source.m[r][1] * source.m[r][1]
            + source.m[r][2] * source.m[r][2]);
    }
    // A negative determinant means a reflection. Its sign goes into the x scale so that the
    // remaining rotation rows have a positive determinant.
    if (D3DXMatrixDeterminant(&source) < 0.0f) {
        s[0] = -s[0];
    }
    *scale = D3DXVECTOR3 { s[0], s[1], s[2] };
    *rotation = D3DXQUATERNION { 0.0f, 0.0f, 0.0f, 1.0f };
    // A zero scale leaves no rotation to recover. Translation, scale and the identity quaternion
    // are still written before E_FAIL is returned.
    if (s[0] == 0.0f || s[1] == 0.0f || s[2] == 0.0f) {
        return E_FAIL;
    }
    float r[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Dividing each row by its own scale leaves unit rotation rows.
            r[i][j] = source.m[i][j] / s[i];
        }
    }
    // The quaternion of a row-vector rotation matrix.
    const float trace = r[0][0] + r[1][1] + r[2][2];
    D3DXQUATERNION q {};
    // The branch keeps k away from zero. If the trace is positive, w is the large component;
    // otherwise the largest diagonal entry chooses it. For example, a 180° turn about X gives
    // diag(1,-1,-1) and a trace of -1, so the next branch runs with k = 4, giving q = (1,0,0,0).
    if (trace > 0.0f) {
        const float k = std::sqrt(trace + 1.0f) * 2.0f;
        q = { (r[1][2] - r[2][1]) / k, (r[2][0] - r[0][2]) / k, (r[0][1] - r[1][0]) / k, 0.25f * k };
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const float k = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2.0f;
        q = { 0.25f * k, (r[0][1] + r[1][0]) / k, (r[2][0] + r[0][2]) / k, (r[1][2] - r[2][1]) / k };
    } else if (r[1][1] > r[2][2]) {
        const float k = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2.0f;
        q = { (r[0][1] + r[1][0]) / k, 0.25f * k, (r[1][2] + r[2][1]) / k, (r[2][0] - r[0][2]) / k };
    } else {
        const float k = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2.0f;
        q = { (r[2][0] + r[0][2]) / k, (r[1][2] + r[2][1]) / k, 0.25f * k, (r[0][1] - r[1][0]) / k };
    }
    *rotation = q;
    return S_OK;
}

float D3DXMatrixDeterminant(const D3DXMATRIX* m)
{
    float determinant = 0.0f;
    for (int c = 0; c < 4; ++c) {
        // Laplace expansion along row 0.
        determinant += m->m[0][c] * cofactor(*m, 0, c);
    }
    return determinant;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m)
{
    const float det = D3DXMatrixDeterminant(m);
    if (determinant != nullptr) {
        *determinant = det;
    }
    // A singular or non-finite determinant returns nullptr and leaves `out` untouched, but the
    // determinant is still reported.
    if (det == 0.0f || !std::isfinite(det)) {
        return nullptr;
    }
    const float inverse = 1.0f / det;
    D3DXMATRIX result {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The adjugate is the transposed cofactor matrix, hence (c, r). For diag(2,2,2,1), det
            // = 8 and cofactor(0,0) = 4, so the entry is 0.5.
            result.m[r][c] = cofactor(*m, c, r) * inverse;
        }
    }
    *out = result;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    *out = identityMatrix();
    // Row-vector convention: the offset goes in the fourth row, not the fourth column.
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z)
{
    *out = identityMatrix();
    out->_11 = x;
    out->_22 = y;
    out->_33 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = identityMatrix();
    out->_22 = c;
    // With these signs, the row (0,1,0) maps to (0,c,s).
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = identityMatrix();
    out->_11 = c;
    // The row (1,0,0) maps to (c,0,-s).
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = identityMatrix();
    out->_11 = c;
    // The row (1,0,0) maps to (c,s,0).
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll)
{
    D3DXMATRIX z;
    D3DXMATRIX x;
    D3DXMATRIX y;
    D3DXMatrixRotationZ(&z, roll);
    D3DXMatrixRotationX(&x, pitch);
    D3DXMatrixRotationY(&y, yaw);
    // For row vectors, Z*X*Y applies roll, then pitch, then yaw. The second call passes `out` as
    // both result and operand, which works because Multiply writes through a local.
    D3DXMatrixMultiply(out, &z, &x);
    return D3DXMatrixMultiply(out, out, &y);
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    const float x = q->x;
    const float y = q->y;
    const float z = q->z;
    const float w = q->w;
    *out = identityMatrix();
    // q is used as given and is not normalised. Only a unit quaternion yields a pure rotation;
    // (0,0,0,1) yields the identity.
    out->_11 = 1.0f - 2.0f * (y * y + z * z);
    out->_12 = 2.0f * (x * y + z * w);
    out->_13 = 2.0f * (x * z - y * w);
    out->_21 = 2.0f * (x * y - z * w);
    out->_22 = 1.0f - 2.0f * (x * x + z * z);
    out->_23 = 2.0f * (y * z + x * w);
    out->_31 = 2.0f * (x * z + y * w);
    out->_32 = 2.0f * (y * z - x * w);
    out->_33 = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar)
{
    // yScale is cot(fovY/2). For fovY = pi/2 and aspect = 2, yScale = 1 and xScale = 0.5.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    // The matrix is zeroed rather than set to identity because _44 must be 0 so that w comes only
    // from _34.
    std::memset(out, 0, sizeof *out);
    out->_11 = xScale;
    out->_22 = yScale;
    // Together with _34 copying view z into w, view z = zNear maps to depth 0 and z = zFar maps to
    // zFar*(zf-zn)/(zf-zn)/zFar = 1.
    out->_33 = zFar / (zFar - zNear);
    out->_34 = 1.0f;
    out->_43 = -zNear * zFar / (zFar - zNear);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar)
{
    *out = identityMatrix();
    // The box is centred at the origin: x in [-width/2, width/2] maps to [-1, 1], and z maps to (z
    // - zNear)/(zFar - zNear), so zNear gives 0 and zFar gives 1.
    out->_11 = 2.0f / width;
    out->_22 = 2.0f / height;
    out->_33 = 1.0f / (zFar - zNear);
    out->_43 = zNear / (zNear - zFar);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(
    D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // The forward axis points from eye towards at, as a left-handed view expects.
    D3DXVECTOR3 zAxis { at->x - eye->x, at->y - eye->y, at->z - eye->z };
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis;
    D3DXVec3Cross(&xAxis, up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVECTOR3 yAxis;
    // zAxis and xAxis are unit length and perpendicular, so their cross product is already unit
    // length. If `up` is parallel to the view direction, xAxis normalises to zero.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *out = identityMatrix();
    // The axes are stored as columns, so the 3x3 block is the transpose, which is the inverse, of
    // the camera orientation.
    out->_11 = xAxis.x;
    out->_21 = xAxis.y;
    out->_31 = xAxis.z;
    out->_12 = yAxis.x;
    out->_22 = yAxis.y;
    out->_32 = yAxis.z;
    out->_13 = zAxis.x;
    out->_23 = zAxis.y;
    out->_33 = zAxis.z;
    // Expressing -eye in the camera axes maps eye to the origin.
    out->_41 = -D3DXVec3Dot(&xAxis, eye);
    out->_42 = -D3DXVec3Dot(&yAxis, eye);
    out->_43 = -D3DXVec3Dot(&zAxis, eye);
    return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

float D3DXVec3Length(const D3DXVECTOR3* v)
{
    return std::sqrt(D3DXVec3Dot(v, v));
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    const D3DXVECTOR3 result { a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
        a->x * b->y - a->y * b->x };
    *out = result;
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    const float length = D3DXVec3Length(v);
    // A zero-length vector yields a zero vector instead of dividing by zero.
    if (length == 0.0f) {
        *out = D3DXVECTOR3 { 0.0f, 0.0f, 0.0f };
        return out;
    }
    *out = D3DXVECTOR3 { v->x / length, v->y / length, v->z / length };
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const D3DXVECTOR4 row { v->x, v->y, v->z, 1.0f };
    D3DXVECTOR4 result;
    D3DXVec4Transform(&result, &row, m);
    *out = D3DXVECTOR3 { result.x / result.w, result.y / result.w, result.z / result.w };
    return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    // With w = 0, the fourth (translation) row contributes nothing.
    const D3DXVECTOR4 row { v->x, v->y, v->z, 0.0f };
    D3DXVECTOR4 result;
    D3DXVec4Transform(&result, &row, m);
    *out = D3DXVECTOR3 { result.x, result.y, result.z };
    return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m)
{
    const float in[4] = { v->x, v->y, v->z, v->w };
    float result[4];
    for (int c = 0; c < 4; ++c) {
        // Component c is the dot product of v with column c of m.
        result[c] = in[0] * m->m[0][c] + in[1] * m->m[1][c] + in[2] * m->m[2][c] + in[3] * m->m[3][c];
    }
    *out = D3DXVECTOR4 { result[0], result[1], result[2], result[3] };
    return out;
}

D3DXPLANE* D3DXPlaneFromPoints(
    D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2, const D3DXVECTOR3* p3)
{
    const D3DXVECTOR3 edge1 { p2->x - p1->x, p2->y - p1->y, p2->z - p1->z };
    const D3DXVECTOR3 edge2 { p3->x - p1->x, p3->y - p1->y, p3->z - p1->z };
    D3DXVECTOR3 normal;
    // The normal's direction follows edge1 × edge2, so swapping p2 and p3 flips it. Collinear
    // points give a zero normal and d = 0.
    D3DXVec3Cross(&normal, &edge1, &edge2);
    D3DXVec3Normalize(&normal, &normal);
    *out = D3DXPLANE { normal.x, normal.y, normal.z, -D3DXVec3Dot(&normal, p1) };
    return out;
}

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p)
{
    const float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    // A zero normal cannot be scaled, so the plane is copied unchanged.
    if (length == 0.0f) {
        *out = *p;
        return out;
    }
    const float inverse = 1.0f / length;
    *out = D3DXPLANE { p->a * inverse, p->b * inverse, p->c * inverse, p->d * inverse };
    return out;
}

float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v)
{
    // For a normalised plane this is the signed distance; its sign gives the side the point is on.
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

D3DXVECTOR3* D3DXPlaneIntersectLine(
    D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2)
{
    const D3DXVECTOR3 direction { p2->x - p1->x, p2->y - p1->y, p2->z - p1->z };
    const float along = p->a * direction.x + p->b * direction.y + p->c * direction.z;
    // A direction parallel to the plane, including a line lying in it, returns nullptr and leaves
    // `out` untouched.
    if (along == 0.0f) {
        return nullptr;
    }
    // t is not clamped to [0,1], so the hit may lie outside the segment. For the plane (0,0,1,0)
    // with p1.z = 1 and p2.z = -1, along = -2 and t = 0.5.
    const float t = -D3DXPlaneDotCoord(p, p1) / along;
    *out = D3DXVECTOR3 { p1->x + t * direction.x, p1->y + t * direction.y, p1->z + t * direction.z };
    return out;
}
