// RoomRenderer: draws the scene's 3D room with OpenGL 3.3 core. Every shown MeshRenderer becomes
// a box, cylinder or sphere (built here, once) posed by the MotionPoser, in its material's colour,
// lit by an ambient term, one directional light and every enabled Light of the scene. It draws
// with the scene camera's View() and Projection() into the reference screen's viewport, so a
// button placed with Camera::WorldToScreenPoint stands over what it belongs to.
//
// What it costs is the room's fragments on a software rasteriser, so it does no work it can skip:
// - the fragment shader is compiled for the number of lights the room has (one program per count,
//   made when first needed), so no fragment walks an unrolled loop with the lights it does not have;
// - opaque parts are drawn nearest first, so hidden fragments fail the depth test before shading;
// - the parts that stood still for a while are drawn once into a framebuffer of their own with
//   their depth, and that picture is copied to the window each frame; only the parts that move
//   (a spinning fan, the breathing boss, a ringing telephone) and the see-through ones are drawn
//   over it, straight into the window. The cached picture is drawn into the window as a
//   rectangle the size of the window, and its depth written only in the rectangle round the
//   live parts (nowhere else is depth read); being draws into the window like the rest, they
//   cost no break in the driver's work the way a framebuffer blit does. The cached picture is keyed by everything drawn into it
//   (each part's shape, matrix and colour, the lights, the camera, the window's size), so furniture, colours, a light that
//   switches or a resized window redraw it, and nothing else does;
// - a frame in which only the live parts moved can be drawn in their rectangles alone, where they
//   were and where they are (ChangedRects, DrawPreparedParts), for a host whose window keeps the
//   last frame (the desktop window on X11 sends just those rectangles to the screen; the page's
//   canvas keeps its buffer between frames).
// Depth decides what shows, so the picture is the one the parts drawn in the scene's order give,
// up to pixels where two surfaces lie at exactly the same depth. QR_ROOM_CACHE=off in the
// environment draws every part live, every frame; the window test holds the two pictures equal.
//
// The shaders keep to what GLSL ES 3.00 also accepts, so the same renderer can go to a phone.
//
// Who calls it: the window's and the page's loops, once a frame after engine.Frame(), with a current GL context.
//
// Its parts: set-up and the draw (room_renderer.cpp), the frame's preparation (room_frame.cpp),
// the meshes (room_meshes.h), the programs per light count (room_shaders.cpp), and the still
// room's framebuffers (room_cache.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/view/motion.h"
#include "app/view/screen_layout.h"
#include "engine/scene.h"

namespace qr::view {

// Adds `r` to `rects`, merged with every one it overlaps (and those with the others they then
// overlap), so the list never holds two that overlap.
void AddMerged(std::vector<PixelRect>& rects, PixelRect r);

class RoomRenderer {
public:
    static constexpr int kMaxLights = 8;

    RoomRenderer() = default;
    ~RoomRenderer();
    RoomRenderer(const RoomRenderer&) = delete;
    RoomRenderer& operator=(const RoomRenderer&) = delete;

    // Compiles the shaders and uploads the meshes; false with `error` set when GL refuses.
    bool Init(std::string& error);

    // A frame of the room in two halves, so the loop can leave out a frame that would look like
    // the last one: Prepare() poses every part for this frame (moving the motions on by `gameDt`) and says
    // whether the picture would differ from the one DrawPrepared() drew last; DrawPrepared()
    // draws what was prepared. A prepared frame that is not drawn is simply dropped.
    bool Prepare(const Scene* scene, const ScreenLayout& layout, double gameTime, float gameDt, std::uint64_t sceneGeneration);
    void DrawPrepared();

