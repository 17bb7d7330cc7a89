#pragma once

#include <cstdint>

namespace kagami {

// The game modes the frame procedure dispatches on. The values are stored in save data and
// compared as integers, so they stay plain constants.
namespace GameMode {
constexpr int32_t kConstructed = 0;
constexpr int32_t kOpeningMovie = 1;
constexpr int32_t kScenario = 2;
constexpr int32_t kSaveLoad = 3;
constexpr int32_t kConfig = 4;
constexpr int32_t kHistory = 5;
constexpr int32_t kTitle = 6;
constexpr int32_t kCgGallery = 8;
constexpr int32_t kMemories = 9;
constexpr int32_t kMovieRoom = 11;
constexpr int32_t kSoundRoom = 12;
constexpr int32_t kCount = 13;
} // namespace GameMode

} // namespace kagami
