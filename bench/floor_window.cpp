// floor_window: the least a window of ours can cost, to hold the game's frame benchmark against.
// It opens the game's window the way the game does (SDL2, OpenGL 3.3 core, 540×960, depth and
// stencil, vsync off), and every frame only polls the events, clears and swaps. It prints the same
// lines as `quietroom --bench-frames N`, so scripts/bench-window can put the two side by side:
//
//   floor_window [--frames N] [--idle-seconds S] [--one-shader]
//
// --frames N (3000): frames measured after a short warm-up of 30;
// --idle-seconds S (2): afterwards, S seconds of the loop a game would run if it drew every
// frame at 60 Hz; its CPU share is what "drawing while nothing changes" costs even here;
// --one-shader: every frame also draws one triangle over the window with the smallest shader
// there is (a constant colour): what drawing anything at all costs, which on a software
// rasteriser is mostly the shader compiler's memory.
#include <SDL.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/view/frame_stats.h"
#include "app/view/gl_program.h"

namespace {

using Clock = std::chrono::steady_clock;
using qr::view::PeakResidentKiB;
using qr::view::ProcessCpuSeconds;
using qr::view::SecondsSinceProcessStart;
using qr::view::SummarizeFrames;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kWarmUpFrames = 30;

bool ParseCount(const char* text, long long& out) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v <= 0) {
        return false;
    }
    out = v;
    return true;
}

constexpr const char* kVertexShader = R"(#version 330 core
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kFragmentShader = R"(#version 330 core
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(0.12, 0.12, 0.14, 1.0);
}
)";

// The one-shader program and the empty vertex array it draws from; 0 when GL refused.
struct OneShader {
    GLuint program = 0;
    GLuint vao = 0;
};

// The program is built the way the game builds its own (app/view/gl_program.h).
OneShader MakeOneShader(std::string& error) {
    OneShader one;
    one.program = qr::view::BuildProgram(kVertexShader, kFragmentShader, "one-shader ", error);
    glGenVertexArrays(1, &one.vao);
    return one;
}

OneShader gOneShader;

// Polls and clears (and draws the one triangle when asked); false once the window was closed.
bool Frame(SDL_Window* window) {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            open = false;
        }
    }
    glClearColor(0.04f, 0.04f, 0.05f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (gOneShader.program != 0) {
        glUseProgram(gOneShader.program);
        glBindVertexArray(gOneShader.vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    SDL_GL_SwapWindow(window);
    return open;
}

}  // namespace

int main(int argc, char** argv) {
    long long frames = 3000;
    long long idleSeconds = 2;
    bool oneShader = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--one-shader") {
            oneShader = true;
        } else if (arg == "--frames" && i + 1 < argc && ParseCount(argv[i + 1], frames)) {
            ++i;
        } else if (arg == "--idle-seconds" && i + 1 < argc && ParseCount(argv[i + 1], idleSeconds)) {
            ++i;
        } else {
            std::cerr << "usage: floor_window [--frames N] [--idle-seconds S] [--one-shader]\n";
            return 2;
        }
    }

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::cerr << "floor_window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext gl = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (gl == nullptr) {
        std::cerr << "floor_window: " << SDL_GetError() << "\n";
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    if (oneShader) {
        std::string error;
        gOneShader = MakeOneShader(error);
        if (gOneShader.program == 0) {
            std::cerr << "floor_window: " << error << "\n";
            return 1;
        }
    }

    bool open = Frame(window);
    const double firstFrameSeconds = SecondsSinceProcessStart();
    for (int i = 0; open && i < kWarmUpFrames; ++i) {
        open = Frame(window);
    }

    std::vector<double> frameMs;
    frameMs.reserve(static_cast<std::size_t>(frames));
    const double cpuStart = ProcessCpuSeconds();
    while (open && static_cast<long long>(frameMs.size()) < frames) {
        const Clock::time_point start = Clock::now();
        open = Frame(window);
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double cpuPerFrameMs =
        frameMs.empty() ? 0.0 : (ProcessCpuSeconds() - cpuStart) * 1000.0 / static_cast<double>(frameMs.size());

    // Every frame drawn at 60 Hz, as a loop that never rests would.
    const double idleCpuStart = ProcessCpuSeconds();
    const Clock::time_point idleStart = Clock::now();
    const auto idleFor = std::chrono::seconds(idleSeconds);
    Clock::time_point next = idleStart;
    while (open && Clock::now() - idleStart < idleFor) {
        open = Frame(window);
        next += std::chrono::microseconds(16667);
        const auto wait = next - Clock::now();
        if (wait > Clock::duration::zero()) {
            SDL_Delay(static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
        }
    }
    const double idleWall = std::chrono::duration<double>(Clock::now() - idleStart).count();
    const double idleShare = idleWall > 0.0 ? (ProcessCpuSeconds() - idleCpuStart) / idleWall * 100.0 : 0.0;

    const auto stats = SummarizeFrames(frameMs);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::ostringstream out;
    out << std::fixed << std::setprecision(2);
    out << "bench: " << frameMs.size()
        << (oneShader ? " frames of a window with one shader at " : " frames of an empty window at ") << kWidth << "x" << kHeight
        << " on " << (renderer != nullptr ? renderer : "an unknown renderer") << "\n";
    out << "bench: frame time median " << stats.medianMs << " ms, p99 " << stats.p99Ms << " ms, max " << stats.maxMs << " ms\n";
    out << "bench: cpu time per frame " << cpuPerFrameMs << " ms (all threads)\n";
    out << "bench: idle cpu " << idleShare << " % of one core (every frame drawn at 60 Hz for " << idleSeconds << " s)\n";
    out << "bench: first frame presented " << firstFrameSeconds * 1000.0 << " ms after the process started\n";
    out << "bench: peak resident memory " << PeakResidentKiB() << " KiB\n";
    out << qr::view::ResidentAtTheEndLine(qr::view::ResidentNow()) << "\n";
    std::cout << out.str() << std::flush;

    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return open ? 0 : 1;
}
