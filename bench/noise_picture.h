#pragma once

#include "resource/png_encoder.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace kagami::bench {

// An 800 x 600 PNG of seeded random noise, RGB or RGBA: the worst case for inflate and the row
// filters, so the slowest picture a game can hand the decoder.
inline std::vector<uint8_t> noisePng(bool withAlpha) {
    PngEncoder::Format format;
    format.width = 800;
    format.height = 600;
    format.colourType = withAlpha ? PngEncoder::kRgba : PngEncoder::kRgb;
    std::mt19937 random(12345);
    std::vector<uint8_t> samples(PngEncoder::rowBytes(format) * format.height);
    for (uint8_t& b : samples) {
        b = static_cast<uint8_t>(random());
    }
    std::vector<uint8_t> png;
    if (!PngEncoder::encode(format, samples.data(), png)) {
        std::fprintf(stderr, "could not write the benchmark PNG\n");
        png.clear();
    }
    return png;
}

} // namespace kagami::bench
