// The RoomRenderer's set-up and draw: the first program and the meshes; then each prepared
// frame drawn into the window, from the still room's cache with the moving and see-through
// parts over it, or every part live. The meshes are in room_meshes.cpp, the programs in
// room_shaders.cpp, the cache's framebuffer in room_cache.cpp, the frame's preparation in
// room_frame.cpp.
#include "app/view/room_renderer.h"

#include "app/view/gl_api.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/view/mat4.h"
#include "app/view/room_meshes.h"

namespace qr::view {

using namespace room_meshes;

RoomRenderer::~RoomRenderer() {
    ReleaseCache();
    for (Mesh& m : meshes_) {
        if (m.vao != 0) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
        }
    }
    for (const Program& p : programs_) {
        if (p.id != 0) {
            glDeleteProgram(p.id);
        }
    }
    for (const CopyProgram* p : {&copyColour_, &copyDepth_}) {
        if (p->id != 0) {
            glDeleteProgram(p->id);
        }
    }
    if (copyVao_ != 0) {
        glDeleteVertexArrays(1, &copyVao_);
    }
}

bool RoomRenderer::Init(std::string& error) {
    // QR_ROOM_CACHE=off draws every part live each frame: the window test compares the two.
    if (const char* cache = std::getenv("QR_ROOM_CACHE"); cache != nullptr && std::string_view(cache) == "off") {
        cacheWorks_ = false;
    }
    // The program without lights proves the shaders compile here; the others follow the rooms.
    if (ProgramFor(0) == nullptr) {
        error = error_;
        return false;
    }
    const Geometry shapes[3] = {MakeBox(), MakeCylinder(), MakeSphere()};
    for (int i = 0; i < 3; ++i) {
        Upload(meshes_[i], shapes[i].vertices, shapes[i].indices);
    }
    return true;
}

