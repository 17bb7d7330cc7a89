#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kagami {

// Writes interleaved 16-bit PCM as a RIFF WAV file (the headless run's recorded mix), through a
// temporary file renamed over the target. False when it cannot be written.
bool writeWavFile(const std::string& path, const std::vector<int16_t>& samples, int channels,
                  int sampleRate);

} // namespace kagami
