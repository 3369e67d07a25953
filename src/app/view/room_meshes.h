// The room's three shapes as triangle lists: a unit box, a cylinder and a sphere of diameter 1,
// each vertex a position and a normal. They are built once on the CPU and uploaded by
// RoomRenderer::Upload (room_meshes.cpp); MeshRenderer's Shape picks one.
//
// Who calls it: RoomRenderer::Init (room_renderer.cpp), once.
#pragma once

#include <vector>

#include "engine/types.h"

namespace qr::view::room_meshes {

// Vertices are position + normal, six floats.
struct Geometry {
    std::vector<float> vertices;
    std::vector<unsigned> indices;

    void Vertex(Vec3 p, Vec3 n) { vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z}); }
    [[nodiscard]] unsigned Count() const { return static_cast<unsigned>(vertices.size() / 6); }
};

// A unit cube centred on the origin.
Geometry MakeBox();
// A cylinder of diameter 1 and height 1 standing on the y axis.
Geometry MakeCylinder();
// A sphere of diameter 1.
Geometry MakeSphere();

}  // namespace qr::view::room_meshes
