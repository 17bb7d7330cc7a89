#pragma once

#include "platform/audio_device.h"
#include "platform/audio_mixer.h"

#include <cstdint>
#include <vector>

namespace kagami {

// The headless sound device: nothing is played; the caller advances the mix in virtual time
// (the frame loop, by the frame time of each frame) and the device can keep what was mixed for
// a WAV file. The same calls give the same samples on every run. Owned by the headless
// platform; main thread only.
class HeadlessAudioDevice : public AudioDevice {
public:
    HeadlessAudioDevice();

    std::unique_ptr<SoundBuffer> createBuffer(const PcmFormat& format, uint32_t bytes) override;
    bool realTime() const override { return false; }
    void advance(uint32_t ms) override;
    void startRecording() override { recording_ = true; }
    std::vector<int16_t> takeRecording() override;

    // Milliseconds of output mixed so far.
    uint64_t mixedMs() const { return mixedMs_; }

private:
    AudioMixer mixer_;
    uint64_t mixedMs_ = 0;
    bool recording_ = false;
    std::vector<int16_t> recorded_;
    std::vector<int16_t> block_;
};

} // namespace kagami
