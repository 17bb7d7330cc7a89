/*
 * Turns 8- or 16-bit PCM bytes into float stereo at the output rate. put converts and appends
 * whole source frames, and get maps each output frame n to the source position n * sourceRate /
 * outputRate, copying a frame at an exact position and interpolating two neighbours between them.
 * Afterwards get drops the source frames no later output reaches. firstFrame_ and nextOutput_ keep
 * absolute positions so the integer time base holds across calls; clear resets both.
 */
#include "platform/linear_sample_converter.h"

#include <algorithm>

namespace kagami {

LinearSampleConverter::LinearSampleConverter(const PcmFormat& source, int outputRate)
    : source_(source), outputRate_(static_cast<uint64_t>(outputRate)) {}

void LinearSampleConverter::put(const uint8_t* data, uint32_t bytes) {
    const int bytesPerSample = source_.bitsPerSample / 8;
    const uint32_t frameBytes = static_cast<uint32_t>(source_.blockAlign());
    // Trailing bytes short of a whole frame are ignored.
    const uint32_t count = bytes / frameBytes;
    frames_.reserve(frames_.size() + count * 2);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* frame = data + i * frameBytes;
        float channel[2];
        for (int c = 0; c < source_.channels; ++c) {
            const uint8_t* sample = frame + c * bytesPerSample;
            if (bytesPerSample == 2) {
                // Little-endian signed: bytes 0x00 0x80 give -32768, that is -1.0.
                const auto value = static_cast<int16_t>(sample[0] | (sample[1] << 8));
                channel[c] = static_cast<float>(value) / 32768.0f;
            } else {
                // 8-bit samples are unsigned around 128: 0 gives -1.0 and 255 gives 127/128.
                channel[c] = static_cast<float>(static_cast<int>(sample[0]) - 128) / 128.0f;
            }
        }
        frames_.push_back(channel[0]);
        // A mono source is copied to both channels.
        frames_.push_back(source_.channels == 2 ? channel[1] : channel[0]);
    }
}

// Example: a source at 22050 and output at 44100, n = 3: scaled = 66150, index 1, fraction 22050,
// halfway between source frames 1 and 2.
void LinearSampleConverter::sourcePosition(uint64_t n, uint64_t& index, uint64_t& fraction) const {
    const uint64_t scaled = n * static_cast<uint64_t>(source_.sampleRate);
    index = scaled / outputRate_;
    fraction = scaled % outputRate_;
}

int LinearSampleConverter::available() {
    const uint64_t held = frames_.size() / 2;
    int count = 0;
    for (uint64_t n = nextOutput_;; ++n) {
        uint64_t index = 0;
        uint64_t fraction = 0;
        sourcePosition(n, index, fraction);
        // An exact position needs its own frame only; between two frames it needs both.
        const uint64_t needed = index + (fraction ? 2 : 1);
        // firstFrame_ + held is one past the last source frame held, as an absolute index.
        if (needed > firstFrame_ + held) {
            return count;
        }
        ++count;
    }
}

int LinearSampleConverter::get(float* out, int frames) {
    const int count = std::min(frames, available());
    for (int k = 0; k < count; ++k) {
        uint64_t index = 0;
        uint64_t fraction = 0;
        sourcePosition(nextOutput_ + static_cast<uint64_t>(k), index, fraction);
        // Absolute index minus firstFrame_ gives the frame's offset in frames_, times two for the
        // channels.
        const size_t at = static_cast<size_t>(index - firstFrame_) * 2;
        if (fraction == 0) {
            out[k * 2] = frames_[at];
            out[k * 2 + 1] = frames_[at + 1];
        } else {
            // t lies in [0, 1), as fraction is below outputRate_.
            const float t = static_cast<float>(fraction) / static_cast<float>(outputRate_);
            out[k * 2] = frames_[at] + (frames_[at + 2] - frames_[at]) * t;
            out[k * 2 + 1] = frames_[at + 1] + (frames_[at + 3] - frames_[at + 1]) * t;
        }
    }
    nextOutput_ += static_cast<uint64_t>(count);
    // Drop the source frames no later output frame can reach.
    uint64_t index = 0;
    uint64_t fraction = 0;
    sourcePosition(nextOutput_, index, fraction);
    // Frames before the next output's index go; the frame at index stays, as that output may need
    // it and the next one. The count never exceeds the frames held.
    const uint64_t drop =
        std::min<uint64_t>(index - std::min(index, firstFrame_), frames_.size() / 2);
    if (drop > 0) {
        frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(drop * 2));
        firstFrame_ += drop;
    }
    return count;
}

void LinearSampleConverter::flush() {
    // One silent frame lets the last real frame be interpolated towards silence.
    frames_.push_back(0.0f);
    frames_.push_back(0.0f);
}

void LinearSampleConverter::clear() {
    // Positions restart at 0, so the next put begins a new time base.
    frames_.clear();
    firstFrame_ = 0;
    nextOutput_ = 0;
}

} // namespace kagami
