#pragma once

#include <cstdint>

namespace kagami {

// What the scene animations need to know about the frame to advance their clocks: the frame
// time and the settings and states that scale or halt it. The game object fills one per frame
// and hands it to every layer's update before drawing.
struct SceneTiming {
    // The effect-speed setting as stored in the system data.
    static constexpr int32_t kEffectNormal = 0;
    static constexpr int32_t kEffectFast = 1;
    static constexpr int32_t kEffectNone = 2;

    int32_t frameDelta = 0; // milliseconds since the previous frame
    int32_t effectSpeed = kEffectNormal;
    bool skipMode = false;
    bool endingSequence = false; // after "@ending_start": crossfades run on plain time
    bool suspended = false;      // a confirmation box (or a screen procedure) holds the scene

    // The frame time doubled under the fast setting.
    int32_t fastDelta() const { return effectSpeed == kEffectFast ? frameDelta * 2 : frameDelta; }
    // Effects that honour the settings finish at once under "none" or while skipping.
    bool skipsEffects() const { return effectSpeed == kEffectNone || skipMode; }
};

} // namespace kagami
