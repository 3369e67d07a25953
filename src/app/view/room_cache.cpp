// The still room's cache: the framebuffer (of the window's size and formats) that holds the
// picture of the parts that stand still, made when the size changes and released with the
// renderer, and the draw that puts it into the window.
#include "app/view/room_renderer.h"

#include "app/view/gl_api.h"

namespace qr::view {

void RoomRenderer::ReleaseCache() {
    Target& t = cache_.still;
    if (t.fbo != 0) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.colour);
        glDeleteTextures(1, &t.depth);
    }
    cache_ = Cache{};
}

bool RoomRenderer::MakeTarget(Target& t, int width, int height) {
    // The window's own formats (8-bit colour, 24-bit depth with 8 of stencil), so the copies are
    // exact; textures, so the copies can read them.
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.colour);
    glGenTextures(1, &t.depth);
    const auto make = [&](unsigned texture, GLenum internal, GLenum format, GLenum type) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, format, type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    make(t.colour, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    make(t.depth, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

bool RoomRenderer::EnsureCacheTarget(int width, int height) {
    if (cache_.still.fbo != 0 && cache_.width == width && cache_.height == height) {
        return true;
    }
    ReleaseCache();
    if (!MakeTarget(cache_.still, width, height)) {
        ReleaseCache();
        return false;
    }
    cache_.width = width;
    cache_.height = height;
    return true;
}

void RoomRenderer::DrawCache(const std::vector<PixelRect>& depthRects) {
    const int w = cache_.width;
    const int h = cache_.height;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(copyVao_);
    glActiveTexture(GL_TEXTURE0);

    glUseProgram(copyColour_.id);
    glUniform4f(copyColour_.uRect, -1.0f, -1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, cache_.still.colour);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (!depthRects.empty()) {
        const auto clipX = [w](int x) { return static_cast<float>(x) / static_cast<float>(w) * 2.0f - 1.0f; };
        const auto clipY = [h](int y) { return static_cast<float>(y) / static_cast<float>(h) * 2.0f - 1.0f; };
        glUseProgram(copyDepth_.id);
        glBindTexture(GL_TEXTURE_2D, cache_.still.depth);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_DEPTH_TEST);  // depth is written only with the test on
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
        // Draws, not blits: as many as there are rectangles costs no more than their pixels.
        for (const PixelRect& r : depthRects) {
            glUniform4f(copyDepth_.uRect, clipX(r.x), clipY(r.y), clipX(r.x + r.width), clipY(r.y + r.height));
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace qr::view
