/*
 * Drives StreamSound through SoundRig's scheduler and recording device and compares the recorded
 * mix, sample for sample, against the same file decoded by test::decodeOgg. Each test attaches a
 * stream to a scheduler, opens a file, plays it and advances time by milliseconds before reading
 * the recording. The last test uses a device that mixes on its own thread and a wall clock
 * instead, so the stream's refills run off the test's thread.
 */
#include "audio/stream_sound.h"

#include "audio/sound_fixtures.h"
#include "audio/sound_rig.h"
#include "audio/volume_table.h"
#include "platform/audio_mixer.h"
#include "platform/linear_sample_converter.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace kagami {
namespace {

using test::SoundRig;

// A tone that changes all the time, so that a repeated or stale stretch cannot pass for the
// right one.
std::vector<int16_t> sweep(double seconds) {
    std::vector<int16_t> pcm;
    const int frames = static_cast<int>(seconds * 44100);
    for (int i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        // The frequency rises from 200 Hz by 900 Hz per second of t, so no two stretches hold the
        // same samples; the right channel is the inverted left at about half height, so swapped
        // channels would also fail.
        const double v = 0.4 * std::sin(2 * M_PI * (200 + 900 * t) * t);
        pcm.push_back(static_cast<int16_t>(v * 32767));
        pcm.push_back(static_cast<int16_t>(-v * 16000));
    }
    return pcm;
}

TEST(StreamSound, SubSecondLoopRepeatsTheSoundWithNoStaleBytes) {
    SoundRig rig;
    ASSERT_TRUE(test::writeOgg(rig.path("short.ogg"), sweep(0.3), 2));
    const std::vector<int16_t> once = test::decodeOgg(rig.path("short.ogg"));
    ASSERT_GT(once.size(), 20000u);

    StreamSound stream;
    ASSERT_EQ(stream.attach(&rig.scheduler), 0);
    stream.setLevel(99); // level 100: the mix holds the decoded samples as they are
    ASSERT_EQ(stream.open(rig.path("short.ogg")), 0);
    ASSERT_TRUE(stream.play(/*loop=*/true));
    rig.runFor(3500);
    EXPECT_TRUE(stream.isPlaying());
    const std::vector<int16_t> mix = rig.device.takeRecording();
    // 3500 ms at 44.1 frames per millisecond is 154350 frames, or 308700 interleaved samples.
    ASSERT_EQ(mix.size(), 3500u * 441 / 10 * 2);
    size_t mismatches = 0;
    for (size_t i = 0; i < mix.size(); ++i) {
        // Indexing one decoded pass modulo its length requires every loop to restart exactly at
        // sample 0, with no gap, overlap or leftover bytes from an earlier refill.
        mismatches += mix[i] != once[i % once.size()];
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(StreamSound, NonLoopingStreamEndsAfterTheHalfWithItsLastSample) {
    SoundRig rig;
    ASSERT_TRUE(test::writeOgg(rig.path("once.ogg"), sweep(1.3), 2));
    const std::vector<int16_t> once = test::decodeOgg(rig.path("once.ogg"));

    StreamSound stream;
    stream.attach(&rig.scheduler);
    stream.setLevel(99);
    ASSERT_EQ(stream.open(rig.path("once.ogg")), 0);
    ASSERT_TRUE(stream.play(/*loop=*/false));
    // The last sample lies in the second half of the buffer: the stream plays on (silence)
    // until that half has played through, at two seconds.
    rig.runFor(1990);
    EXPECT_TRUE(stream.isPlaying());
    // 1990 ms and then 2020 ms bracket the two-second point, so the end is pinned to within 30 ms.
    rig.runFor(30);
    EXPECT_FALSE(stream.isPlaying());
    EXPECT_EQ(stream.getName(), rig.path("once.ogg")) << "no backslash: the whole path is the name";
    EXPECT_EQ(stream.play(false), false) << "the file is closed at the end";

    const std::vector<int16_t> mix = rig.device.takeRecording();
    ASSERT_GT(mix.size(), once.size());
    // The decoded samples come first, unchanged at level 100, and every sample after them is zero.
    EXPECT_TRUE(std::equal(once.begin(), once.end(), mix.begin()));
    EXPECT_TRUE(std::all_of(mix.begin() + static_cast<std::ptrdiff_t>(once.size()), mix.end(),
                            [](int16_t s) { return s == 0; }));
}

TEST(StreamSound, StopReturnsAfterItsOneTickFade) {
    SoundRig rig;
    ASSERT_TRUE(test::writeOgg(rig.path("bgm.ogg"), test::sinePcm(2.5, 440, 0.5), 2));
    StreamSound stream;
    stream.attach(&rig.scheduler);
    ASSERT_EQ(stream.open(rig.path("bgm.ogg")), 0);
    ASSERT_TRUE(stream.play(true));
    rig.runFor(500);
    stream.stop();
    EXPECT_FALSE(stream.isPlaying());
    EXPECT_FALSE(stream.fading());
    EXPECT_EQ(stream.attenuation(), VolumeTable::kSilence);
    // Closed: it opens again and plays again.
    EXPECT_FALSE(stream.play(true));
    EXPECT_EQ(stream.open(rig.path("bgm.ogg")), 0);
    rig.runFor(200);
    const std::vector<int16_t> mix = rig.device.takeRecording();
    // The first 22050 frames are the 500 ms played before the stop; every later frame must be
    // zero, including the 200 ms after the reopen, because open alone does not start playback.
    EXPECT_GT(test::rms(mix, 0, 22050), 1000.0);
    EXPECT_EQ(test::rms(mix, 22050, mix.size() / 2), 0.0) << "silent from the stop on";
}

TEST(StreamSound, RefusesWhatItCannotPlay) {
    SoundRig rig;
    test::writeBytes(rig.path("not.ogg"), std::string(5000, 'x'));
    test::writeBytes(rig.path("cut.ogg"), "OggS");
    ASSERT_TRUE(test::writeOgg(rig.path("ok.ogg"), test::sinePcm(0.5, 440, 0.5), 2));
    StreamSound detached;
    // attach returns -1 for a null scheduler, and open without a successful attach returns -2,
    // distinct from the -1 given for unreadable files.
    EXPECT_EQ(detached.attach(nullptr), -1);
    EXPECT_EQ(detached.open(rig.path("ok.ogg")), -2) << "no device, no buffer";

    StreamSound stream;
    stream.attach(&rig.scheduler);
    EXPECT_EQ(stream.open(rig.path("missing.ogg")), -1);
    EXPECT_EQ(stream.open(rig.path("not.ogg")), -1);
    // A missing file, 5000 bytes of filler and a file holding only the Ogg capture pattern are all
    // refused with -1.
    EXPECT_EQ(stream.open(rig.path("cut.ogg")), -1);
    EXPECT_FALSE(stream.play(true));
    ASSERT_EQ(stream.open(rig.path("ok.ogg")), 0);
    ASSERT_TRUE(stream.play(true));
    EXPECT_EQ(stream.open(rig.path("ok.ogg")), -1) << "a playing channel is not reopened";
    EXPECT_FALSE(stream.play(true));
    stream.fadeOut(0);
    stream.fadeOut(3); // ignored: a fade runs
    rig.runFor(100);
    // fadeOut(0) is still running 100 ms after it started.
    EXPECT_TRUE(stream.fading());
    stream.stop();
    // A fade asked of an idle channel changes nothing, so the next play is not refused.
    stream.fadeOut(0);
    EXPECT_FALSE(stream.fading());
    ASSERT_EQ(stream.open(rig.path("ok.ogg")), 0);
    EXPECT_TRUE(stream.play(false));
}

// A device that plays in real time on a thread of its own, like a desktop output.
class ThreadedDevice : public AudioDevice {
public:
    // The mixer converts each buffer to kOutputRate through a LinearSampleConverter made for the
    // buffer's format; the thread then mixes 441 frames every 10 ms and records the peak absolute
    // sample until quit_ is set.
    ThreadedDevice()
        : mixer_(kOutputRate, [](const PcmFormat& source, int rate) {
              return std::make_unique<LinearSampleConverter>(source, rate);
          }) {
        thread_ = std::thread([this] {
            std::vector<int16_t> block(441 * 2);
            while (!quit_.load()) {
                mixer_.mix(block.data(), 441);
                for (int16_t s : block) {
                    // Only this thread writes loudest_, so the separate load and store keep a
                    // running maximum that the test thread reads.
                    loudest_.store(std::max<int>(loudest_.load(), std::abs(s)));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    // quit_ must be set before the join or the loop never ends; joining here also keeps mixer_
    // alive until the thread has stopped.
    ~ThreadedDevice() override {
        quit_.store(true);
        thread_.join();
    }
    std::unique_ptr<SoundBuffer> createBuffer(const PcmFormat& format, uint32_t bytes) override {
        return mixer_.createBuffer(format, bytes);
    }
    bool realTime() const override { return true; }
    void advance(uint32_t) override {}
    int loudest() const { return loudest_.load(); }

private:
    AudioMixer mixer_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::atomic<int> loudest_{0};
};

class SteadyClock : public Clock {
public:
    // Only the differences between readings matter, because the count is cut to 32 bits.
    uint32_t now() const override {
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
    void sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TEST(StreamSound, WithARealDeviceDecodingRunsOffTheMainThread) {
    test::GameFixture files("sound-threads");
    const std::string path = (files.dir() / "bgm.ogg").string();
    ASSERT_TRUE(test::writeOgg(path, test::sinePcm(1.5, 440, 0.5), 2));
    ThreadedDevice device;
    SteadyClock clock;
    SoundScheduler scheduler(&device, &clock);
    ASSERT_TRUE(scheduler.threaded());

    StreamSound stream;
    stream.attach(&scheduler);
    ASSERT_EQ(stream.open(path), 0);
    ASSERT_TRUE(stream.play(true));
    // Play until the mix has carried the music, through at least one refill.
    for (int i = 0; i < 300 && device.loudest() < 8000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The 0.5-amplitude tone peaks near 16000, so passing 8000 shows the music has reached the
    // mix; the extra 1.2 s carries playback past the 1.5 s loop point.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_GT(device.loudest(), 8000);
    EXPECT_TRUE(stream.isPlaying());
    stream.stop(); // waits for the playback thread's one-tick fade
    EXPECT_FALSE(stream.isPlaying());
    EXPECT_EQ(stream.attenuation(), VolumeTable::kSilence);
    // The stream must report no decoding on the main thread once its playback ran on the
    // scheduler's threads.
    EXPECT_FALSE(stream.decodedOnMainThread());
}

} // namespace
} // namespace kagami
