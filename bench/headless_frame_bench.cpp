// Time the headless drawing device takes for the heaviest scene frame: two background channels
// mid-crossfade and six character grids (three slots, both channels mid-change), optionally
// with their shadows, all with loaded atlases, drawn through the quad batch into the real
// headless renderer. Drawing calls only queue work, so each frame is completed by reading the
// back buffer back (what a screenshot does); the cost of that read alone is measured too, and
// a variant that only submits shows the queueing side. A still variant shows what a frame that
// changes nothing costs: describing it and comparing it with the picture shown.

#include "platform/platform.h"
#include "platform/renderer.h"
#include "render/quad_batch.h"
#include "render/tile_grid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kagami {
namespace {

constexpr int kBackgroundWidth = 800;
constexpr int kBackgroundHeight = 600;
constexpr int kCharacterWidth = 512;
constexpr int kCharacterHeight = 608;

// B, G, R, A noise; opaque, or with random alpha as a character's soft edges have.
std::vector<uint8_t> noiseImage(int width, int height, bool opaque, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = opaque && i % 4 == 3 ? uint8_t{0xFF} : static_cast<uint8_t>(random() >> 24);
    }
    return pixels;
}

// The headless platform with the grids of a full scene, created once for all benchmarks.
class HeadlessScene {
public:
    static constexpr int kSlots = 6;
    static constexpr std::array<float, kSlots> kSlotX = {-86, 0, 144, 288, 376, 144};

    bool create(std::string& error) {
        PlatformOptions options;
        options.headless = true;
        platform_ = createPlatform(options);
        if (!platform_->init(error)) {
            return false;
        }
        if (!platform_->createWindow("kagami-bench") || !platform_->createRenderer(true)) {
            error = "cannot create the headless window or renderer";
            return false;
        }
        batch_ = std::make_unique<QuadBatch>(&platform_->renderer());
        bool ok = true;
        for (int i = 0; i < 2; ++i) {
            const auto pixels =
                noiseImage(kBackgroundWidth, kBackgroundHeight, /*opaque=*/true, 10 + i);
            ok = ok && backgrounds_[i].create(batch_.get(), 50, 38) &&
                 backgrounds_[i].loadImage(pixels.data(), kBackgroundWidth, kBackgroundHeight,
                                           kBackgroundWidth * 4);
        }
        for (int i = 0; i < kSlots; ++i) {
            const auto pixels =
                noiseImage(kCharacterWidth, kCharacterHeight, /*opaque=*/false, 20 + i);
            ok = ok && characters_[i].create(batch_.get(), 32, 38) &&
                 characters_[i].loadImage(pixels.data(), kCharacterWidth, kCharacterHeight,
                                          kCharacterWidth * 4) &&
                 shadows_[i].createShadowOf(batch_.get(), characters_[i]);
        }
        if (!ok) {
            error = "cannot create or load the tile grids";
        }
        return ok;
    }

    // Gives the textures back before the device goes.
    void destroy() {
        for (TileGrid& grid : backgrounds_) {
            grid.release();
        }
        for (TileGrid& grid : characters_) {
            grid.release();
        }
        batch_.reset();
        if (platform_) {
            platform_->shutdown();
        }
    }

    // Clears and draws the scene the way a frame does, and sends the last quads out.
    bool drawFrame(bool withShadows) {
        Renderer& renderer = platform_->renderer();
        bool ok = renderer.clear(0xFF000000u);
        batch_->resetLastBound();
        ok = backgrounds_[0].draw(0, 0, /*alpha=*/255) && ok;
        ok = backgrounds_[1].draw(0, 0, /*alpha=*/128) && ok;
        if (withShadows) {
            for (int i = 0; i < kSlots; ++i) {
                ok = shadows_[i].drawShadow(kSlotX[i], 0) && ok;
            }
        }
        for (int i = 0; i < kSlots; ++i) {
            ok = characters_[i].draw(kSlotX[i], 0, /*alpha=*/i % 2 ? 200 : 255) && ok;
        }
        return batch_->flush() && ok;
    }

    Platform& platform() { return *platform_; }
    Renderer& renderer() { return platform_->renderer(); }

private:
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<QuadBatch> batch_;
    TileGrid backgrounds_[2];
    TileGrid characters_[kSlots];
    TileGrid shadows_[kSlots];
};

HeadlessScene* gScene = nullptr;

enum class Completion { SubmitOnly = 0, ReadBack = 1 };

// Args: shadows (0/1), completion (0 submit only, 1 read the back buffer).
void BM_HeadlessFrame(benchmark::State& state) {
    const bool withShadows = state.range(0) != 0;
    const auto completion = static_cast<Completion>(state.range(1));
    Renderer& renderer = gScene->renderer();
    std::vector<uint8_t> pixels;
    // The same frame again and again would otherwise be drawn once and then skipped: measure
    // the frame drawn whole, as one that changes everywhere is.
    renderer.setFullRedraw(true);
    renderer.resetDrawCallCount();
    for (auto _ : state) {
        if (!gScene->drawFrame(withShadows)) {
            state.SkipWithError("drawing failed");
            break;
        }
        if (completion == Completion::ReadBack) {
            if (!renderer.readBackBuffer(pixels)) {
                state.SkipWithError("read-back failed");
                break;
            }
            benchmark::DoNotOptimize(pixels.data());
        } else {
            // The headless present hands the queued commands to the driver without waiting.
            gScene->platform().present();
        }
    }
    // Let nothing queued by this run spill into the next one.
    renderer.readBackBuffer(pixels);
    renderer.setFullRedraw(false);
    state.counters["calls/frame"] = static_cast<double>(renderer.drawCallCount()) /
                                    static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_HeadlessFrame)
    ->ArgNames({"shadows", "readback"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The heaviest scene standing still: the frame is described and compared with the picture
// shown, and nothing is drawn or presented.
void BM_HeadlessStillFrame(benchmark::State& state) {
    Platform& platform = gScene->platform();
    gScene->drawFrame(/*withShadows=*/true);
    platform.present();
    const uint64_t presentsBefore = platform.presentCount();
    for (auto _ : state) {
        if (!gScene->drawFrame(/*withShadows=*/true)) {
            state.SkipWithError("drawing failed");
            break;
        }
        platform.present();
    }
    state.counters["presents"] = static_cast<double>(platform.presentCount() - presentsBefore);
}
BENCHMARK(BM_HeadlessStillFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Clearing and reading the back buffer with nothing drawn: what the read-back adds to a frame.
void BM_HeadlessReadBackOnly(benchmark::State& state) {
    Renderer& renderer = gScene->renderer();
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        if (!renderer.clear(0xFF000000u) || !renderer.readBackBuffer(pixels)) {
            state.SkipWithError("read-back failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_HeadlessReadBackOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kagami

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    kagami::HeadlessScene scene;
    std::string error;
    if (!scene.create(error)) {
        std::fprintf(stderr, "headless set-up failed: %s\n", error.c_str());
        scene.destroy();
        return 1;
    }
    kagami::gScene = &scene;
    benchmark::RunSpecifiedBenchmarks();
    kagami::gScene = nullptr;
    scene.destroy();
    benchmark::Shutdown();
    return 0;
}
