// RoomRenderer: draws the scene's 3D room with OpenGL 3.3 core. Every shown MeshRenderer becomes
// a box, cylinder or sphere (built here, once) posed by the MotionPoser, in its material's colour,
// lit by an ambient term, one directional light and every enabled Light of the scene. It draws
// with the scene camera's View() and Projection() into the reference screen's viewport, so a
// button placed with Camera::WorldToScreenPoint stands over what it belongs to.
//
// The shaders keep to what GLSL ES 3.00 also accepts, so the same renderer can go to a phone.
//
// Who calls it: the desktop loop, once a frame after engine.Frame(), with a current GL context.
#pragma once

#include <cstdint>
#include <string>

#include "app/desktop/motion.h"
#include "app/desktop/screen_layout.h"
#include "engine/scene.h"

namespace qr::desktop {

class RoomRenderer {
public:
    static constexpr int kMaxLights = 8;

    RoomRenderer() = default;
    ~RoomRenderer();
    RoomRenderer(const RoomRenderer&) = delete;
    RoomRenderer& operator=(const RoomRenderer&) = delete;

    // Compiles the shaders and uploads the meshes; false with `error` set when GL refuses.
    bool Init(std::string& error);

    // Clears the window (bars included) and draws the room of `scene` (may be null: bars only).
    void Draw(const Scene* scene, const ScreenLayout& layout, double gameTime, float gameDt, std::uint64_t sceneGeneration);

private:
    struct Mesh {
        unsigned vao = 0;
        unsigned vbo = 0;
        unsigned ebo = 0;
        int indexCount = 0;
    };
    void Upload(Mesh& mesh, const std::vector<float>& vertices, const std::vector<unsigned>& indices);

    unsigned program_ = 0;
    Mesh meshes_[3];  // by Shape
    MotionPoser poser_;

    int uViewProjection_ = -1;
    int uModel_ = -1;
    int uNormalMatrix_ = -1;
    int uColor_ = -1;
    int uUnlit_ = -1;
    int uAmbient_ = -1;
    int uSunDirection_ = -1;
    int uSunColor_ = -1;
    int uLightCount_ = -1;
    int uLightPosition_ = -1;
    int uLightColor_ = -1;
    int uLightRange_ = -1;
};

}  // namespace qr::desktop
