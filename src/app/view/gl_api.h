// Which OpenGL the renderers speak, chosen by the host they are built for: OpenGL 3.3 core in
// the desktop window, OpenGL ES 3.0 in the browser (WebGL2, emscripten's GLES3 headers). The
// shaders keep to what both GLSL 3.30 and GLSL ES 3.00 accept; only their first line differs,
// so every shader source starts with QR_GLSL_VERSION.
//
// Who includes it: the room renderer and the program builder here, and the web host's draw-list
// renderer.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define QR_GLSL_VERSION "#version 300 es\n"
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#define QR_GLSL_VERSION "#version 330 core\n"
#endif
