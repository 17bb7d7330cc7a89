#pragma once

#include "platform/sample_converter.h"

#include <vector>

namespace kagami {

// The headless mixer's converter: 8/16-bit mono or stereo to float stereo, resampled by linear
// interpolation on an exact integer time base, so that a recorded mix is the same on every run
// and a source at the output rate passes through unchanged.
class LinearSampleConverter : public SampleConverter {
public:
    LinearSampleConverter(const PcmFormat& source, int outputRate);

    void put(const uint8_t* data, uint32_t bytes) override;
    int available() override;
    int get(float* out, int frames) override;
    void flush() override;
    void clear() override;

private:
    // The source frame index and the fraction (in output-rate units) of output frame n.
    void sourcePosition(uint64_t n, uint64_t& index, uint64_t& fraction) const;

    PcmFormat source_;
    uint64_t outputRate_;
    std::vector<float> frames_; // held source frames as float stereo
    uint64_t firstFrame_ = 0;   // source index of frames_[0]
    uint64_t nextOutput_ = 0;   // index of the next output frame
};

} // namespace kagami
