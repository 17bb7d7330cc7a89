/*
 * Turns a channel level and a fade's progress into an attenuation, and volume settings into levels
 * by clamped table lookup.
 */
#include "audio/volume_table.h"

#include <algorithm>
#include <cmath>

namespace kagami {
namespace {

constexpr int kBgm[VolumeTable::kSettingCount] = {0, 30, 36, 42, 48, 54, 60, 66, 72};
constexpr int kEffect[VolumeTable::kSettingCount] = {0, 30, 40, 50, 60, 70, 80, 90, 98};

} // namespace

int32_t VolumeTable::attenuation(float level, float progress) {
    const double product = static_cast<double>(level) / 100.0 * (100.0 - progress) / 100.0;
    if (!(product > 0.0)) {
        return kSilence;
    }
    // Natural logarithm on purpose: the game's fades and levels are tuned to this curve.
    const double value = std::trunc(2000.0 * std::log(product));
    return static_cast<int32_t>(std::clamp(value, static_cast<double>(kSilence), 0.0));
}

int VolumeTable::bgm(int setting) {
    return kBgm[std::clamp(setting, 0, kSettingCount - 1)];
}

int VolumeTable::effect(int setting) {
    return kEffect[std::clamp(setting, 0, kSettingCount - 1)];
}

} // namespace kagami
