#include "platform/headless_platform.h"

#include "platform/headless_audio_device.h"

namespace kagami {

void HeadlessPlatform::beginFrame(uint32_t frameNumber) {
    virtualClock_.advance(options_.frameMs);
    SdlPlatform::beginFrame(frameNumber);
}

bool HeadlessPlatform::present() {
    // Nothing to show and nothing to wait for (the virtual clock sets the pace), but the frame
    // is completed like a shown one, and counted when it would have been shown.
    if (!renderer_.finish()) {
        return false;
    }
    ++presents_;
    return true;
}

AudioDevice* HeadlessPlatform::openAudio(std::string&) {
    if (!audio_) {
        audio_ = std::make_unique<HeadlessAudioDevice>();
    }
    return audio_.get();
}

} // namespace kagami
