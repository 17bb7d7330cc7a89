#pragma once

#include "core/frame_schedule.h"

#include <cstdint>

namespace kagami {

class CADV;

// Decides how long the frame loop sleeps after a frame. While anything moves the loop runs at
// the display's pace (or about 60 frames a second where presenting does not wait for the
// display); once the picture has stood still for a moment and nothing is scheduled, it sleeps
// until input arrives or the next scheduled change is due. Owned by the main loop; called once
// per frame with the game's clock.
class FramePacer {
public:
    // The frame period where nothing else paces the loop.
    static constexpr uint32_t kFrameMs = 16;
    // Frames keep coming this long after the picture last changed, for animations that do not
    // change it on every frame and did not say so.
    static constexpr uint32_t kSettleMs = 250;
    // The longest sleep: a change nobody scheduled is shown at most this late.
    static constexpr uint32_t kLongestSleepMs = 250;

    // Milliseconds to wait for input before the next frame. frameStart is the clock when the
    // frame began, now after it was presented; presented tells whether the picture changed;
    // pacedByDisplay whether presenting waited for the display's retrace.
    uint32_t afterFrame(uint32_t frameStart, uint32_t now, bool presented, bool pacedByDisplay,
                        const FrameSchedule& schedule);

private:
    bool seenChange_ = false;
    uint32_t lastChange_ = 0;
};

// Adds to schedule what the game object's own state waits for: the interpreter about to run, a
// scene transition or screen effect, typing, skip and auto mode (every frame), and the end of a
// script wait (at its time). now is the game's clock.
void ScheduleGameState(const CADV& game, uint32_t now, FrameSchedule& schedule);

} // namespace kagami
