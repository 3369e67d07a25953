// MeshRenderer: what the desktop renderer draws for an object: a simple shape of a given size,
// centred on the object's world position plus `offset`, in the colour of a shared material (or
// its own colour when it has none). `motion` says how the drawing follows the game's state: the
// renderer reads the animator, animation, audio source or light on the object or its nearest
// ancestor. Nothing in the game reads these; they are scene data for the renderer.
#pragma once

#include "engine/component.h"
#include "engine/material.h"
#include "engine/types.h"

namespace qr {

enum class Shape { Box, Cylinder, Sphere };

enum class Motion {
    None,
    LampSwing,         // swings while its Animation plays
    FanBlades,         // turns while the animator's "Use" is true
    Curtain,           // drawn closed while "Use" is false, open while true
    Armchair,          // tips back while "Use" is false
    Telephone,         // shakes while its audio source plays
    TelevisionScreen,  // glows while its audio source plays
    LightBulb,         // glows while the light beneath its object is enabled
    Boss,              // sleeps; twitches on "Disturbed"; rises on "WakeUp"
    Chair,             // turns away when "Use" goes false
};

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
    Motion motion = Motion::None;
    bool emissive = false;  // drawn unlit (screens, bulbs)

    [[nodiscard]] Color DrawColor() const { return material != nullptr ? material->color : color; }
};

}  // namespace qr
