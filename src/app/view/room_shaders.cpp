// The room's shader programs: one vertex shader, and a fragment shader per light count (the count
// a constant, so the light loop unrolls to exactly the room's lights), compiled and linked on first
// use and kept for the renderer's life; and the two that put the still room's cached picture and
// its depth into the window.
#include "app/view/room_renderer.h"

#include "app/view/gl_api.h"
#include "app/view/gl_program.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace qr::view {

namespace {

// Lighting in world space, per fragment. GLSL ES 3.00 accepts all of it; only the version line
// differs on a phone.
constexpr const char* kVertexShader = QR_GLSL_VERSION R"(precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * world;
}
)";

// The fragment shader's body; its first lines (the version and the light count) are put before
// it for each program. With the count a constant the loop is unrolled to exactly the room's lights.
constexpr const char* kFragmentShaderBody = R"(
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform float uUnlit;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uLightPosition[kLightSlots];
uniform vec3 uLightColor[kLightSlots];
uniform float uLightRange[kLightSlots];
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0);
    for (int i = 0; i < kLightCount; ++i) {
        vec3 toLight = uLightPosition[i] - vWorld;
        float d = length(toLight);
        float reach = clamp(1.0 - d / uLightRange[i], 0.0, 1.0);
        float facing = max(dot(n, toLight / max(d, 0.0001)), 0.0) * 0.75 + 0.25;
        light += uLightColor[i] * (1.3 * reach * sqrt(reach)) * facing;
    }
    vec3 lit = uColor.rgb * light;
    fragColor = vec4(mix(lit, uColor.rgb, uUnlit), uColor.a);
}
)";

// A rectangle (uRect: left, bottom, right, top in clip space) drawn as a strip of four corners;
// each pixel takes the cached texel under it, so the copy is exact at any size of window.
constexpr const char* kCopyVertexShader = QR_GLSL_VERSION R"(precision highp float;
uniform vec4 uRect;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    gl_Position = vec4(mix(uRect.xy, uRect.zw, corner), 0.0, 1.0);
}
)";
constexpr const char* kCopyColourShader = QR_GLSL_VERSION R"(precision highp float;
uniform highp sampler2D uPicture;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texelFetch(uPicture, ivec2(gl_FragCoord.xy), 0);
}
)";
// Depth only: the colour is masked off while it draws.
constexpr const char* kCopyDepthShader = QR_GLSL_VERSION R"(precision highp float;
uniform highp sampler2D uDepth;
layout(location = 0) out vec4 fragColor;
void main() {
    gl_FragDepth = texelFetch(uDepth, ivec2(gl_FragCoord.xy), 0).r;
    fragColor = vec4(0.0);
}
)";

std::string FragmentShaderFor(int lights) {
    // GLSL has no empty arrays: a room without lights keeps one unused slot.
    return std::string(QR_GLSL_VERSION) + "const int kLightCount = " + std::to_string(lights) +
           ";\nconst int kLightSlots = " + std::to_string(std::max(lights, 1)) + ";\n" + kFragmentShaderBody;
}

}  // namespace

const RoomRenderer::Program* RoomRenderer::ProgramFor(int lights) {
    Program& p = programs_[static_cast<std::size_t>(std::clamp(lights, 0, kMaxLights))];
    if (p.id != 0) {
        return &p;
    }
    if (!error_.empty()) {
        return nullptr;  // GL refused once; it will refuse again
    }
    const std::string fragment = FragmentShaderFor(lights);
    const GLuint id = BuildProgram(kVertexShader, fragment.c_str(), "", error_);
    if (id == 0) {
        return nullptr;
    }
    p.id = id;
    p.uViewProjection = glGetUniformLocation(id, "uViewProjection");
    p.uModel = glGetUniformLocation(id, "uModel");
    p.uNormalMatrix = glGetUniformLocation(id, "uNormalMatrix");
    p.uColor = glGetUniformLocation(id, "uColor");
    p.uUnlit = glGetUniformLocation(id, "uUnlit");
    p.uAmbient = glGetUniformLocation(id, "uAmbient");
    p.uSunDirection = glGetUniformLocation(id, "uSunDirection");
    p.uSunColor = glGetUniformLocation(id, "uSunColor");
    p.uLightPosition = glGetUniformLocation(id, "uLightPosition");
    p.uLightColor = glGetUniformLocation(id, "uLightColor");
    p.uLightRange = glGetUniformLocation(id, "uLightRange");
    return &p;
}

bool RoomRenderer::MakeCopyPrograms() {
    if (copyColour_.id != 0) {
        return true;
    }
    std::string error;
    copyColour_.id = BuildProgram(kCopyVertexShader, kCopyColourShader, "cache copy ", error);
    copyDepth_.id = copyColour_.id != 0 ? BuildProgram(kCopyVertexShader, kCopyDepthShader, "cache depth ", error) : 0;
    if (copyDepth_.id == 0) {
        std::fprintf(stderr, "quietroom: drawing every part of the room live: %s\n", error.c_str());
        if (copyColour_.id != 0) {
            glDeleteProgram(copyColour_.id);
        }
        copyColour_ = CopyProgram{};
        return false;
    }
    copyColour_.uRect = glGetUniformLocation(copyColour_.id, "uRect");
    copyDepth_.uRect = glGetUniformLocation(copyDepth_.id, "uRect");
    glGenVertexArrays(1, &copyVao_);  // the corners come from the vertex index alone
    return true;
}

}  // namespace qr::view