    // Where the prepared frame differs from the one drawn last, when that is only where the live
    // parts were and are now (the cached picture, the lights, the camera and the window the
    // same): rectangles of window pixels, from the bottom left as GL counts them, none
    // overlapping; none at all when nothing differs. Nothing when the frame must be drawn whole.
    [[nodiscard]] std::optional<std::vector<PixelRect>> ChangedRects() const;
    // DrawPrepared() inside `clips` only: the window outside them keeps what it holds (a host
    // whose back buffer keeps the last frame redraws just where the parts moved).
    void DrawPreparedParts(const std::vector<PixelRect>& clips);

private:
    struct Mesh {
        unsigned vao = 0;
        unsigned vbo = 0;
        unsigned ebo = 0;
        int indexCount = 0;
    };
    // The room's shader for one light count.
    struct Program {
        unsigned id = 0;
        int uViewProjection = -1;
        int uModel = -1;
        int uNormalMatrix = -1;
        int uColor = -1;
        int uUnlit = -1;
        int uAmbient = -1;
        int uSunDirection = -1;
        int uSunColor = -1;
        int uLightPosition = -1;
        int uLightColor = -1;
        int uLightRange = -1;
    };
    struct Item {
        Shape shape = Shape::Box;
        Pose pose;
        float distance = 0.0f;
    };
    // A part's pose last frame, and for how many frames it has kept it.
    struct Track {
        Pose pose;
        int stillFrames = 0;
    };
    // One of the programs that copy the cached picture into the window.
    struct CopyProgram {
        unsigned id = 0;
        int uRect = -1;
    };
    // A framebuffer of the window's size and formats, its colour and depth textures.
    struct Target {
        unsigned fbo = 0;
        unsigned colour = 0;
        unsigned depth = 0;
    };
    // The still parts' picture with its depth, and what it shows.
    struct Cache {
        Target still;
        int width = 0;
        int height = 0;
        bool valid = false;
        std::vector<float> key;
    };

    void Upload(Mesh& mesh, const std::vector<float>& vertices, const std::vector<unsigned>& indices);
    // The program for `lights` lights, compiled on first use; null (with `error_`) when GL refuses.
    const Program* ProgramFor(int lights);
    bool EnsureCacheTarget(int width, int height);
    // The cache's two copy programs, built on first use; false (and said once) when GL refuses.
    bool MakeCopyPrograms();
    // The cached picture over the whole window, and its depth inside `depthRects`.
    void DrawCache(const std::vector<PixelRect>& depthRects);
    static bool MakeTarget(Target& t, int width, int height);
    void ReleaseCache();
    void DrawItems(const Program& program, const std::vector<Item>& items);
    // The prepared frame into the window (inside clip_ when it is set).
    void Render();
    // The scissor rectangle `r`, inside clip_ when a part is drawn.
    void Scissor(const PixelRect& r) const;
    // The window rectangles the live parts of the prepared frame may cover.
    void GatherLiveRects();

    std::array<Program, kMaxLights + 1> programs_{};
    CopyProgram copyColour_;
    CopyProgram copyDepth_;
    unsigned copyVao_ = 0;
    std::string error_;
    Mesh meshes_[3];  // by Shape
    MotionPoser poser_;

    // One prepared frame.
    struct Frame {
        bool hasCamera = false;
        int drawableWidth = 0;
        int drawableHeight = 0;
        PixelRect viewport;
        Mat4 viewProjection{};
        int lightCount = 0;
        std::array<float, kMaxLights * 3> positions{};
        std::array<float, kMaxLights * 3> colours{};
        std::array<float, kMaxLights> ranges{};
        const Program* program = nullptr;
        std::vector<Item> still;
        std::vector<Item> moving;
        std::vector<Item> seeThrough;
        std::vector<PixelRect> liveRects;  // where the moving and see-through parts may land
        std::vector<float> key;            // what the cached picture of the still parts shows
        std::vector<float> sceneOrder;     // every shown part's pose, in the scene's order
        std::vector<float> picture;        // what the whole picture shows
    };

    Frame frame_;
    std::vector<float> drawnPicture_;
    bool drawnOnce_ = false;
    std::vector<float> drawnKey_;            // the cached parts' content of the frame drawn last
    std::vector<PixelRect> drawnLiveRects_;  // and where its live parts were
    bool drawnFromCache_ = false;            // that frame was the cached picture with the live parts over it
    std::optional<PixelRect> clip_;          // DrawPreparedParts' rectangle while it draws
    std::map<const MeshRenderer*, Track> tracks_;
    std::uint64_t trackedGeneration_ = 0;
    Cache cache_;
    bool cacheWorks_ = true;      // false once the copy failed: draw everything live from then on
    std::vector<float> lastKey_;  // the cached parts' content the frame before
};

}  // namespace qr::view
