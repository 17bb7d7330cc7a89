// The main thread's cost of sound per frame with music, eight effects and a voice playing: with
// a device that mixes on its own thread (the desktop case, where decoding and mixing stay off
// the main thread) and with the headless device, whose mix and refills run on the main thread.
#include "audio/sound_channels.h"
#include "audio/sound_fixtures.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/headless_audio_device.h"
#include "platform/linear_sample_converter.h"
#include "save/system_data.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <thread>

namespace kagami {
namespace {

// A real-time device: mixes 10 ms blocks on its own thread.
class ThreadedDevice : public AudioDevice {
public:
    ThreadedDevice()
        : mixer_(kOutputRate, [](const PcmFormat& source, int rate) {
              return std::make_unique<LinearSampleConverter>(source, rate);
          }) {
        thread_ = std::thread([this] {
            std::vector<int16_t> block(441 * 2);
            while (!quit_.load()) {
                mixer_.mix(block.data(), 441);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~ThreadedDevice() override {
        quit_.store(true);
        thread_.join();
    }
    std::unique_ptr<SoundBuffer> createBuffer(const PcmFormat& format, uint32_t bytes) override {
        return mixer_.createBuffer(format, bytes);
    }
    bool realTime() const override { return true; }
    void advance(uint32_t) override {}

private:
    AudioMixer mixer_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
};

class SteadyClock : public Clock {
public:
    uint32_t now() const override {
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
    void sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Sound files for the run, made once.
struct Files {
    Files() {
        dir = std::filesystem::temp_directory_path() / "kagami-sound-bench";
        std::filesystem::create_directories(dir);
        test::writeOgg((dir / "music.ogg").string(), test::sinePcm(3.0, 440, 0.3), 2);
        test::writeOgg((dir / "voice.ogg").string(), test::sinePcm(2.0, 220, 0.3, 1, 22050), 1,
                       22050);
        test::writeBytes((dir / "effect.wav").string(),
                         test::wavBytes(test::sinePcm(0.5, 880, 0.1), 2));
    }
    ~Files() { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

const Files& files() {
    static Files f;
    return f;
}

void startEverything(SoundChannels& channels) {
    channels.bgm().open(files().path("music.ogg"));
    channels.bgm().play(/*loop=*/true);
    for (int slot = 0; slot < SoundChannels::kSeCount; ++slot) {
        channels.se(slot).load(files().path("effect.wav"));
        channels.se(slot).play(/*loop=*/true);
    }
    channels.voice(0).open(files().path("voice.ogg"));
    channels.voice(0).play(/*loop=*/true);
}

void BM_SoundFrameWithRealDevice(benchmark::State& state) {
    ThreadedDevice device;
    SteadyClock clock;
    SystemData settings;
    settings.resetSystemData();
    SoundChannels channels;
    channels.attach(&device, &clock, &settings);
    startEverything(channels);
    for (auto _ : state) {
        // What a frame does with sound: catch up (nothing with a real device) and look at it.
        channels.advance();
        benchmark::DoNotOptimize(channels.bgm().isPlaying() && channels.se(7).isPlaying() &&
                                 channels.voice(0).isPlaying());
    }
    channels.release();
}
BENCHMARK(BM_SoundFrameWithRealDevice);

void BM_SoundFrameHeadless(benchmark::State& state) {
    HeadlessAudioDevice device;
    VirtualClock clock;
    SystemData settings;
    settings.resetSystemData();
    SoundChannels channels;
    channels.attach(&device, &clock, &settings);
    startEverything(channels);
    for (auto _ : state) {
        clock.advance(16);
        channels.advance(); // 16 ms of mix, refills and fade passes
    }
    channels.release();
}
BENCHMARK(BM_SoundFrameHeadless)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kagami

BENCHMARK_MAIN();
