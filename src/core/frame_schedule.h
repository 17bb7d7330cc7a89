#pragma once

#include <cstdint>

namespace kagami {

// When the game next needs a frame. The frame loop clears it at the start of every frame; the
// parts of the game that run during the frame say what they wait for: animating() when the
// picture moves on every frame (a transition, typing), wakeAt() for a change due at a clock
// time (the end of a wait, a blink). A frame whose picture did not change and that asked for
// neither lets the loop sleep until input arrives. Owned by the game object; main thread only.
class FrameSchedule {
public:
    void clear() {
        animating_ = false;
        hasWake_ = false;
    }
    // The next frame is wanted as soon as the display allows.
    void animating() { animating_ = true; }
    // Something changes at clock time `time` (milliseconds of the game's clock); the earliest
    // of several requests wins. Compared across the clock's 32-bit wrap.
    void wakeAt(uint32_t time) {
        if (!hasWake_ || static_cast<int32_t>(time - wake_) < 0) {
            wake_ = time;
        }
        hasWake_ = true;
    }

    bool isAnimating() const { return animating_; }
    bool hasWake() const { return hasWake_; }
    uint32_t wakeTime() const { return wake_; }

private:
    bool animating_ = false;
    bool hasWake_ = false;
    uint32_t wake_ = 0;
};

} // namespace kagami
