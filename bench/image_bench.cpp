// Decoding speed of full-screen PNGs from memory, the way archive images are decoded.

#include "noise_picture.h"
#include "resource/image_buffer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace kagami {
namespace {

// Each benchmark decodes the same in-memory noise PNG once per iteration into one reused
// ImageBuffer, stops at the first failed decode, and reports throughput and the compressed size.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

void decode(benchmark::State& state, bool withAlpha) {
    const std::vector<uint8_t> png = bench::noisePng(withAlpha);
    ImageBuffer image;
    for (auto _ : state) {
        if (image.LoadPngData(png.data(), png.size()) != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(image.Pixels());
    }
    // Throughput counts four bytes per pixel for both variants, so each decode adds 800 * 600 * 4
    // = 1,920,000 bytes; kWidth and kHeight must match the picture noisePng makes.
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
    state.counters["png_bytes"] = static_cast<double>(png.size());
}

void BM_DecodeRgb800x600(benchmark::State& state) {
    decode(state, /*withAlpha=*/false);
}
void BM_DecodeRgba800x600(benchmark::State& state) {
    decode(state, /*withAlpha=*/true);
}

BENCHMARK(BM_DecodeRgb800x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRgba800x600)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kagami

BENCHMARK_MAIN();