void RoomRenderer::DrawItems(const Program& program, const std::vector<Item>& items) {
    for (const Item& item : items) {
        const Mesh& mesh = meshes_[static_cast<int>(item.shape)];
        const std::array<float, 9> normal = NormalMatrix(item.pose.model);
        glUniformMatrix4fv(program.uModel, 1, GL_FALSE, item.pose.model.data());
        glUniformMatrix3fv(program.uNormalMatrix, 1, GL_FALSE, normal.data());
        glUniform4f(program.uColor, item.pose.color.r, item.pose.color.g, item.pose.color.b, item.pose.color.a);
        glUniform1f(program.uUnlit, item.pose.unlit ? 1.0f : 0.0f);
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

void RoomRenderer::DrawPrepared() {
    Render();
    drawnPicture_.swap(frame_.picture);
    drawnOnce_ = true;
}

void RoomRenderer::DrawPreparedParts(const std::vector<PixelRect>& clips) {
    if (!ChangedRects()) {
        DrawPrepared();  // the cached picture itself changes: nothing of the last frame holds
        return;
    }
    for (const PixelRect& clip : clips) {
        clip_ = clip;
        Render();
    }
    clip_.reset();
    drawnPicture_.swap(frame_.picture);
    drawnOnce_ = true;
}

void RoomRenderer::Render() {
    Frame& f = frame_;
    const PixelRect vp = f.viewport;
    const int drawableWidth = f.drawableWidth;
    const int drawableHeight = f.drawableHeight;
    // The window's background: dark bars, and the reference screen's own grey behind the room.
    const auto clearBackground = [&] {
        glViewport(0, 0, drawableWidth, drawableHeight);
        if (clip_) {
            glEnable(GL_SCISSOR_TEST);
            Scissor(PixelRect{0, 0, drawableWidth, drawableHeight});
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glClearColor(0.04f, 0.04f, 0.05f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(vp.x, vp.y, vp.width, vp.height);
        glEnable(GL_SCISSOR_TEST);
        Scissor(vp);
        glClearColor(0.12f, 0.12f, 0.14f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    const Program* program = f.program;
    if (!f.hasCamera || program == nullptr) {
        if (f.hasCamera) {
            static bool told = false;
            if (!told) {
                told = true;
                std::fprintf(stderr, "quietroom: cannot draw the room: %s\n", error_.c_str());
            }
        }
        clearBackground();
        glDisable(GL_SCISSOR_TEST);
        drawnFromCache_ = false;
        return;
    }

    // What the cached parts show is redrawn into the cache once it has held for a frame; the
    // frame it changes in (the first of all among them, which spares the window's first frame
    // the framebuffers and their copies) and a run of changes (the camera easing) are drawn live.
    const bool heldStill = !lastKey_.empty() && f.key == lastKey_;
    lastKey_ = f.key;
    const bool changed = !cache_.valid || f.key != cache_.key;
    bool useCache = cacheWorks_ && (!changed || heldStill);
    if (useCache && !MakeCopyPrograms()) {
        cacheWorks_ = false;
        useCache = false;
    }

    const auto beginRoom = [&] {
        glViewport(vp.x, vp.y, vp.width, vp.height);
        glEnable(GL_SCISSOR_TEST);
        Scissor(vp);
        glUseProgram(program->id);
        glUniformMatrix4fv(program->uViewProjection, 1, GL_FALSE, f.viewProjection.data());
        glUniform3f(program->uAmbient, 0.27f, 0.27f, 0.30f);
        const Vec3 sun = Normalize(Vec3{-0.35f, -0.8f, -0.45f});
        glUniform3f(program->uSunDirection, sun.x, sun.y, sun.z);
        glUniform3f(program->uSunColor, 0.24f, 0.23f, 0.22f);
        if (f.lightCount > 0) {
            glUniform3fv(program->uLightPosition, f.lightCount, f.positions.data());
            glUniform3fv(program->uLightColor, f.lightCount, f.colours.data());
            glUniform1fv(program->uLightRange, f.lightCount, f.ranges.data());
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
    };

    const auto drawLive = [&] {
        DrawItems(*program, f.moving);
        if (!f.seeThrough.empty()) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            DrawItems(*program, f.seeThrough);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
    };

    bool drawnFromCache = false;
    if (useCache && (!changed || EnsureCacheTarget(drawableWidth, drawableHeight))) {
        if (changed) {
            glBindFramebuffer(GL_FRAMEBUFFER, cache_.still.fbo);
            clearBackground();
            beginRoom();
            DrawItems(*program, f.still);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            cache_.key = f.key;
            cache_.valid = true;
        }
        while (glGetError() != GL_NO_ERROR) {
        }
        // The still room's colour over the whole window; its depth only where a live part can
        // land, so those hide behind the still ones as they would. Depth elsewhere is never read.
        DrawCache(f.liveRects);
        if (glGetError() == GL_NO_ERROR) {
            drawnFromCache = true;
            beginRoom();
            drawLive();
        } else {
            // GL refused the cache's textures or their copy: this driver gets every part live.
            cacheWorks_ = false;
            ReleaseCache();
        }
    }
    if (!drawnFromCache) {
        clearBackground();
        beginRoom();
        DrawItems(*program, f.still);
        drawLive();
    }
    drawnKey_ = f.key;
    drawnLiveRects_ = f.liveRects;
    drawnFromCache_ = drawnFromCache;
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
}

void RoomRenderer::Scissor(const PixelRect& r) const {
    if (!clip_) {
        glScissor(r.x, r.y, r.width, r.height);
        return;
    }
    const int x0 = std::max(r.x, clip_->x);
    const int y0 = std::max(r.y, clip_->y);
    const int x1 = std::min(r.x + r.width, clip_->x + clip_->width);
    const int y1 = std::min(r.y + r.height, clip_->y + clip_->height);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

std::optional<std::vector<PixelRect>> RoomRenderer::ChangedRects() const {
    const Frame& f = frame_;
    // Only a frame drawn from the cached picture, whose cached picture this frame reuses as it
    // is, can be mended where its live parts were and are.
    if (!drawnOnce_ || !drawnFromCache_ || !cacheWorks_ || !f.hasCamera || f.program == nullptr || !cache_.valid ||
        f.key != drawnKey_ || f.key != cache_.key) {
        return std::nullopt;
    }
    std::vector<PixelRect> rects;
    if (f.picture == drawnPicture_) {
        return rects;
    }
    for (const std::vector<PixelRect>* list : {&f.liveRects, &drawnLiveRects_}) {
        for (const PixelRect& r : *list) {
            if (r.width > 0 && r.height > 0) {
                AddMerged(rects, r);
            }
        }
    }
    if (rects.empty()) {
        return std::nullopt;  // it differs, and not where a live part is: draw it whole
    }
    return rects;
}

}  // namespace qr::view
