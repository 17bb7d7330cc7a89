/*
 * Turns screenshot PNG files into an RGB grid that tests probe pixel by pixel, compares colours
 * within a tolerance, and predicts translucent drawing by blending. It also builds RGBA PNG
 * fixtures from a pixel function.
 */
#pragma once

#include "resource/image_buffer.h"
#include "resource/png_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace kagami::test {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

inline std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// Each channel must lie within tolerance either way, bounds included.
inline bool near(Rgb actual, Rgb expected, int tolerance) {
    return std::abs(actual.r - expected.r) <= tolerance &&
           std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

// over drawn with alpha `cover` (0..1) on top of under.
inline Rgb mix(Rgb over, Rgb under, double cover) {
    auto channel = [cover](int o, int u) {
        // Rounds half up: white over black at cover 0.5 gives 127.5 + 0.5, truncated to 128.
        return static_cast<int>(o * cover + u * (1 - cover) + 0.5);
    };
    return {channel(over.r, under.r), channel(over.g, under.g), channel(over.b, under.b)};
}

// A screenshot: 800 x 600, 3 bytes (R, G, B) a pixel, rows top down; empty when unreadable.
struct ScreenPicture {
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    std::vector<uint8_t> rgb;

    bool empty() const { return rgb.empty(); }
    Rgb at(int x, int y) const {
        // No bounds check; x and y must lie inside the 800 x 600 grid and the picture must not be
        // empty.
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

inline ScreenPicture readScreenshot(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImageBuffer image;
    ScreenPicture picture;
    // Any decode failure or a size other than 800 x 600 gives an empty picture.
    if (image.LoadPngData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != 0 ||
        image.Width() != ScreenPicture::kWidth || image.Height() != ScreenPicture::kHeight) {
        return picture;
    }
    const uint8_t* bgra = image.Pixels();
    picture.rgb.reserve(static_cast<size_t>(ScreenPicture::kWidth) * ScreenPicture::kHeight * 3);
    // The decoded pixels are BGRA, four bytes each; blue and red swap and alpha is dropped.
    for (uint32_t i = 0; i < image.byteSize(); i += 4) {
        picture.rgb.insert(picture.rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
    }
    return picture;
}

// An RGBA PNG of width x height whose pixels come from a function of (x, y) -> 0xAARRGGBB.
inline std::string rgbaPng(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    std::vector<uint8_t> samples;
    samples.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = pixel(x, y);
            // 0xAARRGGBB is reordered to the R, G, B, A byte order of the samples, so 0x80FF0000
            // becomes FF 00 00 80.
            samples.insert(samples.end(),
                           {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                            static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)});
        }
    }
    PngEncoder::Format format;
    format.width = width;
    format.height = height;
    format.colourType = PngEncoder::kRgba;
    std::vector<uint8_t> out;
    // A failed encode marks the test failed but still returns, with whatever out holds.
    EXPECT_TRUE(PngEncoder::encode(format, samples.data(), out))
        << "fixture PNG could not be written";
    return std::string(out.begin(), out.end());
}

} // namespace kagami::test
