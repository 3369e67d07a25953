/*
 * Draws the scene's boxes, cylinders and spheres with OpenGL, lit per fragment. Init() needs a
 * current context and comes first. Prepare() then collects camera, lights and parts into frame_
 * and tells whether the picture would differ from the one last drawn; DrawPrepared() puts that
 * frame on the window. Opaque parts that have kept their pose are drawn once into an offscreen
 * picture and copied from there, while moving and see-through parts are drawn over it in each
 * drawn frame. Two lists of floats steer this: the key describes the cached picture, the other the
 * whole one.
 */
#include "app/desktop/room_renderer.h"

#include "app/desktop/gl_api.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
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

// Three lights give kLightCount = 3 and kLightSlots = 3; none gives 0 and 1, so the arrays are
// legal and the loop does not run. The version text has to stay in front, since GLSL accepts
// nothing but blanks and comments before it.
std::string FragmentShaderFor(int lights) {
    // GLSL has no empty arrays: a room without lights keeps one unused slot.
    return std::string(QR_GLSL_VERSION) + "const int kLightCount = " + std::to_string(lights) +
           ";\nconst int kLightSlots = " + std::to_string(std::max(lights, 1)) + ";\n" + kFragmentShaderBody;
}

// Vertices are position + normal, six floats.
struct Geometry {
    std::vector<float> vertices;
    std::vector<unsigned> indices;

