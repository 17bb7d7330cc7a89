// The engine's own CPU cost of loading a background picture: PNG decode, cutting into the
// 16 x 16 tiles of a 50 x 38 grid and handing the eight atlases to the renderer, measured
// against a renderer that keeps nothing. One load should stay well inside a frame's budget.

#include "core/engine_log.h"
#include "noise_picture.h"
#include "platform/clock.h"
#include "platform/renderer.h"
#include "render/quad_batch.h"
#include "render/tile_grid.h"
#include "resource/image_buffer.h"
#include "resource/pkd_archive.h"
#include "resource/pkd_writer.h"
#include "scene/background_layer.h"
#include "scene/raster_wave.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace kagami {
namespace {

// Accepts every texture and upload without keeping the pixels, so only the engine's side of a
// load is timed.
class NullRenderer : public Renderer {
public:
    TextureHandle createTexture(int, int, TextureFormat) override { return ++lastHandle_; }
    void destroyTexture(TextureHandle) override {}
    bool updateTexture(TextureHandle, int, int, int, int, const void* pixels, int) override {
        benchmark::DoNotOptimize(pixels);
        ++uploads_;
        return true;
    }
    bool clear(uint32_t) override { return true; }
    bool drawQuads(TextureHandle, RenderBlend, const QuadVertex*, int) override { return true; }
    bool readBackBuffer(std::vector<uint8_t>&) override { return false; }
    uint64_t drawCallCount() const override { return 0; }
    void resetDrawCallCount() override {}
    uint64_t uploads() const { return uploads_; }

private:
    TextureHandle lastHandle_ = 0;
    uint64_t uploads_ = 0;
};

void reportPerLoad(benchmark::State& state, const NullRenderer& renderer) {
    const double loads = static_cast<double>(state.iterations());
    state.counters["uploads/load"] = static_cast<double>(renderer.uploads()) / loads;
}

// Decode from memory, then tile and upload: what a load costs once the file's bytes are read.
void decodeTileUpload(benchmark::State& state, bool withAlpha) {
    const std::vector<uint8_t> png = bench::noisePng(withAlpha);
    NullRenderer renderer;
    QuadBatch batch(&renderer);
    TileGrid grid;
    if (png.empty() || !grid.create(&batch, BackgroundLayer::kColumns, BackgroundLayer::kRows)) {
        state.SkipWithError("set-up failed");
        return;
    }
    ImageBuffer image;
    for (auto _ : state) {
        if (image.LoadPngData(png.data(), png.size()) != 0 ||
            !grid.loadImage(image.Pixels(), image.Width(), image.Height(),
                            static_cast<int>(image.pitch()))) {
            state.SkipWithError("load failed");
            break;
        }
    }
    reportPerLoad(state, renderer);
}

void BM_DecodeTileUploadRgb(benchmark::State& state) {
    decodeTileUpload(state, /*withAlpha=*/false);
}
void BM_DecodeTileUploadRgba(benchmark::State& state) {
    decodeTileUpload(state, /*withAlpha=*/true);
}
BENCHMARK(BM_DecodeTileUploadRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTileUploadRgba)->Unit(benchmark::kMillisecond);

// Tiling and upload alone, from a decoded picture (the load's "VRAM" figure).
void BM_TileUpload(benchmark::State& state) {
    const std::vector<uint8_t> png = bench::noisePng(/*withAlpha=*/false);
    NullRenderer renderer;
    QuadBatch batch(&renderer);
    TileGrid grid;
    ImageBuffer image;
    if (png.empty() || image.LoadPngData(png.data(), png.size()) != 0 ||
        !grid.create(&batch, BackgroundLayer::kColumns, BackgroundLayer::kRows)) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        if (!grid.loadImage(image.Pixels(), image.Width(), image.Height(),
                            static_cast<int>(image.pitch()))) {
            state.SkipWithError("load failed");
            break;
        }
    }
    reportPerLoad(state, renderer);
}
BENCHMARK(BM_TileUpload)->Unit(benchmark::kMillisecond);

// A background archive in a temporary folder, removed at the end.
class TempArchive {
public:
    explicit TempArchive(const std::vector<uint8_t>& png) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kagami-bench-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) {
            return;
        }
        dir_ = buffer.data();
        PkdWriter writer;
        std::string error;
        writer.add("BG\\noise.png", png, error);
        const std::vector<uint8_t> bytes = writer.build();
        std::ofstream((dir_ / "bg.pkd").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    ~TempArchive() {
        std::error_code ec;
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_, ec);
        }
    }
    std::string path() const { return (dir_ / "bg.pkd").string(); }

private:
    std::filesystem::path dir_;
};

// The whole "@bg_load" path outside the cache: the archive entry read and unscrambled, decoded,
// tiled, uploaded and the timing line logged.
void layerLoad(benchmark::State& state, bool withAlpha) {
    const std::vector<uint8_t> png = bench::noisePng(withAlpha);
    const TempArchive file(png);
    PkdArchive archive;
    NullRenderer renderer;
    QuadBatch batch(&renderer);
    VirtualClock clock;
    RasterWave wave;
    BackgroundLayer layer;
    if (png.empty() || !archive.open(file.path()) ||
        !layer.create(&batch, &clock, &archive, &archive, &wave)) {
        state.SkipWithError("set-up failed");
        return;
    }
    int count = 0;
    for (auto _ : state) {
        if (!layer.loadBackground(/*channel=*/0, "BG\\noise.png", /*scenarioMode=*/false)) {
            state.SkipWithError("load failed");
            break;
        }
        // The log is kept in memory; keep it from growing over a long run.
        if (++count % 1024 == 0) {
            state.PauseTiming();
            EngineLog::instance().clear();
            state.ResumeTiming();
        }
    }
    EngineLog::instance().clear();
    reportPerLoad(state, renderer);
}

void BM_LayerLoadRgb(benchmark::State& state) {
    layerLoad(state, /*withAlpha=*/false);
}
void BM_LayerLoadRgba(benchmark::State& state) {
    layerLoad(state, /*withAlpha=*/true);
}
BENCHMARK(BM_LayerLoadRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerLoadRgba)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kagami

BENCHMARK_MAIN();
