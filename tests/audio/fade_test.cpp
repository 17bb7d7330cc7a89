// Fade-outs of both channel kinds, counted in ticks of virtual time: each tick steps the
// attenuation, and the tick after the bottom stops the sound.
#include "audio/sound_fixtures.h"
#include "audio/sound_rig.h"
#include "audio/stream_sound.h"
#include "audio/volume_table.h"
#include "audio/wave_sound.h"

#include <gtest/gtest.h>

namespace kagami {
namespace {

struct Case {
    bool stream;
    int speed;
    int ticks;
};

TEST(Fade, TicksToSilenceForEverySpeedOfBothKinds) {
    const Case cases[] = {
        {true, 0, 20},  {true, 1, 50},  {true, 2, 100},  {true, 3, 7},
        {false, 0, 14}, {false, 1, 35}, {false, 2, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stream ? "stream" : "wave") << " speed " << c.speed);
        test::SoundRig rig;
        ASSERT_TRUE(test::writeOgg(rig.path("a.ogg"), test::sinePcm(1.0, 440, 0.5), 2));
        test::writeBytes(rig.path("a.wav"), test::wavBytes(test::sinePcm(1.0, 440, 0.5), 2));
        StreamSound stream;
        WaveSound wave;
        stream.attach(&rig.scheduler);
        wave.attach(&rig.scheduler);
        if (c.stream) {
            stream.setLevel(49);
            ASSERT_EQ(stream.open(rig.path("a.ogg")), 0);
            ASSERT_TRUE(stream.play(true));
        } else {
            wave.setLevel(98); // level 99: the last step stays above the floor
            ASSERT_TRUE(wave.load(rig.path("a.wav")));
            ASSERT_TRUE(wave.play(true));
        }
        auto playing = [&] { return c.stream ? stream.isPlaying() : wave.isPlaying(); };
        auto attenuation = [&] { return c.stream ? stream.attenuation() : wave.attenuation(); };
        rig.runFor(100);
        c.stream ? stream.fadeOut(c.speed) : wave.fadeOut(c.speed);

        int changes = 0;
        uint32_t elapsed = 0;
        int32_t last = attenuation();
        rig.runFor(10000, [&] {
            ++elapsed;
            if (attenuation() != last) {
                ++changes;
                last = attenuation();
            }
            return playing();
        });
        EXPECT_FALSE(playing());
        EXPECT_EQ(attenuation(), VolumeTable::kSilence);
        // An effect's first tick repeats the level it already plays at, so it changes nothing.
        EXPECT_EQ(changes, c.stream ? c.ticks : c.ticks - 1);
        // Ticks come a little more than 33 ms apart (a stream's quickest speed: 6 ms, taken
        // at the loop's 8 ms passes).
        const uint32_t period = c.stream && c.speed == 3 ? 6 : 33;
        EXPECT_GT(elapsed, static_cast<uint32_t>(c.ticks) * period);
        EXPECT_LE(elapsed, static_cast<uint32_t>(c.ticks) * (period + 9) + 10);
    }
}

TEST(Fade, EffectRelativeLevelAndItsFadeContinueFromIt) {
    test::SoundRig rig;
    test::writeBytes(rig.path("a.wav"), test::wavBytes(test::sinePcm(1.0, 440, 0.5), 2));
    WaveSound wave;
    wave.attach(&rig.scheduler);
    wave.setLevel(98);
    ASSERT_TRUE(wave.load(rig.path("a.wav")));
    ASSERT_TRUE(wave.play(true));
    wave.setRelativeLevel(0);
    EXPECT_EQ(wave.attenuation(), VolumeTable::kSilence);
    wave.setRelativeLevel(50);
    EXPECT_EQ(wave.attenuation(), VolumeTable::attenuation(99, 50));
    // A play restores the full level: a relative level set before it does not last.
    ASSERT_TRUE(wave.play(true));
    EXPECT_EQ(wave.attenuation(), VolumeTable::attenuation(99));
    // A fade from a relative level of 60 starts from progress 40: 8 steps of 8 reach the bottom.
    wave.setRelativeLevel(60);
    wave.fadeOut(0);
    int changes = 0;
    int32_t last = wave.attenuation();
    rig.runFor(2000, [&] {
        changes += wave.attenuation() != last;
        last = wave.attenuation();
        return wave.isPlaying();
    });
    EXPECT_FALSE(wave.isPlaying());
    EXPECT_EQ(changes, 8);
}

} // namespace
} // namespace kagami
