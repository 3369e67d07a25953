// MeshRenderer: what the desktop renderer draws for an object: a simple shape of a given size,
// centred on the object's world position plus `offset`, in the colour of a shared material (or
// its own colour when it has none). `motion` is a tag for how the drawing follows the game's
// state; the game names its kinds, the engine only carries the number. Nothing in the game's
// rules reads these; they are scene data for the renderer.
#pragma once

#include "engine/component.h"
#include "engine/material.h"
#include "engine/types.h"

namespace qr {

enum class Shape { Box, Cylinder, Sphere };

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(Shape meshShape, Vec3 meshSize, Material* meshMaterial)
        : shape(meshShape), size(meshSize), material(meshMaterial) {}

    Shape shape = Shape::Box;
    Vec3 size{1.0f, 1.0f, 1.0f};
    Vec3 offset{0.0f, 0.0f, 0.0f};
    Material* material = nullptr;
    Color color{0.8f, 0.8f, 0.8f, 1.0f};  // used when there is no material
    int motion = 0;                       // 0: stands still
    bool emissive = false;                // drawn unlit (screens, bulbs)

    [[nodiscard]] Color DrawColor() const { return material != nullptr ? material->color : color; }
};

}  // namespace qr
