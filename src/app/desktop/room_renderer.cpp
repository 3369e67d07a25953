#include "app/desktop/room_renderer.h"

#include "app/desktop/gl_api.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/desktop/mat4.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "engine/ui.h"

namespace qr::desktop {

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

constexpr const char* kFragmentShader = QR_GLSL_VERSION R"(precision highp float;
const int kMaxLights = 8;
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform float uUnlit;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uLightCount;
uniform vec3 uLightPosition[kMaxLights];
uniform vec3 uLightColor[kMaxLights];
uniform float uLightRange[kMaxLights];
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0);
    for (int i = 0; i < kMaxLights; ++i) {
        if (i >= uLightCount) {
            break;
        }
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

// Vertices are position + normal, six floats.
struct Geometry {
    std::vector<float> vertices;
    std::vector<unsigned> indices;

    void Vertex(Vec3 p, Vec3 n) {
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    [[nodiscard]] unsigned Count() const { return static_cast<unsigned>(vertices.size() / 6); }
};

// A unit cube centred on the origin.
Geometry MakeBox() {
    Geometry g;
    struct Face {
        Vec3 normal;
        Vec3 u;
        Vec3 v;
    };
    constexpr std::array<Face, 6> kFaces{{
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    }};
    for (const Face& f : kFaces) {
        const unsigned base = g.Count();
        const Vec3 c = f.normal * 0.5f;
        g.Vertex(c - f.u * 0.5f - f.v * 0.5f, f.normal);
        g.Vertex(c + f.u * 0.5f - f.v * 0.5f, f.normal);
        g.Vertex(c + f.u * 0.5f + f.v * 0.5f, f.normal);
        g.Vertex(c - f.u * 0.5f + f.v * 0.5f, f.normal);
        g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return g;
}

// A cylinder of diameter 1 and height 1 standing on the y axis.
Geometry MakeCylinder() {
    constexpr int kSegments = 28;
    Geometry g;
    const float step = 2.0f * std::numbers::pi_v<float> / kSegments;
    for (int i = 0; i <= kSegments; ++i) {
        const float a = step * static_cast<float>(i);
        const Vec3 n{std::cos(a), 0.0f, -std::sin(a)};
        g.Vertex({n.x * 0.5f, -0.5f, n.z * 0.5f}, n);
        g.Vertex({n.x * 0.5f, 0.5f, n.z * 0.5f}, n);
    }
    for (unsigned i = 0; i < kSegments; ++i) {
        const unsigned a = i * 2;
        g.indices.insert(g.indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
    for (const float y : {0.5f, -0.5f}) {
        const Vec3 n{0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f};
        const unsigned centre = g.Count();
        g.Vertex({0.0f, y, 0.0f}, n);
        for (int i = 0; i <= kSegments; ++i) {
            const float a = step * static_cast<float>(i);
            g.Vertex({std::cos(a) * 0.5f, y, -std::sin(a) * 0.5f}, n);
        }
        for (unsigned i = 0; i < kSegments; ++i) {
            if (y > 0.0f) {
                g.indices.insert(g.indices.end(), {centre, centre + 1 + i, centre + 2 + i});
            } else {
                g.indices.insert(g.indices.end(), {centre, centre + 2 + i, centre + 1 + i});
            }
        }
    }
    return g;
}

// A sphere of diameter 1.
Geometry MakeSphere() {
    constexpr int kStacks = 14;
    constexpr int kSlices = 24;
    Geometry g;
    const float pi = std::numbers::pi_v<float>;
    for (int s = 0; s <= kStacks; ++s) {
        const float phi = pi * static_cast<float>(s) / kStacks;
        for (int l = 0; l <= kSlices; ++l) {
            const float theta = 2.0f * pi * static_cast<float>(l) / kSlices;
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), -std::sin(phi) * std::sin(theta)};
            g.Vertex(n * 0.5f, n);
        }
    }
    for (unsigned s = 0; s < kStacks; ++s) {
        for (unsigned l = 0; l < kSlices; ++l) {
            const unsigned a = s * (kSlices + 1) + l;
            const unsigned b = a + kSlices + 1;
            g.indices.insert(g.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return g;
}

unsigned Compile(GLenum kind, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::array<char, 2048> log{};
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

const Camera* ActiveCamera(const Scene& scene) {
    for (const Camera* camera : scene.FindComponents<Camera>()) {
        if (camera->enabled && camera->gameObject().activeInHierarchy()) {
            return camera;
        }
    }
    return nullptr;
}

// The camera may move only once no response button stands over the room.
bool ResponseButtonsShown(const Scene& scene) {
    for (const Button* button : scene.FindComponents<Button>()) {
        if (button->style == ButtonStyle::Round && button->gameObject().activeInHierarchy()) {
            return true;
        }
    }
    return false;
}

struct DrawItem {
    Shape shape = Shape::Box;
    Pose pose;
    float distance = 0.0f;
};

}  // namespace

RoomRenderer::~RoomRenderer() {
    for (Mesh& m : meshes_) {
        if (m.vao != 0) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
        }
    }
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

void RoomRenderer::Upload(Mesh& mesh, const std::vector<float>& vertices, const std::vector<unsigned>& indices) {
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ebo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    constexpr GLsizei kStride = 6 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    mesh.indexCount = static_cast<int>(indices.size());
}

bool RoomRenderer::Init(std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (vs == 0) {
        return false;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::array<char, 2048> log{};
        glGetProgramInfoLog(program_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader link: ") + log.data();
        return false;
    }
    uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    uModel_ = glGetUniformLocation(program_, "uModel");
    uNormalMatrix_ = glGetUniformLocation(program_, "uNormalMatrix");
    uColor_ = glGetUniformLocation(program_, "uColor");
    uUnlit_ = glGetUniformLocation(program_, "uUnlit");
    uAmbient_ = glGetUniformLocation(program_, "uAmbient");
    uSunDirection_ = glGetUniformLocation(program_, "uSunDirection");
    uSunColor_ = glGetUniformLocation(program_, "uSunColor");
    uLightCount_ = glGetUniformLocation(program_, "uLightCount");
    uLightPosition_ = glGetUniformLocation(program_, "uLightPosition");
    uLightColor_ = glGetUniformLocation(program_, "uLightColor");
    uLightRange_ = glGetUniformLocation(program_, "uLightRange");

    const Geometry shapes[3] = {MakeBox(), MakeCylinder(), MakeSphere()};
    for (int i = 0; i < 3; ++i) {
        Upload(meshes_[i], shapes[i].vertices, shapes[i].indices);
    }
    return true;
}

void RoomRenderer::Draw(const Scene* scene, const ScreenLayout& layout, double gameTime, float gameDt,
                        std::uint64_t sceneGeneration) {
    const int drawableWidth = static_cast<int>(std::lround(layout.windowWidth * layout.pixelsPerPointX));
    const int drawableHeight = static_cast<int>(std::lround(layout.windowHeight * layout.pixelsPerPointY));
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0.04f, 0.04f, 0.05f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const PixelRect vp = layout.Viewport();
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.width, vp.height);
    glClearColor(0.12f, 0.12f, 0.14f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    const Camera* camera = scene != nullptr ? ActiveCamera(*scene) : nullptr;
    if (camera == nullptr) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    poser_.BeginFrame(gameTime, gameDt, sceneGeneration);
    const Mat4 view = poser_.ViewOf(*camera, !ResponseButtonsShown(*scene));
    const Mat4 viewProjection = Multiply(camera->Projection(), view);
    // The eye, for sorting see-through parts back to front.
    const Vec3 eye = camera->gameObject().worldPosition();

    glUseProgram(program_);
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, viewProjection.data());
    glUniform3f(uAmbient_, 0.27f, 0.27f, 0.30f);
    const Vec3 sun = Normalize(Vec3{-0.35f, -0.8f, -0.45f});
    glUniform3f(uSunDirection_, sun.x, sun.y, sun.z);
    glUniform3f(uSunColor_, 0.24f, 0.23f, 0.22f);

    std::array<float, kMaxLights * 3> positions{};
    std::array<float, kMaxLights * 3> colours{};
    std::array<float, kMaxLights> ranges{};
    int lightCount = 0;
    for (const Light* light : scene->FindComponents<Light>()) {
        if (lightCount == kMaxLights) {
            break;
        }
        if (!light->enabled || !light->gameObject().activeInHierarchy()) {
            continue;
        }
        const Vec3 p = light->gameObject().worldPosition();
        const auto k = static_cast<std::size_t>(lightCount);
        positions[k * 3] = p.x;
        positions[k * 3 + 1] = p.y;
        positions[k * 3 + 2] = p.z;
        colours[k * 3] = light->color.r * light->intensity;
        colours[k * 3 + 1] = light->color.g * light->intensity;
        colours[k * 3 + 2] = light->color.b * light->intensity;
        ranges[k] = std::max(0.01f, light->range);
        ++lightCount;
    }
    glUniform1i(uLightCount_, lightCount);
    glUniform3fv(uLightPosition_, kMaxLights, positions.data());
    glUniform3fv(uLightColor_, kMaxLights, colours.data());
    glUniform1fv(uLightRange_, kMaxLights, ranges.data());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    const auto drawOne = [this](const DrawItem& item) {
        const Mesh& mesh = meshes_[static_cast<int>(item.shape)];
        const std::array<float, 9> normal = NormalMatrix(item.pose.model);
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, item.pose.model.data());
        glUniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, normal.data());
        glUniform4f(uColor_, item.pose.color.r, item.pose.color.g, item.pose.color.b, item.pose.color.a);
        glUniform1f(uUnlit_, item.pose.unlit ? 1.0f : 0.0f);
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    };

    std::vector<DrawItem> seeThrough;
    for (const MeshRenderer* mesh : scene->FindComponents<MeshRenderer>()) {
        if (!mesh->enabled || !mesh->gameObject().activeInHierarchy()) {
            continue;
        }
        DrawItem item{mesh->shape, poser_.PoseOf(*mesh), 0.0f};
        if (item.pose.color.a <= 0.0f) {
            continue;
        }
        if (item.pose.color.a < 0.999f) {
            item.distance = Length(TransformPoint(item.pose.model, {}) - eye);
            seeThrough.push_back(item);
            continue;
        }
        drawOne(item);
    }
    if (!seeThrough.empty()) {
        std::sort(seeThrough.begin(), seeThrough.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const DrawItem& item : seeThrough) {
            drawOne(item);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace qr::desktop
