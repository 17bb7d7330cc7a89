#include "platform/headless_platform.h"

#include "platform/headless_audio_device.h"

namespace kagami {

void HeadlessPlatform::beginFrame(uint32_t frameNumber) {
    virtualClock_.advance(options_.frameMs);
    SdlPlatform::beginFrame(frameNumber);
}

void HeadlessPlatform::present() {
    // Nothing to show and nothing to wait for: the virtual clock sets the pace.
    renderer_.flush();
}

AudioDevice* HeadlessPlatform::openAudio(std::string&) {
    if (!audio_) {
        audio_ = std::make_unique<HeadlessAudioDevice>();
    }
    return audio_.get();
}

} // namespace kagami
