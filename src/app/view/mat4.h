// The few matrix builders the room renderer needs, on the engine's column-major Mat4 (the layout
// OpenGL takes). Angles in degrees, as the transforms store them.
#pragma once

#include <array>

#include "engine/camera.h"
#include "engine/types.h"

namespace qr::view {

[[nodiscard]] Mat4 Translation(Vec3 t);
[[nodiscard]] Mat4 Scaling(Vec3 s);
[[nodiscard]] Mat4 RotationX(float degrees);
[[nodiscard]] Mat4 RotationY(float degrees);
[[nodiscard]] Mat4 RotationZ(float degrees);
// The rotation of an object's Euler angles: z first, then x, then y (each about the world axes).
[[nodiscard]] Mat4 RotationEuler(Vec3 degrees);
// A rotation about `axis` (unit length) through `pivot`.
[[nodiscard]] Mat4 RotationAbout(Vec3 pivot, Vec3 axis, float degrees);

[[nodiscard]] Vec3 TransformPoint(const Mat4& m, Vec3 p);

// The upper-left 3x3 of the inverse transpose, for normals under non-uniform scale; column-major.
[[nodiscard]] std::array<float, 9> NormalMatrix(const Mat4& model);

}  // namespace qr::view
