#pragma once

#include "platform/audio_device.h"
#include "platform/sample_converter.h"

#include <cstdint>
#include <memory>

namespace kagami {

// The mixing core both audio devices share: it makes the sound buffers, keeps their play
// cursors and notifications, and sums every sounding buffer (converted to float stereo at the
// output rate, scaled by its volume) into 16-bit stereo with clipping. A real device calls mix()
// from its audio thread, a virtual one from the main thread; all calls are serialised by one
// lock. Buffers keep the core alive, so they may outlive the device that made them.
class AudioMixer {
public:
    AudioMixer(int outputRate, SampleConverterFactory converters);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    std::unique_ptr<SoundBuffer> createBuffer(const PcmFormat& format, uint32_t bytes);

    // Writes frames of interleaved 16-bit stereo output, advancing every playing buffer.
    void mix(int16_t* out, int frames);

    int outputRate() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace kagami
