// Plain value types shared by the engine and the game: colours, vectors and screen rectangles.
// No behaviour beyond a few operators; everything here is copied by value.
#pragma once

#include <cmath>

namespace qr {

// Four 32-bit channels in 0..1, as the save file stores them.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;
};

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const Vec2&, const Vec2&) = default;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const Vec3&, const Vec3&) = default;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
};

[[nodiscard]] inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
[[nodiscard]] inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
[[nodiscard]] inline float Length(Vec3 v) { return std::sqrt(Dot(v, v)); }
[[nodiscard]] inline Vec3 Normalize(Vec3 v) {
    const float len = Length(v);
    return len > 0.0f ? v * (1.0f / len) : v;
}

// The UI lives in one reference screen of kScreenWidth x kScreenHeight units, origin at the top
// left, y growing downwards. Hosts scale it to their window; the camera projects into it.
inline constexpr float kScreenWidth = 540.0f;
inline constexpr float kScreenHeight = 960.0f;

// A rectangle in reference-screen units, given by its centre and size.
struct Rect {
    Vec2 center;
    Vec2 size;

    [[nodiscard]] bool Contains(Vec2 p) const {
        return p.x >= center.x - size.x * 0.5f && p.x <= center.x + size.x * 0.5f && p.y >= center.y - size.y * 0.5f &&
               p.y <= center.y + size.y * 0.5f;
    }
};

}  // namespace qr
