#include "scene/quake.h"

#include <cmath>

namespace kagami {

namespace {
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
// The band below a screen shifted upwards is drawn this tall whatever the shift.
constexpr int32_t kBandDepth = 32;
} // namespace

void Quake::start(Direction direction, int32_t durationMs) {
    active_ = true;
    direction_ = direction;
    duration_ = durationMs;
    elapsed_ = 0;
    frequency_ = kFrequency;
    offsetX_ = 0;
    offsetY_ = 0;
}

bool Quake::update(const SceneTiming& timing) {
    offsetX_ = 0;
    offsetY_ = 0;
    if (!active_) {
        return false;
    }
    if (elapsed_ >= duration_) {
        active_ = false;
        return true;
    }
    // The swing's phase steps in whole radians, frequency x 2 times over the duration, which
    // gives the shake its irregular look; its height falls linearly to nothing.
    const int64_t e = elapsed_;
    const int64_t k = (frequency_ * e * 360 / duration_) / 180;
    const double fall = 1.0 - static_cast<double>(e) / duration_;
    const auto offset = static_cast<int32_t>(fall * std::cos(static_cast<double>(k)) * kAmplitude);
    if (direction_ == Direction::Vertical) {
        offsetY_ = offset;
    } else {
        offsetX_ = offset;
    }
    if (!timing.suspended) {
        elapsed_ += timing.frameDelta;
    }
    return false;
}

bool Quake::border(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
    if (!active_) {
        return false;
    }
    if (direction_ == Direction::Vertical) {
        x = 0;
        width = kScreenWidth;
        if (offsetY_ < 0) {
            y = kScreenHeight + offsetY_;
            height = kBandDepth;
        } else {
            y = 0;
            height = offsetY_;
        }
    } else {
        y = 0;
        height = kScreenHeight;
        if (offsetX_ < 0) {
            x = kScreenWidth + offsetX_;
            width = kBandDepth;
        } else {
            x = 0;
            width = offsetX_;
        }
    }
    return width > 0 && height > 0;
}

} // namespace kagami
