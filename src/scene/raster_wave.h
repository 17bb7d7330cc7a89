#pragma once

#include "scene/scene_timing.h"

#include <cstdint>

namespace kagami {

// The horizontal sine wave of "@bg_raster", "@chr_raster" and "@all_raster": one set of
// parameters and one clock shared by the background and the character layers. Owned by the game
// object; its owner calls update once per frame before the layers draw, and each waving layer
// asks rowOffsets for the shift of its tile rows.
class RasterWave {
public:
    // Which layers a command sets waving.
    enum class Target { Background, Characters, Both };

    // The wave grows by this share of maxAmplitude per millisecond (in thousandths of a pixel),
    // so it reaches its full height after ten seconds.
    static constexpr float kGrowthPerMs = 0.1f;
    static constexpr float kDegreesToRadians = 0.017453289f;

    // Starts (or restarts) the wave: rowStep degrees per tile row, maxAmplitude pixels at full
    // height, durationMs until it stops; the amplitude starts again from 0. `fourth` is kept but
    // changes nothing visible. The target's flags are turned on; a flag of the other layer that
    // is already on stays on. A duration of 0 or less ends the wave on the next frame.
    void start(float rowStepDegrees, float maxAmplitudePixels, float durationMs, float fourth,
               Target target);

    // Advances the wave by the frame time while either flag is on (no speed setting or skip
    // applies; a suspended frame does not advance). Returns true on the frame the wave ends:
    // both flags are then off and the caller clears sceneBusy.
    bool update(const SceneTiming& timing);

    bool active() const { return backgroundOn || charactersOn; }

    // The horizontal shift in pixels of tile rows 0..count-1: row r is shifted by
    // amplitude x sin((remaining mod 360 + r x rowStep) degrees) / 1000. A layer of R tile rows
    // asks for R + 1 values: each tile's top edge takes its row's shift, its bottom edge the
    // next row's.
    void rowOffsets(float* out, int count) const;

    bool backgroundOn = false;
    bool charactersOn = false;
    float rowStep = 0;      // degrees per tile row
    float maxAmplitude = 0; // pixels
    float amplitude = 0;    // thousandths of a pixel, grows towards maxAmplitude x 1000
    float remaining = 0;    // milliseconds
    float fourthValue = 0;  // stored by the commands, read by nothing
    float reserved = 0;
};

} // namespace kagami
