// Decoding speed of full-screen PNGs from memory, the way archive images are decoded.

#include "resource/image_buffer.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace kagami {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

void appendToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

bool writePng(png_structp png, png_infop info, int colourType, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, kWidth, kHeight, 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// An 800 x 600 picture of random noise: the worst case for inflate and the row filters.
std::vector<uint8_t> noisePng(int colourType, int channels) {
    std::mt19937 random(12345);
    std::vector<uint8_t> samples(static_cast<size_t>(kWidth) * kHeight * channels);
    for (uint8_t& b : samples) {
        b = static_cast<uint8_t>(random());
    }
    std::vector<png_bytep> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) {
        rows[y] = samples.data() + static_cast<size_t>(y) * kWidth * channels;
    }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToVector, noFlush);
    const bool ok = writePng(png, info, colourType, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        std::fprintf(stderr, "could not write the benchmark PNG\n");
        out.clear();
    }
    return out;
}

void decode(benchmark::State& state, int colourType, int channels) {
    const std::vector<uint8_t> png = noisePng(colourType, channels);
    ImageBuffer image;
    for (auto _ : state) {
        if (image.LoadPngData(png.data(), png.size()) != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(image.Pixels());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
    state.counters["png_bytes"] = static_cast<double>(png.size());
}

void BM_DecodeRgb800x600(benchmark::State& state) {
    decode(state, PNG_COLOR_TYPE_RGB, 3);
}
void BM_DecodeRgba800x600(benchmark::State& state) {
    decode(state, PNG_COLOR_TYPE_RGB_ALPHA, 4);
}

BENCHMARK(BM_DecodeRgb800x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRgba800x600)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kagami

BENCHMARK_MAIN();
