#include "scene/raster_wave.h"

#include <cmath>

namespace kagami {

void RasterWave::start(float rowStepDegrees, float maxAmplitudePixels, float durationMs,
                       float fourth, Target target) {
    rowStep = rowStepDegrees;
    maxAmplitude = maxAmplitudePixels;
    remaining = durationMs > 0 ? durationMs : 0;
    amplitude = 0;
    fourthValue = fourth;
    if (target != Target::Characters) {
        backgroundOn = true;
    }
    if (target != Target::Background) {
        charactersOn = true;
    }
}

bool RasterWave::update(const SceneTiming& timing) {
    if (!active() || timing.suspended) {
        return false;
    }
    const auto delta = static_cast<float>(timing.frameDelta);
    // The amplitude is kept in thousandths of a pixel; it stops growing once it passes the
    // full height (it may overshoot by one frame's growth).
    if (maxAmplitude * 1000 > std::fabs(amplitude)) {
        amplitude += maxAmplitude * delta * kGrowthPerMs;
    }
    remaining -= delta;
    if (remaining < 0) {
        backgroundOn = false;
        charactersOn = false;
        return true;
    }
    return false;
}

void RasterWave::rowOffsets(float* out, int count) const {
    const float phase = std::fmod(remaining, 360.0f);
    for (int r = 0; r < count; ++r) {
        const float degrees = phase + static_cast<float>(r) * rowStep;
        out[r] = amplitude * std::sin(degrees * kDegreesToRadians) * 0.001f;
    }
}

} // namespace kagami
