#include "app/frame_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kagami {
namespace {

TEST(FramePacerTest, SleepsOnlyOnceThePictureStandsStillAndNothingIsScheduled) {
    struct Case {
        const char* name;
        uint32_t sinceChange; // ms from the last presented frame to this frame's start
        uint32_t frameSpent;  // ms this frame took
        bool presented;       // this frame showed a new picture
        bool paced;           // presenting waited for the display
        bool animating;       // something asked for the next frame
        int64_t wakeIn;       // ms from the frame's end to a scheduled change, < -1000: none
        uint32_t expected;
    };
    const std::vector<Case> cases = {
        {"changing picture, nothing paces", 0, 4, true, false, false, -2000, 12},
        {"changing picture, the display paced it", 0, 4, true, true, false, -2000, 0},
        {"frame longer than a period", 0, 40, true, false, false, -2000, 0},
        {"still for a moment: frames go on", 100, 2, false, false, false, -2000, 14},
        {"animating but nothing changed", 1000, 2, false, true, true, -2000, 14},
        {"still and nothing scheduled", 1000, 2, false, false, false, -2000, 250},
        {"still until a timer", 1000, 2, false, false, false, 120, 120},
        {"still with a timer far off", 1000, 2, false, false, false, 5000, 250},
        {"timer already due", 1000, 2, false, false, false, -5, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock starts just below its wrap, so every comparison crosses it.
        const uint32_t base = 0xFFFFFF00u;
        FramePacer pacer;
        FrameSchedule schedule;
        // One presented frame sets when the picture last changed.
        pacer.afterFrame(base, base, /*presented=*/true, /*pacedByDisplay=*/false, schedule);
        const uint32_t start = base + c.sinceChange;
        const uint32_t end = start + c.frameSpent;
        if (c.animating) {
            schedule.animating();
        }
        if (c.wakeIn > -1000) {
            schedule.wakeAt(end + static_cast<uint32_t>(c.wakeIn));
        }
        EXPECT_EQ(pacer.afterFrame(start, end, c.presented, c.paced, schedule), c.expected);
    }
}

TEST(FrameScheduleTest, TheEarliestWakeWins) {
    FrameSchedule schedule;
    schedule.wakeAt(0xFFFFFFF0u + 50); // past the wrap
    schedule.wakeAt(0xFFFFFFF0u);
    schedule.wakeAt(0xFFFFFFF0u + 10);
    EXPECT_TRUE(schedule.hasWake());
    EXPECT_EQ(schedule.wakeTime(), 0xFFFFFFF0u);
    schedule.clear();
    EXPECT_FALSE(schedule.hasWake());
    EXPECT_FALSE(schedule.isAnimating());
}

} // namespace
} // namespace kagami
