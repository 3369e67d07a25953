/*
 * Builds shader programs and sets up a texture for smooth sampling. BuildProgram() runs Compile()
 * for each stage and then links, passing GL's log back through `error`. Each failure path deletes
 * what was made so far and returns 0, so the caller only ever owns a linked program.
 */
#include "app/view/gl_program.h"

#include <array>

#include "app/view/gl_api.h"

namespace qr::view {

namespace {

GLuint Compile(GLenum kind, const char* source, const std::string& label, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // A longer log is cut to fit; the zero fill keeps it a valid string even if GL writes
        // nothing.
        std::array<char, 2048> log{};
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = label + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

unsigned BuildProgram(const char* vertexSource, const char* fragmentSource, const std::string& label, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, label, error);
    if (vs == 0) {
        return 0;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, label, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // Attached shaders are only marked for deletion here and go with the program, so
    // glDeleteProgram() below clears up all three.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::array<char, 2048> log{};
        glGetProgramInfoLog(id, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = label + "shader link: " + log.data();
        glDeleteProgram(id);
        return 0;
    }
    return id;
}

GLuint NewLinearTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's default minifying filter expects mipmaps; a texture given only its base level would be
    // incomplete under it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace qr::view
