#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kagami {

// Encodes pictures as PNG files: screenshots, the demo's generated pictures and the fixtures
// of tests and benchmarks. Samples are given in file order (R, G, B[, A], rows top down).
class PngEncoder {
public:
    // PNG colour types.
    static constexpr int kGrey = 0;
    static constexpr int kRgb = 2;
    static constexpr int kPalette = 3;
    static constexpr int kGreyAlpha = 4;
    static constexpr int kRgba = 6;

    struct Format {
        int width = 0;
        int height = 0;
        int colourType = kRgb;
        int bitDepth = 8;
        bool interlaced = false;
        int compressionLevel = -1; // zlib's level 0 to 9; -1 for its default
    };

    // Bytes of one row of samples in the format.
    static size_t rowBytes(const Format& format);

    // Encodes format.height rows of rowBytes(format) bytes into out. A palette image takes its
    // colours from paletteRgb (R, G, B per entry, at most 256 entries). False when the format
    // is not one a PNG file can hold.
    static bool encode(const Format& format, const uint8_t* samples, std::vector<uint8_t>& out,
                       const std::vector<uint8_t>& paletteRgb = {});

    // The same for an 8-bit RGB or RGBA picture held as B, G, R, A (the engine's own layout).
    static bool encodeBgra(int width, int height, const uint8_t* bgra, bool keepAlpha,
                           std::vector<uint8_t>& out);
};

} // namespace kagami
