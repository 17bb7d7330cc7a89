#pragma once

#include "resource/png_encoder.h"

#include <cstdint>
#include <filesystem>

namespace demo_art {

// Encodes pixels in the given format and writes them to path as a PNG file, creating its
// folders. False when the picture cannot be encoded or the file cannot be written.
bool writePngFile(const std::filesystem::path& path, const kagami::PngEncoder::Format& format,
                  const uint8_t* pixels);

} // namespace demo_art
