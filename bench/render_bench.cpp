// CPU cost of composing the busiest scene frame: vertex building and batching of every tile,
// measured against a renderer that draws nothing.

#include "platform/clock.h"
#include "platform/renderer.h"
#include "render/quad_batch.h"
#include "render/tile_grid.h"
#include "resource/pkd_archive.h"
#include "save/save_record.h"
#include "scene/animation_state.h"
#include "scene/background_layer.h"
#include "scene/character_layers.h"
#include "scene/quake.h"
#include "scene/raster_wave.h"
#include "scene/screen_effect.h"
#include "script/scenario_state.h"

#include <benchmark/benchmark.h>

#include <array>

namespace kagami {
namespace {

// Accepts everything and draws nothing, so only the engine's side of a frame is timed.
class NullRenderer : public Renderer {
public:
    TextureHandle createTexture(int, int, TextureFormat) override { return ++lastHandle_; }
    void destroyTexture(TextureHandle) override {}
    bool updateTexture(TextureHandle, int, int, int, int, const void*, int) override {
        return true;
    }
    bool clear(uint32_t) override { return true; }
    bool drawQuads(TextureHandle, RenderBlend, const QuadVertex* vertices, int quadCount) override {
        benchmark::DoNotOptimize(vertices);
        quads_ += static_cast<uint64_t>(quadCount);
        ++calls_;
        return true;
    }
    bool readBackBuffer(std::vector<uint8_t>&) override { return false; }
    uint64_t drawCallCount() const override { return calls_; }
    void resetDrawCallCount() override { calls_ = 0; }
    uint64_t quads() const { return quads_; }

private:
    TextureHandle lastHandle_ = 0;
    uint64_t calls_ = 0;
    uint64_t quads_ = 0;
};

// Two background channels mid-crossfade and three character slots with both channels shown
// (mid-change), optionally with each character's shadow.
struct Scene {
    static constexpr int kSlots = 6;
    static constexpr std::array<float, kSlots> kSlotX = {-86, 0, 144, 288, 376, 144};

    explicit Scene(Renderer* renderer) : batch(renderer) {
        for (TileGrid& grid : backgrounds) {
            grid.create(&batch, 50, 38);
        }
        for (int i = 0; i < kSlots; ++i) {
            characters[i].create(&batch, 32, 38);
            shadows[i].createShadowOf(&batch, characters[i]);
        }
    }

    void drawFrame(bool withShadows) {
        batch.resetLastBound();
        backgrounds[0].draw(0, 0, /*alpha=*/255);
        backgrounds[1].draw(0, 0, /*alpha=*/128);
        if (withShadows) {
            for (int i = 0; i < kSlots; ++i) {
                shadows[i].drawShadow(kSlotX[i], 0);
            }
        }
        for (int i = 0; i < kSlots; ++i) {
            characters[i].draw(kSlotX[i], 0, /*alpha=*/i % 2 ? 200 : 255);
        }
        batch.flush();
    }

    QuadBatch batch;
    TileGrid backgrounds[2];
    TileGrid characters[kSlots];
    TileGrid shadows[kSlots];
};

void runFrames(benchmark::State& state, bool withShadows) {
    NullRenderer renderer;
    Scene scene(&renderer);
    for (auto _ : state) {
        scene.drawFrame(withShadows);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["quads/frame"] = static_cast<double>(renderer.quads()) / frames;
    state.counters["calls/frame"] = static_cast<double>(renderer.drawCallCount()) / frames;
}

// Two backgrounds (2 x 1,900 tiles) and six character grids (6 x 1,216 tiles).
void BM_SceneFrame(benchmark::State& state) {
    runFrames(state, /*withShadows=*/false);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

// The same with the six shadow grids: 18,392 tiles, the most a frame draws.
void BM_SceneFrameWithShadows(benchmark::State& state) {
    runFrames(state, /*withShadows=*/true);
}
BENCHMARK(BM_SceneFrameWithShadows)->Unit(benchmark::kMicrosecond);

class FixedClock : public Clock {
public:
    uint32_t now() const override { return 0; }
    void sleep(uint32_t) override {}
};

// The real scene layers in their busiest state: the background crossfading, all three
// character slots crossfading (both channels drawn), a page wipe over everything (1,900 cell
// quads) and a quake shifting the layers with its border band. Each frame runs every layer's
// clock and drawing as the scenario does; the transitions are restarted when they end.
struct LiveScene {
    explicit LiveScene(Renderer* renderer) : batch(renderer) {
        background.create(&batch, &clock, &archive, &archive, &wave);
        characters.create(&batch, &clock, &archive, &wave, &animation, &record);
        effects.create(&batch);
        start();
    }

    void start() {
        background.commandChange(kLong);
        for (int slot = 0; slot < CharacterLayers::kSlots; ++slot) {
            characters.setPosition(slot, slot * 2);
            characters.commandChange(slot, kLong);
        }
        effects.startWipe(EffectKind::kPageIn, kLong);
        quake.start(Quake::Direction::Vertical, kLong);
    }

    void frame() {
        SceneTiming timing;
        timing.frameDelta = 16;
        bool ended = background.update(timing);
        ended = characters.update(timing) || ended;
        ended = quake.update(timing) || ended;
        const auto qx = static_cast<float>(quake.offsetX());
        const auto qy = static_cast<float>(quake.offsetY());
        background.draw(qx, qy);
        characters.draw(qx, qy, /*drawShadows=*/false);
        effects.drawQuakeBorder(quake);
        ended = effects.frame(timing).ended || ended;
        batch.flush();
        if (ended) {
            start();
        }
    }

    static constexpr int32_t kLong = 60000;
    QuadBatch batch;
    FixedClock clock;
    PkdArchive archive;
    RasterWave wave;
    AnimationState animation;
    SaveRecord record;
    BackgroundLayer background;
    CharacterLayers characters;
    ScreenEffect effects;
    Quake quake;
};

// Engine CPU of the heaviest scenario frame: three characters crossfading over a crossfading
// background, a page wipe and a quake.
void BM_LiveSceneFrame(benchmark::State& state) {
    NullRenderer renderer;
    LiveScene scene(&renderer);
    for (auto _ : state) {
        scene.frame();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["quads/frame"] = static_cast<double>(renderer.quads()) / frames;
    state.counters["calls/frame"] = static_cast<double>(renderer.drawCallCount()) / frames;
}
BENCHMARK(BM_LiveSceneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kagami

BENCHMARK_MAIN();
