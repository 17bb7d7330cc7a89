/*
 * Checks the pixel buffer against the stated size, encodes it as a PNG without alpha, then writes
 * the encoded bytes through the atomic file writer.
 */
#include "app/screenshot_writer.h"

#include "resource/png_encoder.h"
#include "save/atomic_file.h"

namespace kagami {

bool writeScreenshotPng(const std::string& path, const std::vector<uint8_t>& bgra, int width,
                        int height) {
    // A buffer shorter than width × height × 4 bytes is refused (800 × 600 needs 1,920,000); the
    // size_t casts keep the product out of int arithmetic.
    if (width <= 0 || height <= 0 ||
        bgra.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        return false;
    }
    std::vector<uint8_t> png;
    return PngEncoder::encodeBgra(width, height, bgra.data(), /*keepAlpha=*/false, png) &&
           AtomicFile::write(path, png.data(), png.size());
}

} // namespace kagami
