#pragma once

#include <cstdint>

namespace kagami {

// The volume law and the setting tables. A channel level (1 to 100) and a fade's progress
// (0 to 99) give an attenuation in hundredths of a decibel through the natural logarithm; the
// 0-to-8 volume settings of the configuration map to channel levels through one table for
// music and one for effects, voices and movies. Pure functions, any thread.
class VolumeTable {
public:
    static constexpr int kSettingCount = 9;
    static constexpr int32_t kSilence = -10000;

    // 2000 * ln(level/100 * (100 - progress)/100), truncated toward zero and clamped to
    // kSilence .. 0. A product of 0 or less (progress 100 and more) gives kSilence.
    static int32_t attenuation(float level, float progress = 0.0f);

    // The value a volume setting gives to setLevel (which adds 1): the music table and the table
    // of effects, system sounds, voices and movies. Settings outside 0..8 are clamped.
    static int bgm(int setting);
    static int effect(int setting);
};

} // namespace kagami
