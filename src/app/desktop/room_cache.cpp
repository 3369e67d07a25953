// The still room's cache: the framebuffer (of the window's size and formats) that holds the
// picture of the parts that stand still, made when the size changes and released with the renderer.
#include "app/desktop/room_renderer.h"

#include "app/desktop/gl_api.h"

namespace qr::desktop {

void RoomRenderer::ReleaseCache() {
    Target& t = cache_.still;
    if (t.fbo != 0) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.colour);
        glDeleteRenderbuffers(1, &t.depth);
    }
    cache_ = Cache{};
}

bool RoomRenderer::MakeTarget(Target& t, int width, int height) {
    // The window's own formats (8-bit colour, 24-bit depth with 8 of stencil), so the copies are exact.
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.colour);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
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

}  // namespace qr::desktop
