#pragma once

#include "scene/scene_timing.h"

#include <cstdint>

namespace kagami {

// The screen quake of "@effect_quake": the background and the characters are drawn shifted by
// an offset that swings up to 8 pixels and shrinks to nothing over the duration, and a black
// band covers the edge the shift uncovers. Owned by the game object; the scenario's drawing
// procedure calls update once per frame before the layers draw and asks for the offsets.
class Quake {
public:
    enum class Direction : int32_t { Vertical = 0, Horizontal = 1 };

    // The swing's largest offset in pixels, at the start of the quake.
    static constexpr int32_t kAmplitude = 8;
    static constexpr int32_t kFrequency = 20;

    // Starts (or restarts) a quake of durationMs. A duration of 0 or less ends on the next
    // frame.
    void start(Direction direction, int32_t durationMs);

    // Sets this frame's offsets from the elapsed time, then advances it by the frame time (no
    // speed setting or skip applies; a suspended frame stands still). Returns true on the frame
    // the quake ends: the offsets are then 0 and the caller clears sceneBusy.
    bool update(const SceneTiming& timing);

    // The black band over the uncovered edge: false when nothing needs covering.
    bool border(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;

    bool active() const { return active_; }
    Direction direction() const { return direction_; }
    int32_t offsetX() const { return offsetX_; }
    int32_t offsetY() const { return offsetY_; }

private:
    bool active_ = false;
    Direction direction_ = Direction::Vertical;
    int32_t duration_ = 0;
    int32_t elapsed_ = 0;
    int32_t frequency_ = kFrequency;
    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
};

} // namespace kagami