    void Vertex(Vec3 p, Vec3 n) {
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    // The index the next vertex will get, which is why the shapes read it before they add a face
    // or a cap.
    [[nodiscard]] unsigned Count() const { return static_cast<unsigned>(vertices.size() / 6); }
};

// A unit cube centred on the origin.
Geometry MakeBox() {
    Geometry g;
    // For every face the cross product of u and v is the normal, as with (0,0,-1) x (0,1,0) =
    // (1,0,0). That makes the corners run counter-clockwise seen from outside; a face that breaks
    // this is lost to back-face culling.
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
        // Faces share no vertices, because a corner needs a different normal on each of its three
        // sides: 24 vertices and 36 indices in all. The second face starts at index 4.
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
    // The loop includes kSegments itself, so the seam has vertices at both angle 0 and the full
    // turn. That gives 29 pairs, 0 to 57, and the last segment (a = 54) ends at index 57 without
    // wrapping round.
    for (int i = 0; i <= kSegments; ++i) {
        const float a = step * static_cast<float>(i);
        const Vec3 n{std::cos(a), 0.0f, -std::sin(a)};
        g.Vertex({n.x * 0.5f, -0.5f, n.z * 0.5f}, n);
        g.Vertex({n.x * 0.5f, 0.5f, n.z * 0.5f}, n);
    }
    for (unsigned i = 0; i < kSegments; ++i) {
        // Even indices lie on the bottom rim and odd ones on the top rim, so a + 2 is the next
        // bottom vertex and a + 3 the top one above it.
        const unsigned a = i * 2;
        g.indices.insert(g.indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
    // The caps repeat the rim because their normals point along the axis, not outward. The top
    // cap's centre is vertex 58 with its rim at 59 to 87; the bottom one's centre is 88.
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
                // Seen from below the rim runs the other way round, so the two rim vertices swap
                // places to keep this cap facing outward.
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
    // Rows run from the top pole to the bottom one, each with 25 vertices because the seam is
    // doubled. A pole's row is 25 vertices at one spot, and one triangle of each pair there has no
    // area and draws nothing.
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
            // a is a vertex and b the one below it in the next row. Stack 1, slice 2 gives a = 1 *
            // 25 + 2 = 27 and b = 52.
            const unsigned a = s * (kSlices + 1) + l;
            const unsigned b = a + kSlices + 1;
            g.indices.insert(g.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return g;
}

// Returns the shader, which the caller must delete, or 0 with the driver's message in `error`. GL
// cuts a longer log to the array's size and ends it with a null, so it can be read as a C string.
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

// The first enabled camera on an active object wins; null makes the renderer show the background
// alone.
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

// A part keeps moving for this many frames after its pose last changed before it joins the
// cached picture: a fan that is switched off, a chair that has tipped back, settle there; a part
// that pauses for one frame does not cost two redraws.
constexpr int kSettleFrames = 30;

// Compares floats exactly: the smallest drift counts as movement, so a part in the cached picture
// stands precisely where it was drawn.
bool SamePose(const Pose& a, const Pose& b) {
    return a.model == b.model && a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
           a.color.a == b.color.a && a.unlit == b.unlit;
}

// Each part adds the same number of floats, so two lists are equal only if they hold equal parts
// in the same order.
void AppendPose(std::vector<float>& key, Shape shape, const Pose& pose) {
    key.push_back(static_cast<float>(shape));
    key.insert(key.end(), pose.model.begin(), pose.model.end());
    key.insert(key.end(), {pose.color.r, pose.color.g, pose.color.b, pose.color.a, pose.unlit ? 1.0f : 0.0f});
}

}  // namespace

// Deletes GL objects, so the context they were made in must still be current. The zero checks skip
// meshes that Init() did not reach and light counts for which no program was built.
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
}

void RoomRenderer::Upload(Mesh& mesh, const std::vector<float>& vertices, const std::vector<unsigned>& indices) {
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ebo);
    // Bound before the buffers because the vertex array records the index buffer and the attribute
    // layout. DrawItems() relies on that and binds nothing else.
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    // A vertex takes 24 bytes: the position at offset 0 and the normal at offset 12. The attribute
    // numbers 0 and 1 match the locations in the vertex shader.
    constexpr GLsizei kStride = 6 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    mesh.indexCount = static_cast<int>(indices.size());
}

// Builds the program for a light count at its first use and keeps it, so a room with a new count
// pays for one compile. It returns null with error_ set when GL refuses; programs built earlier
// are still handed out after that, since the lookup comes first.
const RoomRenderer::Program* RoomRenderer::ProgramFor(int lights) {
    // Counts from 0 to kMaxLights each have a slot, and Prepare() stops counting at kMaxLights.
    Program& p = programs_[static_cast<std::size_t>(std::clamp(lights, 0, kMaxLights))];
    if (p.id != 0) {
        return &p;
    }
    if (!error_.empty()) {
        return nullptr;  // GL refused once; it will refuse again
    }
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error_);
    if (vs == 0) {
        return nullptr;
    }
    const std::string fragment = FragmentShaderFor(lights);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment.c_str(), error_);
    if (fs == 0) {
        glDeleteShader(vs);
        return nullptr;
    }
    const GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // GL keeps an attached shader until its program goes, so the program is now the sole holder of
    // both, and deleting it on a failed link frees them too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::array<char, 2048> log{};
        glGetProgramInfoLog(id, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error_ = std::string("shader link: ") + log.data();
        glDeleteProgram(id);
        return nullptr;
    }
    // Stored after the link has succeeded, so a slot with an id is ready for use. Uniforms the
    // compiler dropped, such as the light arrays with no lights, get location -1, which GL ignores
    // when it is set.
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

bool RoomRenderer::Init(std::string& error) {
    // QR_ROOM_CACHE=off draws every part live each frame: the window test compares the two.
    if (const char* cache = std::getenv("QR_ROOM_CACHE"); cache != nullptr && std::string_view(cache) == "off") {
        cacheWorks_ = false;
    }
#if defined(__EMSCRIPTEN__)
    // WebGL2 has no plain image copy, and a blit may not write depth into the canvas's own
    // buffer: the page draws the whole room every frame it draws at all.
    cacheWorks_ = false;
    copyImage_ = false;
#else
    // A plain copy between our own framebuffers: core from 4.3, and llvmpipe has it at any version.
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Version 4.3 or 5.0 passes, 4.2 does not and needs the extension searched for below.
    copyImage_ = major > 4 || (major == 4 && minor >= 3);
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions && !copyImage_; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        copyImage_ = name != nullptr && std::string_view(name) == "GL_ARB_copy_image";
    }
