/*
 * Turns ImGui's finished draw data into GL calls through one program, one vertex array and a pair
 * of buffers refilled for each list that draws. Init has to succeed before Render is called; it
 * gives the atlas its texture id, which comes back in the draw commands and is bound from there.
 * Render sets its state, uploads list by list and issues one scissored draw per visible command.
 * The destructor deletes the GL objects, so it too needs their context; the host drops a renderer
 * undeleted when that context is lost.
 */
#include "app/web/draw_list_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/view/gl_api.h"
#include "app/view/gl_program.h"

namespace qr::web {

namespace {

constexpr const char* kVertexShader = QR_GLSL_VERSION R"(precision highp float;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

constexpr const char* kFragmentShader = QR_GLSL_VERSION R"(precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

}  // namespace

// Zero marks an object never made, so this also works after a failed Init. The vertex array and
// both buffers are made together, which is why one test covers all three.
DrawListRenderer::~DrawListRenderer() {
    if (fontTexture_ != 0) {
        glDeleteTextures(1, &fontTexture_);
    }
    if (vao_ != 0) {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ebo_);
    }
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

bool DrawListRenderer::Init(std::string& error) {
    program_ = view::BuildProgram(kVertexShader, kFragmentShader, "draw-list ", error);
    if (program_ == 0) {
        return false;
    }
    uProjection_ = glGetUniformLocation(program_, "uProjection");
    uTexture_ = glGetUniformLocation(program_, "uTexture");

    // The vertex layout is ImDrawVert's, set once in the vertex array.
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // This binding is recorded in the vertex array, so binding that in Render brings the index
    // buffer back. The GL_ARRAY_BUFFER binding is not, and Render binds it again for its uploads.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Normalised: the four colour bytes reach the shader as 0..1, so 255 becomes 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);

    // The font atlas as RGBA: WebGL2 has no texture swizzle to widen a one-channel atlas.
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    fontTexture_ = view::NewLinearTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(fontTexture_)));
    // The RGBA copy lives on the GPU now; the one-channel atlas stays, so that a renderer made for
    // a context given back after a loss can upload it again.
    IM_FREE(io.Fonts->TexPixelsRGBA32);
    // Left dangling, the pointer would make the next GetTexDataAsRGBA32 hand out freed memory;
    // null makes it convert the one-channel atlas again.
    io.Fonts->TexPixelsRGBA32 = nullptr;
    return true;
}

void DrawListRenderer::Render(const ImDrawData* data, int framebufferWidth, int framebufferHeight) {
    // Returns before touching any GL state, so the framebuffer stays as it was.
    if (data == nullptr || framebufferWidth <= 0 || framebufferHeight <= 0 || data->TotalVtxCount == 0) {
        return;
    }
    const ImVec2 scale = data->FramebufferScale;
    const ImVec2 origin = data->DisplayPos;

    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour is weighted by source alpha, as ImGui's colours are not premultiplied. Alpha has its
    // own factors so that an opaque target stays opaque: 0.5 over 1.0 gives 0.5 + 1.0 * 0.5 = 1.0.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);

    // Display space (points, origin top left) to clip space.
    const float l = origin.x;
    const float r = origin.x + data->DisplaySize.x;
    const float t = origin.y;
    const float b = origin.y + data->DisplaySize.y;
    // Written column by column. For a 540 x 960 display at origin 0, x = 0 and 540 go to -1 and 1,
    // and y = 0 and 960 to 1 and -1, which flips y to GL's upward axis.
    const float projection[16] = {
        2.0f / (r - l),    0.0f, 0.0f, 0.0f, 0.0f, 2.0f / (t - b), 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, (r + l) / (l - r),
        (t + b) / (b - t), 0.0f, 1.0f,
    };
    glUseProgram(program_);
    glUniformMatrix4fv(uProjection_, 1, GL_FALSE, projection);
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);

    GLuint boundTexture = 0;
    constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    // A command's rectangle in framebuffer pixels; empty for one with nothing to draw (cut
    // away by ClipDrawData when only a part of the canvas is drawn).
    const auto clipOf = [&](const ImDrawCmd& cmd) {
        return ImVec4((cmd.ClipRect.x - origin.x) * scale.x, (cmd.ClipRect.y - origin.y) * scale.y,
                      (cmd.ClipRect.z - origin.x) * scale.x, (cmd.ClipRect.w - origin.y) * scale.y);
    };
    const auto drawsNothing = [&](const ImDrawCmd& cmd) {
        const ImVec4 c = clipOf(cmd);
        return cmd.UserCallback != nullptr || c.z <= c.x || c.w <= c.y;
    };
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        // A list none of whose commands draws is not even uploaded.
        if (std::all_of(list->CmdBuffer.begin(), list->CmdBuffer.end(), drawsNothing)) {
            continue;
        }
        // Replaces the whole store, so the index offsets in this list's commands count from its
        // own start. VtxOffset is not applied: ImGuiBackendFlags_RendererHasVtxOffset must stay
        // unset while that holds.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            // The game's UI sets no callbacks; ImGui's "reset render state" one needs nothing here.
            if (drawsNothing(cmd)) {
                continue;
            }
            const ImVec4 clip = clipOf(cmd);
            const float x0 = clip.x;
            const float y0 = clip.y;
            const float x1 = clip.z;
            const float y1 = clip.w;
            // GL counts scissor rows from the bottom: in a framebuffer 960 high, a clip from y =
            // 100 to 300 starts at 960 - 300 = 660 and is 200 high.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(framebufferHeight) - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            const auto texture = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID()));
            if (texture != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, texture);
                boundTexture = texture;
            }
            // The offset is in bytes: index 6 of 16-bit indices is byte 12.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), kIndexType,
                           reinterpret_cast<const void*>(static_cast<std::uintptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
        }
    }

    // The viewport, blend factors and array buffer binding keep this pass's values.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace qr::web
