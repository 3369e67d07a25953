// The room's meshes: the three shapes built (room_meshes.h) and uploaded, one vertex array each.
#include "app/view/room_meshes.h"

#include "app/view/gl_api.h"
#include "app/view/room_renderer.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace qr::view {

namespace room_meshes {

// Each face is stored as a normal with two edge directions chosen so that u cross v equals the
// normal. That makes the corner order below counter-clockwise seen from outside, which the
// back-face culling in Render relies on. Corners are not shared between faces, since each needs
// its face's flat normal: 24 vertices, 36 indices.
Geometry MakeBox() {
    Geometry g;
    struct Face {
        Vec3 normal;
        Vec3 u;
        Vec3 v;
    };
    constexpr std::array<Face, 6> kFaces{{
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    }};
    for (const Face& f : kFaces) {
        // Taken before the face's four vertices go in, so the third face starts at 8 and indexes 8
        // to 11.
        const unsigned base = g.Count();
        const Vec3 c = f.normal * 0.5f;
        g.Vertex(c - f.u * 0.5f - f.v * 0.5f, f.normal);
        g.Vertex(c + f.u * 0.5f - f.v * 0.5f, f.normal);
        g.Vertex(c + f.u * 0.5f + f.v * 0.5f, f.normal);
        g.Vertex(c - f.u * 0.5f + f.v * 0.5f, f.normal);
        g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return g;
}

Geometry MakeCylinder() {
    constexpr int kSegments = 28;
    Geometry g;
    const float step = 2.0f * std::numbers::pi_v<float> / kSegments;
    // Runs one step past the last segment: the first column is repeated at the full turn, so the
    // index loop can use i + 1 without wrapping. For i = 27 it reaches a + 3 = 57, the last of 58
    // side vertices.
    for (int i = 0; i <= kSegments; ++i) {
        const float a = step * static_cast<float>(i);
        const Vec3 n{std::cos(a), 0.0f, -std::sin(a)};
        g.Vertex({n.x * 0.5f, -0.5f, n.z * 0.5f}, n);
        g.Vertex({n.x * 0.5f, 0.5f, n.z * 0.5f}, n);
    }
    for (unsigned i = 0; i < kSegments; ++i) {
        const unsigned a = i * 2;
        g.indices.insert(g.indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
    // The caps repeat the rim with vertical normals, as the side's outward ones would shade the
    // edge round.
    for (const float y : {0.5f, -0.5f}) {
        const Vec3 n{0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f};
        const unsigned centre = g.Count();
        g.Vertex({0.0f, y, 0.0f}, n);
        for (int i = 0; i <= kSegments; ++i) {
            const float a = step * static_cast<float>(i);
            g.Vertex({std::cos(a) * 0.5f, y, -std::sin(a) * 0.5f}, n);
        }
        for (unsigned i = 0; i < kSegments; ++i) {
            // Seen from below the rim runs clockwise, so the bottom cap swaps its two rim vertices
            // to face outwards.
            if (y > 0.0f) {
                g.indices.insert(g.indices.end(), {centre, centre + 1 + i, centre + 2 + i});
            } else {
                g.indices.insert(g.indices.end(), {centre, centre + 2 + i, centre + 1 + i});
            }
        }
    }
    return g;
}

// Rows run from the top pole down, each with its seam vertex repeated, giving 15 rows of 25. A
// unit direction serves as normal and, halved, as position.
Geometry MakeSphere() {
    constexpr int kStacks = 14;
    constexpr int kSlices = 24;
    Geometry g;
    const float pi = std::numbers::pi_v<float>;
    for (int s = 0; s <= kStacks; ++s) {
        const float phi = pi * static_cast<float>(s) / kStacks;
        for (int l = 0; l <= kSlices; ++l) {
            const float theta = 2.0f * pi * static_cast<float>(l) / kSlices;
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), -std::sin(phi) * std::sin(theta)};
            g.Vertex(n * 0.5f, n);
        }
    }
    for (unsigned s = 0; s < kStacks; ++s) {
        for (unsigned l = 0; l < kSlices; ++l) {
            const unsigned a = s * (kSlices + 1) + l;
            // The vertex straight below a, one row of 25 on. At the poles one triangle of each
            // pair collapses to no area and draws nothing.
            const unsigned b = a + kSlices + 1;
            g.indices.insert(g.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return g;
}

}  // namespace room_meshes

void RoomRenderer::Upload(Mesh& mesh, const std::vector<float>& vertices, const std::vector<unsigned>& indices) {
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ebo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be bound here and still be bound when the
    // element buffer is attached.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    constexpr GLsizei kStride = 6 * sizeof(float);
    glEnableVertexAttribArray(0);
    // Captures the buffer now bound to GL_ARRAY_BUFFER, so the vertex buffer must be bound first.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    mesh.indexCount = static_cast<int>(indices.size());
}

}  // namespace qr::view
