/*
 * Tests RasterWave, the effect that shifts each row along a sine, by stepping it one frame at a
 * time with a SceneTiming. The first test checks four things. The wave ends after its duration
 * whatever the effect speed or skip mode. A suspended wave never ends. Ending clears both layer
 * flags. A later start for one layer keeps the other layer on. The second test samples the row
 * offsets at set times to check the sine's amplitude and phase.
 */
#include "scene/raster_wave.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kagami {
namespace {

using Target = RasterWave::Target;

TEST(RasterWaveTest, EndsAfterItsDurationWhateverTheSpeedSetting) {
    struct Case {
        const char* what;
        Target target;
        float duration;
        int32_t effectSpeed;
        bool skip;
        bool suspended;
        int endsAfterMs; // frame time passed until the end (within two frames); -1: never
    };
    const Case cases[] = {
        {"normal", Target::Background, 2000, 0, false, false, 2000},
        {"fast is ignored", Target::Both, 2000, 1, false, false, 2000},
        {"none is ignored", Target::Characters, 2000, 2, false, false, 2000},
        {"skip is ignored", Target::Both, 2000, 0, true, false, 2000},
        {"zero duration", Target::Background, 0, 0, false, false, 0},
        {"negative duration", Target::Background, -40, 0, false, false, 0},
        {"suspended", Target::Both, 2000, 0, false, true, -1},
    };
    constexpr int kFrameMs = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RasterWave wave;
        // The target alone decides which of the two layer flags start sets, as the next two checks
        // show.
        wave.start(/*rowStep=*/10, /*maxAmplitude=*/3, c.duration, /*fourth=*/1, c.target);
        EXPECT_EQ(wave.backgroundOn, c.target != Target::Characters);
        EXPECT_EQ(wave.charactersOn, c.target != Target::Background);
        SceneTiming timing;
        timing.frameDelta = kFrameMs;
        timing.effectSpeed = c.effectSpeed;
        timing.skipMode = c.skip;
        timing.suspended = c.suspended;
        int endedAfter = -1;
        // Here passed is the frame time after this frame's update. The loop gives up at 5000 ms,
        // leaving endedAfter at -1 when update never reports an end.
        for (int passed = kFrameMs; passed <= 5000; passed += kFrameMs) {
            if (wave.update(timing)) {
                endedAfter = passed;
                break;
            }
        }
        if (c.endsAfterMs < 0) {
            EXPECT_EQ(endedAfter, -1);
            EXPECT_TRUE(wave.active());
            continue;
        }
        EXPECT_GE(endedAfter, c.endsAfterMs);
        EXPECT_LE(endedAfter, c.endsAfterMs + 2 * kFrameMs);
        EXPECT_FALSE(wave.backgroundOn);
        EXPECT_FALSE(wave.charactersOn);
        EXPECT_FALSE(wave.update(timing)); // an ended wave reports its end once
    }

    // A command for one layer leaves the other layer's wave running.
    RasterWave wave;
    wave.start(10, 3, 1000, 0, Target::Characters);
    // Starting a Background wave after a Characters one keeps charactersOn set.
    wave.start(20, 4, 1000, 0, Target::Background);
    EXPECT_TRUE(wave.charactersOn);
    EXPECT_TRUE(wave.backgroundOn);
}

TEST(RasterWaveTest, RowsShiftAlongASineThatGrowsToFullHeightInTenSeconds) {
    // Checkpoints every multiple of 1800 ms keep the phase (remaining mod 360) at 90 degrees;
    // 45 degrees per row puts rows 0, 2 and 4 at the crest, the middle and the trough.
    struct Case {
        int elapsedMs;
        int row;
        float shift; // px
    };
    // Rows 1, 3 and 5 sit 45 degrees off a crest or trough, hence the factor sqrt(0.5). The
    // amplitude grows as 4 x elapsed / 10000: 0.72 at 1800 ms, 1.44 at 3600 ms, and capped at 4 by
    // 10800 ms.
    const float half = std::sqrt(0.5f);
    const Case cases[] = {
        {1800, 0, 0.72f},         {1800, 2, 0},  {1800, 4, -0.72f}, {3600, 1, 1.44f * half},
        {3600, 3, -1.44f * half}, {10800, 0, 4}, {10800, 4, -4},    {10800, 5, -4 * half},
    };
    RasterWave wave;
    wave.start(/*rowStep=*/45, /*maxAmplitude=*/4, /*duration=*/11250, /*fourth=*/9,
               Target::Background);
    SceneTiming timing;
    timing.frameDelta = 20;
    // The fast speed is set, yet the checkpoints follow plain frame time, so the wave's clock must
    // ignore it.
    timing.effectSpeed = SceneTiming::kEffectFast;
    int elapsed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapsedMs << " ms, row " << c.row);
        for (; elapsed < c.elapsedMs; elapsed += timing.frameDelta) {
            // The duration of 11250 ms lies past the last checkpoint at 10800 ms, so no update may
            // report an end.
            ASSERT_FALSE(wave.update(timing));
        }
        float offsets[6];
        wave.rowOffsets(offsets, 6);
        EXPECT_NEAR(offsets[c.row], c.shift, 1e-3);
    }
}

} // namespace
} // namespace kagami
