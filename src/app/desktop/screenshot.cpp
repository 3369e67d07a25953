/*
 * Copies the GL back buffer into memory, turns its rows top to bottom and passes them to WritePng,
 * which checks the buffer's size and encodes the file; either step reports failure through
 * `error`.
 */
#include "app/desktop/screenshot.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace qr::desktop {

bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgbTopDown, std::string& error) {
    // The signs are tested first, since a negative int cast to size_t would become huge. The size
    // must match exactly: a 2 x 2 picture needs 12 bytes.
    if (width <= 0 || height <= 0 ||
        rgbTopDown.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        error = "no picture to write";
        return false;
    }
    // Cleared so that an earlier call's errno is not reported as the reason.
    errno = 0;
    if (stbi_write_png(path.c_str(), width, height, 3, rgbTopDown.data(), width * 3) == 0) {
        error = "cannot write " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

bool SaveFramebufferPng(const std::string& path, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the window has no size";
        return false;
    }
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> bottomUp(row * static_cast<std::size_t>(height));
    glReadBuffer(GL_BACK);
    // The default alignment of 4 would pad rows: at width 5 a row is 15 bytes, padded to 16, and
    // the reads would overrun `bottomUp`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL counts rows from the bottom; pictures from the top.
    std::vector<unsigned char> topDown(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(topDown.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
    }
    return WritePng(path, width, height, topDown, error);
}

}  // namespace qr::desktop
