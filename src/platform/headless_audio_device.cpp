/*
 * Mixes sound in virtual time: advance mixes exactly the output frames that fall into the given
 * milliseconds, and after startRecording each mixed block is appended until takeRecording hands
 * the samples over.
 */
#include "platform/headless_audio_device.h"

#include "platform/linear_sample_converter.h"

namespace kagami {

HeadlessAudioDevice::HeadlessAudioDevice()
    : mixer_(kOutputRate, [](const PcmFormat& source, int outputRate) {
          return std::make_unique<LinearSampleConverter>(source, outputRate);
      }) {}

std::unique_ptr<SoundBuffer> HeadlessAudioDevice::createBuffer(const PcmFormat& format,
                                                               uint32_t bytes) {
    return mixer_.createBuffer(format, bytes);
}

void HeadlessAudioDevice::advance(uint32_t ms) {
    // Whole output frames up to each millisecond, so that no rounding drifts over a long run.
    auto framesAt = [](uint64_t at) { return at * kOutputRate / 1000; };
    const uint64_t from = framesAt(mixedMs_);
    mixedMs_ += ms;
    // Frames are floor((t + ms) * rate / 1000) - floor(t * rate / 1000), so the fractions of each
    // step carry over to the next instead of being lost.
    const int frames = static_cast<int>(framesAt(mixedMs_) - from);
    if (frames <= 0) {
        return;
    }
    // Two int16 samples per frame, left and right; block_ is kept between calls to reuse its
    // memory.
    block_.resize(static_cast<size_t>(frames) * 2);
    mixer_.mix(block_.data(), frames);
    if (recording_) {
        recorded_.insert(recorded_.end(), block_.begin(), block_.end());
    }
}

// Swapping leaves recorded_ empty, and recording goes on into it if it was started.
std::vector<int16_t> HeadlessAudioDevice::takeRecording() {
    std::vector<int16_t> taken;
    taken.swap(recorded_);
    return taken;
}

} // namespace kagami
