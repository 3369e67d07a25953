// Screenshots of the window for scripts and the README: the drawn frame read back from GL and
// written as PNG. Who calls it: the `screenshot FILE` script command, right after it has drawn
// the current state of the game into the back buffer.
#pragma once

#include <string>
#include <vector>

namespace qr::desktop {

// Writes 8-bit RGB pixels, rows from the top, as a PNG file. False with `error` set on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgbTopDown, std::string& error);

// Reads the back buffer of the current GL context (`width` x `height` drawable pixels) and writes
// it to `path` as PNG.
bool SaveFramebufferPng(const std::string& path, int width, int height, std::string& error);

}  // namespace qr::desktop
