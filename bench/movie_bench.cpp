// What an 800 x 600 movie costs per frame: decoding and converting a frame (the decoding
// thread's work), and the main thread's share of a movie frame (taking the decoded frame,
// uploading it into the movie texture, queueing and sending the quad) on the real headless
// renderer, with and without completing the frame's drawing. The movie is the demo's scripted
// one (800 x 600, 25 frames a second, with sound), made at build time.

#include "movie/cmovie_texture.h"
#include "movie/movie_player.h"
#include "platform/platform.h"
#include "platform/video_decoder.h"
#include "render/quad_batch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kagami {
namespace {

const std::string kMovie = KAGAMI_BENCH_MOVIE;
constexpr int32_t kFrameMs = 40; // one movie frame at 25 frames a second

Platform* gPlatform = nullptr;

// Decoding alone: the decoder is asked for each frame in turn and waited for, so the time per
// frame is the decoding thread's (demux, decode, convert to the texture's layout).
void BM_MovieDecodeFrame(benchmark::State& state) {
    std::unique_ptr<VideoDecoder> decoder;
    VideoFrame frame;
    std::vector<int16_t> sound(VideoDecoder::kAudioRate / 25 * 2 * 2);
    int64_t at = 0;
    for (auto _ : state) {
        if (!decoder || decoder->endOfStream()) {
            state.PauseTiming();
            decoder = createVideoDecoder();
            std::string error;
            int code = 0;
            if (!decoder->open(kMovie, error, code)) {
                state.SkipWithError(error.c_str());
                break;
            }
            at = 0;
            state.ResumeTiming();
        }
        decoder->takeFrame(at, /*wait=*/true, frame);
        // The soundtrack is taken as it falls due, or the decoder would stop at its limit.
        decoder->readAudio(sound.data(), sound.size() / 2, /*wait=*/false);
        at += kFrameMs;
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovieDecodeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The upload alone: one decoded 800 x 600 frame copied into the movie texture.
void BM_MovieUploadFrame(benchmark::State& state) {
    CMovieTexture texture;
    if (!texture.SetMediaType(&gPlatform->renderer(), 800, 600)) {
        state.SkipWithError("cannot create the movie texture");
        return;
    }
    std::vector<uint8_t> frame(800 * 600 * 4, 0x80);
    for (auto _ : state) {
        frame[state.iterations() % frame.size()] ^= 1;
        texture.DoRenderSample(frame.data(), 800 * 4);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovieUploadFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main thread per movie frame. finish: also clear and complete the frame's drawing (what
// presenting costs headless). ahead: give the decoding thread time outside the measurement, so
// the frame is ready and only the main thread's own work is timed; without it the decoder's
// speed paces the loop (decode and upload together per frame).
void movieFrame(benchmark::State& state, bool finish, bool ahead) {
    Renderer& renderer = gPlatform->renderer();
    QuadBatch batch(&renderer);
    std::unique_ptr<MoviePlayer> player;
    QuadVertex quad[4];
    for (auto _ : state) {
        if (!player || player->pollEnd() != 0) {
            state.PauseTiming();
            player.reset();
            player = std::make_unique<MoviePlayer>();
            if (player->build({&renderer, nullptr}, kMovie, /*withSound=*/false, 99) != 0) {
                state.SkipWithError("cannot build the movie");
                break;
            }
            player->run();
            const float u = player->uMax();
            const float v = player->vMax();
            quad[0] = {0, 0, 0xFFFFFFFFu, 0, v};
            quad[1] = {800, 0, 0xFFFFFFFFu, u, v};
            quad[2] = {0, 600, 0xFFFFFFFFu, 0, 0};
            quad[3] = {800, 600, 0xFFFFFFFFu, u, 0};
            state.ResumeTiming();
        }
        if (ahead) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            state.ResumeTiming();
        }
        if (finish) {
            renderer.clear(0xFF000000u);
        }
        player->update(kFrameMs);
        batch.add(player->currentTexture(), BlendMode::Normal, quad);
        batch.flush();
        if (finish) {
            gPlatform->present();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MovieMainThreadShare(benchmark::State& state) {
    movieFrame(state, /*finish=*/false, /*ahead=*/true);
}
BENCHMARK(BM_MovieMainThreadShare)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MovieMainThreadShareWithPresent(benchmark::State& state) {
    movieFrame(state, /*finish=*/true, /*ahead=*/true);
}
BENCHMARK(BM_MovieMainThreadShareWithPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MovieDecodeAndUpload(benchmark::State& state) {
    movieFrame(state, /*finish=*/true, /*ahead=*/false);
}
BENCHMARK(BM_MovieDecodeAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kagami

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    kagami::PlatformOptions options;
    options.headless = true;
    std::unique_ptr<kagami::Platform> platform = kagami::createPlatform(options);
    std::string error;
    if (!platform->init(error) || !platform->createWindow("kagami-bench") ||
        !platform->createRenderer(true)) {
        std::fprintf(stderr, "headless set-up failed: %s\n", error.c_str());
        return 1;
    }
    kagami::gPlatform = platform.get();
    benchmark::RunSpecifiedBenchmarks();
    kagami::gPlatform = nullptr;
    platform->shutdown();
    benchmark::Shutdown();
    return 0;
}
