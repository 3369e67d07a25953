/*
 * Builds and applies 4x4 transforms stored column by column, so a cell is at column * 4 + row and
 * the translation sits in 12 to 14. Each builder overwrites only the cells it needs in an identity
 * matrix. In a Multiply the right-hand factor acts on the point first, so swapping factors changes
 * the result.
 */
#include "app/view/mat4.h"

#include <cmath>
#include <numbers>

namespace qr::view {

namespace {

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

}  // namespace

Mat4 Translation(Vec3 t) {
    Mat4 m = Identity();
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
    return m;
}

Mat4 Scaling(Vec3 s) {
    Mat4 m = Identity();
    m[0] = s.x;
    m[5] = s.y;
    m[10] = s.z;
    return m;
}

// A positive angle turns +y towards +z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
Mat4 RotationX(float degrees) {
    const float c = std::cos(Radians(degrees));
    const float s = std::sin(Radians(degrees));
    Mat4 m = Identity();
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
    return m;
}

// The sine signs are mirrored against the other two axes: at 90 degrees +z goes to +x, and +x to
// -z.
Mat4 RotationY(float degrees) {
    const float c = std::cos(Radians(degrees));
    const float s = std::sin(Radians(degrees));
    Mat4 m = Identity();
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
    return m;
}

Mat4 RotationZ(float degrees) {
    const float c = std::cos(Radians(degrees));
    const float s = std::sin(Radians(degrees));
    Mat4 m = Identity();
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    return m;
}

Mat4 RotationEuler(Vec3 degrees) { return Multiply(RotationY(degrees.y), Multiply(RotationX(degrees.x), RotationZ(degrees.z))); }

Mat4 RotationAbout(Vec3 pivot, Vec3 axis, float degrees) {
    const Vec3 a = Normalize(axis);
    const float c = std::cos(Radians(degrees));
    const float s = std::sin(Radians(degrees));
    const float k = 1.0f - c;
    // With axis (0, 0, 1) the cells below reduce to RotationZ, since r[10] is c + k = 1.
    Mat4 r = Identity();
    r[0] = c + a.x * a.x * k;
    r[1] = a.y * a.x * k + a.z * s;
    r[2] = a.z * a.x * k - a.y * s;
    r[4] = a.x * a.y * k - a.z * s;
    r[5] = c + a.y * a.y * k;
    r[6] = a.z * a.y * k + a.x * s;
    r[8] = a.x * a.z * k + a.y * s;
    r[9] = a.y * a.z * k - a.x * s;
    r[10] = c + a.z * a.z * k;
    // Moves the pivot to the origin, turns, and moves it back, so the pivot itself stays put.
    return Multiply(Translation(pivot), Multiply(r, Translation(pivot * -1.0f)));
}

// Takes w as 1 and ignores the bottom row, so a projection matrix would miss its perspective
// divide.
Vec3 TransformPoint(const Mat4& m, Vec3 p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

std::array<float, 9> NormalMatrix(const Mat4& m) {
    // Inverse of the 3x3 part by cofactors; its transpose is the normal matrix.
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    const float A = e * i - f * h;
    const float B = -(d * i - f * g);
    const float C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // A flattened part (a zero scale on one axis) has no inverse; it gets an all-zero matrix
    // instead of infinities.
    const float inv = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
    // Inverse transpose = cofactor matrix / det; column-major: n[col * 3 + row] = cofactor(row, col).
    std::array<float, 9> n{};
    // For a scale of (2, 1, 1), A is 1 and det 2, so n[0] is 0.5 while n[4] stays 1.
    n[0] = A * inv;
    n[1] = -(b * i - c * h) * inv;
    n[2] = (b * f - c * e) * inv;
    n[3] = B * inv;
    n[4] = (a * i - c * g) * inv;
    n[5] = -(a * f - c * d) * inv;
    n[6] = C * inv;
    n[7] = -(a * h - b * g) * inv;
    n[8] = (a * e - b * d) * inv;
    return n;
}

}  // namespace qr::view
