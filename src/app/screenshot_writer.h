#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kagami {

// Writes an 800 x 600 back-buffer read (B, G, R, A bytes, rows top down) as an RGB PNG file,
// through a temporary file renamed over the target. False when it cannot be written.
bool writeScreenshotPng(const std::string& path, const std::vector<uint8_t>& bgra, int width,
                        int height);

} // namespace kagami
