// Camera: the view of the room. It looks from its object's world position towards `target`, with
// a vertical field of view, and projects world positions into the reference screen (kScreenWidth
// x kScreenHeight, origin top left). The desktop renderer draws with exactly View() and
// Projection(), so a button placed by WorldToScreenPoint() stands over what is drawn there.
#pragma once

#include <array>

#include "engine/component.h"
#include "engine/types.h"

namespace qr {

// Column-major 4x4 matrix, as OpenGL takes it.
using Mat4 = std::array<float, 16>;

[[nodiscard]] Mat4 Multiply(const Mat4& a, const Mat4& b);
[[nodiscard]] Mat4 Identity();
// The view matrix of an eye at `eye` looking at `target`.
[[nodiscard]] Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up);

class Camera : public Component {
public:
    Vec3 target{0.0f, 0.0f, 0.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    float fieldOfViewDegrees = 60.0f;
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
    float aspect = kScreenWidth / kScreenHeight;

    [[nodiscard]] Mat4 View() const;
    [[nodiscard]] Mat4 Projection() const;

    // x, y in reference-screen units (origin top left); z the distance in front of the camera
    // (negative behind it).
    [[nodiscard]] Vec3 WorldToScreenPoint(Vec3 world) const;
};

}  // namespace qr
