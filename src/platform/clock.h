#pragma once

#include <cstdint>

namespace kagami {

// The one millisecond clock every time read of the engine goes through: the real system clock
// with a window, a clock that only the frame loop advances when headless.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps like a 32-bit counter.
    virtual uint32_t now() const = 0;
    // Gives up the processor for about ms milliseconds (does nothing on a virtual clock).
    virtual void sleep(uint32_t ms) = 0;
};

// A clock that stands still until advanced; headless runs advance it by a fixed frame time so
// that two runs with the same input produce the same log and pictures.
class VirtualClock : public Clock {
public:
    uint32_t now() const override { return now_; }
    void sleep(uint32_t) override {}
    void advance(uint32_t ms) { now_ += ms; }

private:
    uint32_t now_ = 0;
};

} // namespace kagami
