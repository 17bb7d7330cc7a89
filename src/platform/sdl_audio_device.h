#pragma once

#include "platform/audio_device.h"
#include "platform/audio_mixer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kagami {

// The desktop sound device: SDL's audio output at 44100 Hz, 16-bit stereo, fed by the mixer from
// SDL's audio thread; each buffer is converted to the output format by its own SDL audio
// stream. Owned by the desktop platform for the whole run.
class SdlAudioDevice : public AudioDevice {
public:
    SdlAudioDevice();
    ~SdlAudioDevice() override;

    // Starts the audio subsystem and opens the default output. False with a message when there
    // is no output, or only SDL's dummy driver (which plays nothing).
    bool open(std::string& error);
    void close();

    std::unique_ptr<SoundBuffer> createBuffer(const PcmFormat& format, uint32_t bytes) override;
    bool realTime() const override { return true; }
    void advance(uint32_t) override {}

private:
    static void callback(void* self, uint8_t* stream, int length);

    AudioMixer mixer_;
    uint32_t device_ = 0;
    bool subsystemStarted_ = false;
};

} // namespace kagami