#endif
    // The program without lights proves the shaders compile here; the others follow the rooms.
    if (ProgramFor(0) == nullptr) {
        error = error_;
        return false;
    }
    // DrawItems() uses a part's shape as an index into meshes_, so this order must match the
    // values of Shape.
    const Geometry shapes[3] = {MakeBox(), MakeCylinder(), MakeSphere()};
    for (int i = 0; i < 3; ++i) {
        Upload(meshes_[i], shapes[i].vertices, shapes[i].indices);
    }
    return true;
}

// Also forgets the size, the key and the valid mark, so the next use of the cache has to make and
// fill it anew. A target that was never made has fbo 0 and is passed over.
void RoomRenderer::ReleaseCache() {
    for (Target* t : {&cache_.still, &cache_.frame}) {
        if (t->fbo != 0) {
            glDeleteFramebuffers(1, &t->fbo);
            glDeleteRenderbuffers(1, &t->colour);
            glDeleteRenderbuffers(1, &t->depth);
        }
    }
    cache_ = Cache{};
}

// The names are stored in `t` before the completeness check, so after a false result the caller
// still has to release them. Framebuffer 0, the window's, is bound again on return.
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

// A target of the right size is kept with its picture. If a new one cannot be made nothing half
// built remains, and DrawPrepared() draws that frame live and may try again later.
bool RoomRenderer::EnsureCacheTarget(int width, int height) {
    if (cache_.still.fbo != 0 && cache_.width == width && cache_.height == height) {
        return true;
    }
    ReleaseCache();
    // The second target is needed for the image copy alone: there the moving parts are drawn over
    // a copy, and the still picture stays unspoilt for the next frame.
    if (!MakeTarget(cache_.still, width, height) || (copyImage_ && !MakeTarget(cache_.frame, width, height))) {
        ReleaseCache();
        return false;
    }
    cache_.width = width;
    cache_.height = height;
    return true;
}

