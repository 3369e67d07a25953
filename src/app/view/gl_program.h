// Building a GL program from one vertex and one fragment shader, with GL's own words when it
// refuses. The room's programs (one per light count) and the page's draw-list renderer use it.
// And the UI's font texture's sampling, which the window and the page share.
#pragma once

#include <string>

namespace qr::view {

// Compiles both shaders and links them; the shaders are gone afterwards either way. 0 with
// `error` set ("<label>vertex shader: ...", "<label>fragment shader: ...", "<label>shader link:
// ...") when GL refuses. Needs a current context.
[[nodiscard]] unsigned BuildProgram(const char* vertexSource, const char* fragmentSource, const std::string& label,
                                    std::string& error);

// A new 2D texture, bound to GL_TEXTURE_2D, sampled linearly and clamped to its edges (the font
// atlas, drawn at fractional positions and never tiled). Needs a current context.
[[nodiscard]] unsigned NewLinearTexture();

}  // namespace qr::view
