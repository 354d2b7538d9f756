// Vector and matrix helpers. Row vectors: p * m, translation in m.m[3].
#include <cmath>

#include "kit/Model.h"

// Plain value functions for 3D vectors, 4x4 matrices and colours; they take and return copies and
// share no state. Because points are rows multiplied from the left, the product MMult(a, b)
// applies a first and b second. Builders start from MGetIdent and overwrite the entries they need.
// Degenerate input does not raise an error: VNorm answers with the zero vector, and MInverse and
// MGetRotAxis with the identity.
VECTOR VGet(float x, float y, float z) { return VECTOR{x, y, z}; }
VECTOR VAdd(VECTOR a, VECTOR b) { return VECTOR{a.x + b.x, a.y + b.y, a.z + b.z}; }
VECTOR VSub(VECTOR a, VECTOR b) { return VECTOR{a.x - b.x, a.y - b.y, a.z - b.z}; }
VECTOR VScale(VECTOR v, float scale) { return VECTOR{v.x * scale, v.y * scale, v.z * scale}; }
float VDot(VECTOR a, VECTOR b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
VECTOR VCross(VECTOR a, VECTOR b)
{
    return VECTOR{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Skips the square root, which is enough for comparing lengths or testing for zero.
float VSquareSize(VECTOR v) { return VDot(v, v); }
float VSize(VECTOR v) { return std::sqrt(VDot(v, v)); }

VECTOR VNorm(VECTOR v)
{
    float size = VSize(v);
    // Written as !(size > 0) so that NaN is caught along with zero; a size that overflowed to
    // infinity is caught next. Otherwise (3, 0, 4) has size 5 and becomes (0.6, 0, 0.8).
    if (!(size > 0.0f) || !std::isfinite(size)) return VECTOR{0, 0, 0};
    return VScale(v, 1.0f / size);
}

// Treats the point as having a fourth component of 1, so row 3 is added as the translation. The
// fourth column is ignored and there is no perspective divide.
VECTOR VTransform(VECTOR v, MATRIX m)
{
    return VECTOR{v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
                  v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
                  v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

// Leaves out row 3, for directions and normals, which must turn and scale but not move. The result
// is not normalised: a scale of 2 doubles the length.
VECTOR VTransformSR(VECTOR v, MATRIX m)
{
    return VECTOR{v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                  v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                  v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

MATRIX MGetIdent()
{
    MATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// Order matters. With a scale of 2 as a and a translation of 5 along x as b, the point x = 1 goes
// to 2 and then 7; with a and b swapped it goes to 6 and then 12.
MATRIX MMult(MATRIX a, MATRIX b)
{
    MATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

MATRIX MGetScale(VECTOR scale)
{
    MATRIX m = MGetIdent();
    m.m[0][0] = scale.x;
    m.m[1][1] = scale.y;
    m.m[2][2] = scale.z;
    return m;
}

MATRIX MGetTranslate(VECTOR translate)
{
    MATRIX m = MGetIdent();
    m.m[3][0] = translate.x;
    m.m[3][1] = translate.y;
    m.m[3][2] = translate.z;
    return m;
}

// Angles are in radians. A positive quarter turn takes +y to +z, as row 1 becomes (0, 0, 1).
MATRIX MGetRotX(float angle)
{
    float s = std::sin(angle), c = std::cos(angle);
    MATRIX m = MGetIdent();
    m.m[1][1] = c;
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
    return m;
}

// The sine signs are placed the other way round than in MGetRotX and MGetRotZ: a positive quarter
// turn takes +z to +x, and +x to -z.
MATRIX MGetRotY(float angle)
{
    float s = std::sin(angle), c = std::cos(angle);
    MATRIX m = MGetIdent();
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

// A positive quarter turn takes +x to +y.
MATRIX MGetRotZ(float angle)
{
    float s = std::sin(angle), c = std::cos(angle);
    MATRIX m = MGetIdent();
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    return m;
}

MATRIX MGetRotAxis(VECTOR axis, float angle)
{
    VECTOR k = VNorm(axis);
    // VNorm gives zero for an axis it cannot normalise. Without this exit the matrix below would
    // become a scale by the cosine, not a rotation.
    if (VSquareSize(k) == 0.0f) return MGetIdent();
    // Rodrigues' formula for a unit axis, laid out for row vectors. With the axis (0, 0, 1) it
    // reduces to MGetRotZ: the corner entries are c, s, -s, c and m[2][2] is c + t = 1.
    float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
    MATRIX m = MGetIdent();
    m.m[0][0] = c + t * k.x * k.x;
    m.m[0][1] = t * k.x * k.y + s * k.z;
    m.m[0][2] = t * k.x * k.z - s * k.y;
    m.m[1][0] = t * k.x * k.y - s * k.z;
    m.m[1][1] = c + t * k.y * k.y;
    m.m[1][2] = t * k.y * k.z + s * k.x;
    m.m[2][0] = t * k.x * k.z + s * k.y;
    m.m[2][1] = t * k.y * k.z - s * k.x;
    m.m[2][2] = c + t * k.z * k.z;
    return m;
}

MATRIX MTranspose(MATRIX m)
{
    MATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
    return r;
}

MATRIX MInverse(MATRIX src)
{
    // Views the matrix as 16 floats in a row, so a[4 * i + j] is m[i][j]; this relies on the rows
    // lying next to each other.
    const float* a = &src.m[0][0];
    // Receives the adjugate, the transposed matrix of cofactors, which becomes the inverse once
    // divided by the determinant. No affine form is assumed, so projection matrices work too.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // Expands along the first row; the matching cofactors lie in the first column of the adjugate,
    // hence the indices 0, 4, 8 and 12.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A matrix without an inverse, such as a scale with a zero in it, yields the identity, so the
    // caller cannot tell this case from the result. The test is for exactly zero; nearly singular
    // matrices go on and give large entries.
    if (det == 0.0f || !std::isfinite(det)) return MGetIdent();
    MATRIX r{};
    float* out = &r.m[0][0];
    for (int i = 0; i < 16; ++i) out[i] = inv[i] / det;
    return r;
}

COLOR_F GetColorF(float red, float green, float blue, float alpha) { return COLOR_F{red, green, blue, alpha}; }

COLOR_U8 GetColorU8(int red, int green, int blue, int alpha)
{
    // Clamps before narrowing: 300 becomes 255 and -5 becomes 0, where a bare cast would wrap to
    // 44 and 251.
    auto b = [](int v) { return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v); };
    COLOR_U8 c;
    c.r = b(red);
    c.g = b(green);
    c.b = b(blue);
    c.a = b(alpha);
    return c;
}