// Expects the program to be in use with its per-frame uniforms set, as beginRoom does. Parts are
// drawn in the order given, so sorting is up to Prepare(). The last mesh stays bound.
void RoomRenderer::DrawItems(const Program& program, const std::vector<Item>& items) {
    for (const Item& item : items) {
        const Mesh& mesh = meshes_[static_cast<int>(item.shape)];
        // Normals get a matrix of their own: under uneven scaling the model matrix would tilt them
        // away from the surface.
        const std::array<float, 9> normal = NormalMatrix(item.pose.model);
        glUniformMatrix4fv(program.uModel, 1, GL_FALSE, item.pose.model.data());
        glUniformMatrix3fv(program.uNormalMatrix, 1, GL_FALSE, normal.data());
        glUniform4f(program.uColor, item.pose.color.r, item.pose.color.g, item.pose.color.b, item.pose.color.a);
        glUniform1f(program.uUnlit, item.pose.unlit ? 1.0f : 0.0f);
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

// Draws whatever Prepare() answers. A caller that wants to skip unchanged frames calls the two
// halves itself.
void RoomRenderer::Draw(const Scene* scene, const ScreenLayout& layout, double gameTime, float gameDt,
                        std::uint64_t sceneGeneration) {
    Prepare(scene, layout, gameTime, gameDt, sceneGeneration);
    DrawPrepared();
}

// Draws nothing, but may compile a program for a new light count, so the context must be current.
// A null scene, or one without an active camera, gives a frame of background alone.
bool RoomRenderer::Prepare(const Scene* scene, const ScreenLayout& layout, double gameTime, float gameDt,
                           std::uint64_t sceneGeneration) {
    Frame& f = frame_;
    // The lists are emptied rather than replaced, which keeps their memory from frame to frame.
    f.still.clear();
    f.moving.clear();
    f.seeThrough.clear();
    f.key.clear();
    f.picture.clear();
    f.sceneOrder.clear();
    f.program = nullptr;
    f.lightCount = 0;
    // Window sizes are in points and GL wants pixels: 800 points at 1.5 pixels per point are 1200.
    f.drawableWidth = static_cast<int>(std::lround(layout.windowWidth * layout.pixelsPerPointX));
    f.drawableHeight = static_cast<int>(std::lround(layout.windowHeight * layout.pixelsPerPointY));
    f.viewport = layout.Viewport();
    const PixelRect& vp = f.viewport;
    // These six numbers open the key. `header` below starts at 6 for that reason, and must follow
    // if one is added.
    f.key.insert(f.key.end(), {static_cast<float>(f.drawableWidth), static_cast<float>(f.drawableHeight), static_cast<float>(vp.x),
                               static_cast<float>(vp.y), static_cast<float>(vp.width), static_cast<float>(vp.height)});

    const Camera* camera = scene != nullptr ? ActiveCamera(*scene) : nullptr;
    f.hasCamera = camera != nullptr;
    std::size_t header = 6;  // the layout; with a camera also the lights and the view
    if (camera != nullptr) {
        poser_.BeginFrame(gameTime, gameDt, sceneGeneration);
        if (sceneGeneration != trackedGeneration_) {
            tracks_.clear();  // the old scene's parts are gone; their addresses may come back
            trackedGeneration_ = sceneGeneration;
        }
        const Mat4 view = poser_.ViewOf(*camera, !ResponseButtonsShown(*scene));
        f.viewProjection = Multiply(camera->Projection(), view);
        // The eye, for sorting: opaque parts nearest first, see-through ones farthest first.
        const Vec3 eye = camera->gameObject().worldPosition();

        for (const Light* light : scene->FindComponents<Light>()) {
            // Lights past the limit are left out in scene order; switched-off ones take up no
            // slot.
            if (f.lightCount == kMaxLights) {
                break;
            }
            if (!light->enabled || !light->gameObject().activeInHierarchy()) {
                continue;
            }
            const Vec3 p = light->gameObject().worldPosition();
            const auto k = static_cast<std::size_t>(f.lightCount);
            // Packed as glUniform3fv reads them: light 2 fills entries 6, 7 and 8.
            f.positions[k * 3] = p.x;
            f.positions[k * 3 + 1] = p.y;
            f.positions[k * 3 + 2] = p.z;
            f.colours[k * 3] = light->color.r * light->intensity;
            f.colours[k * 3 + 1] = light->color.g * light->intensity;
            f.colours[k * 3 + 2] = light->color.b * light->intensity;
            // The shader divides by the range, so it is kept above zero. With a range of 4, a
            // surface 2 away gets 1.3 * 0.5 * sqrt(0.5), about 0.46 of the light's colour when it
            // faces the light, and a quarter of that when turned away.
            f.ranges[k] = std::max(0.01f, light->range);
            ++f.lightCount;
        }
        f.program = ProgramFor(f.lightCount);

        // Which parts stand still: their pose has not changed for a while.
        for (const MeshRenderer* mesh : scene->FindComponents<MeshRenderer>()) {
            if (!mesh->enabled || !mesh->gameObject().activeInHierarchy()) {
                continue;
            }
            Item item{mesh->shape, poser_.PoseOf(*mesh), 0.0f};
            // A part seen for the first time starts as settled, so a new room can be cached
            // without waiting kSettleFrames.
            auto [track, isNew] = tracks_.try_emplace(mesh, Track{item.pose, kSettleFrames});
            if (!isNew) {
                if (SamePose(track->second.pose, item.pose)) {
                    // The count stops at the limit, so it cannot overflow. A part that last moved
                    // in one call is still again 30 unchanged calls later.
                    track->second.stillFrames = std::min(track->second.stillFrames + 1, kSettleFrames);
                } else {
                    track->second.pose = item.pose;
                    track->second.stillFrames = 0;
                }
            }
            // Skipped after its track is updated, so an invisible part keeps its history for when
            // it shows again.
            if (item.pose.color.a <= 0.0f) {
                continue;
            }
            // Written before the parts are split and sorted, so neither can make an unchanged
            // picture look different.
            AppendPose(f.sceneOrder, item.shape, item.pose);
            item.distance = Length(TransformPoint(item.pose.model, {}) - eye);
            // See-through parts stay out of the cache even when they stand still: blending needs
            // everything behind them, moving parts included, to be drawn first.
            if (item.pose.color.a < 0.999f) {
                f.seeThrough.push_back(item);
            } else if (track->second.stillFrames >= kSettleFrames) {
                f.still.push_back(item);
            } else {
                f.moving.push_back(item);
            }
        }
        // Near opaque parts go first so that the depth test can reject what they hide before it is
        // shaded; for see-through parts the order decides the blended colour. The stable sort
        // keeps parts at equal distance in scene order, so they do not swap from frame to frame.
        const auto nearestFirst = [](const Item& a, const Item& b) { return a.distance < b.distance; };
        std::stable_sort(f.still.begin(), f.still.end(), nearestFirst);
        std::stable_sort(f.moving.begin(), f.moving.end(), nearestFirst);
        std::stable_sort(f.seeThrough.begin(), f.seeThrough.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });

        // Everything the cached picture shows.
        f.key.push_back(static_cast<float>(f.lightCount));
        f.key.insert(f.key.end(), f.viewProjection.begin(), f.viewProjection.end());
        const auto used = static_cast<std::ptrdiff_t>(f.lightCount);
        f.key.insert(f.key.end(), f.positions.begin(), f.positions.begin() + used * 3);
        f.key.insert(f.key.end(), f.colours.begin(), f.colours.begin() + used * 3);
        f.key.insert(f.key.end(), f.ranges.begin(), f.ranges.begin() + used);
        // Ends the part of the key that both lists share. Two lights and a view of 16 floats make
        // 6 + 1 + 16 + 14 = 37. The still parts come after it and count for the cache alone.
        header = f.key.size();
        for (const Item& item : f.still) {
            AppendPose(f.key, item.shape, item.pose);
        }
    }

    // And everything the whole picture shows, however the parts are split between the cached
    // picture and the live ones: a part that settles into the cache changes nothing on screen.
    f.picture.push_back(camera != nullptr ? 1.0f : 0.0f);
    f.picture.insert(f.picture.end(), f.key.begin(), f.key.begin() + static_cast<std::ptrdiff_t>(camera != nullptr ? header : 6));
    f.picture.insert(f.picture.end(), f.sceneOrder.begin(), f.sceneOrder.end());
    // True until something has been drawn. drawnPicture_ changes in DrawPrepared() alone, so a
    // change that is not drawn is reported again by the next call.
    return !drawnOnce_ || f.picture != drawnPicture_;
}

// Shows what the last Prepare() collected, and each call needs one of its own, since the swap
// below leaves an older list in f.picture.
void RoomRenderer::DrawPrepared() {
    Frame& f = frame_;
    counts_ = DrawCounts{};
    drawnPicture_.swap(f.picture);
    drawnOnce_ = true;
    const PixelRect vp = f.viewport;
    const int drawableWidth = f.drawableWidth;
    const int drawableHeight = f.drawableHeight;
    // The window's background: dark bars, and the reference screen's own grey behind the room.
    const auto clearBackground = [&] {
        // glClear obeys the scissor but not the viewport. The first clear needs the test off to
        // reach the whole window, the second needs it on to spare the bars.
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, drawableWidth, drawableHeight);
        glClearColor(0.04f, 0.04f, 0.05f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(vp.x, vp.y, vp.width, vp.height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vp.width, vp.height);
        glClearColor(0.12f, 0.12f, 0.14f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    const Program* program = f.program;
    if (!f.hasCamera || program == nullptr) {
        if (f.hasCamera) {
            // One message per run: the refusal lasts, and it would otherwise be printed with every
            // frame.
            static bool told = false;
            if (!told) {
                told = true;
                std::fprintf(stderr, "quietroom: cannot draw the room: %s\n", error_.c_str());
            }
        }
        clearBackground();
        glDisable(GL_SCISSOR_TEST);
        return;
    }

    // What the cached parts show is redrawn into the cache once it has held for a frame; the
    // frame it changes in (the first of all among them, which spares the window's first frame
    // the framebuffers and their copies) and a run of changes (the camera easing) are drawn live.
    const bool heldStill = !lastKey_.empty() && f.key == lastKey_;
    lastKey_ = f.key;
    const bool changed = !cache_.valid || f.key != cache_.key;
    const bool useCache = cacheWorks_ && (!changed || heldStill);

    // Sets all the state the room needs instead of trusting what came before, as it may run twice
    // in a frame, for the cache's picture and for the live parts.
    const auto beginRoom = [&] {
        glViewport(vp.x, vp.y, vp.width, vp.height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vp.width, vp.height);
        glUseProgram(program->id);
        glUniformMatrix4fv(program->uViewProjection, 1, GL_FALSE, f.viewProjection.data());
        glUniform3f(program->uAmbient, 0.27f, 0.27f, 0.30f);
        // Points the way the light travels, and the shader negates it. It must have length 1, or
        // the dot product would scale the brightness.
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

    // Moving opaque parts go first and write depth. See-through ones are then tested against that
    // depth but do not write it, so one of them cannot cut out another.
    const auto drawLive = [&] {
        DrawItems(*program, f.moving);
        counts_.live += static_cast<int>(f.moving.size());
        if (!f.seeThrough.empty()) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            DrawItems(*program, f.seeThrough);
            counts_.live += static_cast<int>(f.seeThrough.size());
            // Must be switched on again: glClear obeys the depth mask too, and the next frame's
            // depth would not be cleared.
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
    };

    bool drawnFromCache = false;
    // An unchanged key needs no look at the target, since the key begins with the drawable's size.
    if (useCache && (!changed || EnsureCacheTarget(drawableWidth, drawableHeight))) {
        if (changed) {
            glBindFramebuffer(GL_FRAMEBUFFER, cache_.still.fbo);
            // The background belongs to the cached picture, bars included, because the copies
            // below cover the whole window.
            clearBackground();
            beginRoom();
            DrawItems(*program, f.still);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            cache_.key = f.key;
            cache_.valid = true;
            counts_.cached = static_cast<int>(f.still.size());
        }
        // Empties GL's error queue, so that the check after the copy does not blame it for an
        // older error.
        while (glGetError() != GL_NO_ERROR) {
        }
        // A blit is cut off by the scissor, which beginRoom may have left on the room's rectangle.
        glDisable(GL_SCISSOR_TEST);
#if !defined(__EMSCRIPTEN__)
        if (copyImage_) {
            // The still room with its depth is copied byte for byte into a frame of our own (the
            // driver's plain copy), the moving parts go over it there, and only the colour goes to
            // the window: one conversion of the picture instead of two.
            glCopyImageSubData(cache_.still.colour, GL_RENDERBUFFER, 0, 0, 0, 0, cache_.frame.colour, GL_RENDERBUFFER, 0, 0, 0,
                               0, drawableWidth, drawableHeight, 1);
            glCopyImageSubData(cache_.still.depth, GL_RENDERBUFFER, 0, 0, 0, 0, cache_.frame.depth, GL_RENDERBUFFER, 0, 0, 0, 0,
                               drawableWidth, drawableHeight, 1);
            glBindFramebuffer(GL_FRAMEBUFFER, cache_.frame.fbo);
            beginRoom();
            drawLive();
            glDisable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, cache_.frame.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, drawableWidth, drawableHeight, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        } else
#endif
        {
            // The still room, with its depth, so the moving parts hide behind it as they would.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, cache_.still.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // GL allows a depth blit only between equal depth formats and with GL_NEAREST;
            // otherwise it raises an error and copies nothing, which the check below picks up.
            glBlitFramebuffer(0, 0, drawableWidth, drawableHeight, 0, 0, drawableWidth, drawableHeight,
                              GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (glGetError() == GL_NO_ERROR) {
            drawnFromCache = true;
            counts_.reused = !changed;
            // With the image copy the live parts are already in the picture that went to the
            // window; after the plain blit they still have to be drawn onto it.
            if (!copyImage_) {
                beginRoom();
                drawLive();
            }
        } else {
            // The window's depth is not the cache's format: this driver gets every part live.
            cacheWorks_ = false;
            ReleaseCache();
        }
    }
    // Reached when the cache is off, its key is changing, its target could not be made or the copy
    // failed. It starts with a clear, so nothing from a failed attempt remains.
    if (!drawnFromCache) {
        clearBackground();
        beginRoom();
        DrawItems(*program, f.still);
        counts_.live += static_cast<int>(f.still.size());
        drawLive();
    }
    // Leaves no mesh, program or test of the room's switched on for whatever draws on the window
    // next.
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace qr::desktop
