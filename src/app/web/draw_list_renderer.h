// DrawListRenderer: draws Dear ImGui's draw lists with OpenGL ES 3.0 / WebGL2 (or OpenGL 3.3 on
// the desktop, through gl_api.h), one textured, vertex-coloured triangle list per command.
//
// While drawing it never asks GL what state it is in (only Init() reads its shaders' compile
// status and uniform locations, once). ImGui's own GL3 backend reads back a dozen values
// (program, texture, blend functions, viewport, scissor ...) with glGet* every frame to put them
// back afterwards; in a browser every such read is a round trip to the GPU process and costs more
// than the drawing. This one sets everything it needs on each Render() and leaves a fixed,
// documented state behind instead, which the room renderer does not rely on either: blending,
// scissor, depth test and culling off, no program, vertex array or texture bound.
//
// Who calls it: the web host, once a frame after ImGui::Render(), with the context current.
// Init() after the fonts are in ImGui's atlas (it uploads the atlas and sets its texture id); a
// new one may be made for a new context (a lost one given back), as the atlas is kept.
#pragma once

#include <string>

struct ImDrawData;

namespace qr::web {

class DrawListRenderer {
public:
    DrawListRenderer() = default;
    ~DrawListRenderer();
    DrawListRenderer(const DrawListRenderer&) = delete;
    DrawListRenderer& operator=(const DrawListRenderer&) = delete;

    // Compiles the program and uploads the font atlas; false with `error` set when GL refuses.
    bool Init(std::string& error);

    // Draws `data` into a framebuffer of that size in pixels (ImGui's display size times its
    // framebuffer scale).
    void Render(const ImDrawData* data, int framebufferWidth, int framebufferHeight);

private:
    unsigned program_ = 0;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ebo_ = 0;
    unsigned fontTexture_ = 0;
    int uProjection_ = -1;
    int uTexture_ = -1;
};

}  // namespace qr::web
