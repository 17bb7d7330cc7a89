#pragma once

#include "platform/audio_device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kagami {

// The parts of a RIFF WAV file a sound effect needs: the sample format from the "fmt " chunk
// and the bytes of the "data" chunk. Pure parsing of bytes already read; any thread.
struct WaveFile {
    PcmFormat format;
    std::vector<uint8_t> data;

    // Finds "fmt " from the start of the bytes and "data" after it. Only the first 18 bytes of
    // the format chunk are taken (the rest of a longer chunk is skipped); the format is read as
    // PCM, 16 bits when the file gives 0, the block size and rate rebuilt from channels and
    // bits. Refused, with the reason in error: a missing chunk, a chunk whose length runs past
    // the end of the bytes, a format chunk too short to hold the format, a format other than 8
    // or 16 bits, 1 or 2 channels and a usable rate, no whole sample frame of data.
    static bool parse(const uint8_t* bytes, size_t size, WaveFile& out, std::string& error);
};

} // namespace kagami
