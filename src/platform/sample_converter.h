#pragma once

#include "platform/audio_device.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kagami {

// Turns one buffer's PCM into float stereo frames at the mixer's output rate. Each playing
// buffer of the mixer owns one; the mixer feeds it from the play cursor and takes what it
// needs. Used under the mixer's lock only.
class SampleConverter {
public:
    virtual ~SampleConverter() = default;
    // Appends source bytes (whole frames of the buffer's format).
    virtual void put(const uint8_t* data, uint32_t bytes) = 0;
    // Output frames that can be taken now.
    virtual int available() = 0;
    // Takes up to frames output frames (left, right interleaved); returns how many.
    virtual int get(float* out, int frames) = 0;
    // The source has ended: what is held back for filtering becomes available.
    virtual void flush() = 0;
    // Drops everything held.
    virtual void clear() = 0;
};

using SampleConverterFactory =
    std::function<std::unique_ptr<SampleConverter>(const PcmFormat& source, int outputRate)>;

} // namespace kagami
