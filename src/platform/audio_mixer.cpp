/*
 * Implements the mixing core shared by both audio devices. Each buffer adds itself to the shared
 * State when built and removes itself when destroyed, and every call takes State's one lock. mix()
 * holds that lock while it zeroes a float stereo sum. Each registered buffer then feeds raw PCM
 * from its cursor into its own sample converter and adds the converted frames, scaled by its gain,
 * into the sum. The sum is then scaled to 16-bit with clipping. A notification is a bit in a mask,
 * raised only when the cursor lands exactly on its offset, so feeding stops at each offset.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace kagami {

// createBuffer refuses any format that fails this check, so every buffer has a block size of at
// least 1 byte.
bool PcmFormat::valid() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           sampleRate >= 1000 && sampleRate <= 192000;
}

namespace {

class MixerBuffer;

// raised_ keeps one bit per notification index, and setNotifications keeps only the first
// kMaxNotifications offsets.
constexpr int kMaxNotifications = 8;

} // namespace

// Shared through shared_ptr by the mixer and every buffer it made. buffers holds raw pointers,
// which stay valid because each buffer removes itself under the lock in its destructor. sum and
// scratch are kept between mixes, so they reallocate only when a mix asks for more frames than
// before.
struct AudioMixer::State {
    std::mutex lock;
    int outputRate = AudioDevice::kOutputRate;
    SampleConverterFactory converters;
    std::vector<MixerBuffer*> buffers;
    std::vector<float> scratch;
    std::vector<float> sum;
};

namespace {

class MixerBuffer : public SoundBuffer {
public:
    // The data starts as silence. The converter runs from this buffer's format to the output rate.
    // Registration is the last step, so a mix on another thread never sees a buffer that is half
    // built.
    MixerBuffer(std::shared_ptr<AudioMixer::State> state, const PcmFormat& format, uint32_t bytes)
        : state_(std::move(state)), format_(format), data_(bytes, silenceByte()),
          converter_(state_->converters(format, state_->outputRate)) {
        std::lock_guard guard(state_->lock);
        state_->buffers.push_back(this);
    }
    // Once this returns, no mix can still be reading the buffer, because removal happens under the
    // same lock mix() holds.
    ~MixerBuffer() override {
        std::lock_guard guard(state_->lock);
        auto& list = state_->buffers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    const PcmFormat& format() const override { return format_; }
    uint32_t size() const override { return static_cast<uint32_t>(data_.size()); }

    bool write(uint32_t offset, const uint8_t* data, uint32_t bytes) override {
        std::lock_guard guard(state_->lock);
        // inside() compares bytes with the room left after offset instead of computing offset +
        // bytes, so a huge offset or length cannot wrap the 32-bit sum.
        if (!inside(offset, bytes)) {
            return false;
        }
        std::copy(data, data + bytes, data_.begin() + offset);
        return true;
    }
    bool clear(uint32_t offset, uint32_t bytes) override {
        std::lock_guard guard(state_->lock);
        if (!inside(offset, bytes)) {
            return false;
        }
        std::fill(data_.begin() + offset, data_.begin() + offset + bytes, silenceByte());
        return true;
    }

    // Raising at the cursor on start means a notification at offset 0 fires on the first play of a
    // new buffer. Calling play on a buffer that is already playing only changes looping.
    void play(bool looping) override {
        std::lock_guard guard(state_->lock);
        looping_ = looping;
        if (!playing_) {
            playing_ = true;
            raiseAt(cursor_);
        }
    }
    // Clearing the converter drops frames that were converted but not yet mixed, so a stopped
    // buffer is silent from the next mix on.
    void stop() override {
        std::lock_guard guard(state_->lock);
        playing_ = false;
        converter_->clear();
    }
    bool isPlaying() const override {
        std::lock_guard guard(state_->lock);
        return playing_;
    }
    // An offset equal to size is accepted; the next feed wraps the cursor to 0. Example: 16-bit
    // stereo (block 4), offset 10 becomes 8.
    bool setPosition(uint32_t offset) override {
        std::lock_guard guard(state_->lock);
        if (offset > data_.size()) {
            return false;
        }
        const uint32_t block = static_cast<uint32_t>(format_.blockAlign());
        cursor_ = offset / block * block;
        converter_->clear();
        return true;
    }
    uint32_t position() const override {
        std::lock_guard guard(state_->lock);
        return cursor_;
    }

    void setVolume(int32_t hundredthsDb) override {
        std::lock_guard guard(state_->lock);
        volume_ = std::clamp(hundredthsDb, -10000, 0);
        // Example: -2000 gives a gain of 10^-1 = 0.1, and -10000 gives 10^-5.
        gain_ = static_cast<float>(std::pow(10.0, volume_ / 2000.0));
    }
    int32_t volume() const override {
        std::lock_guard guard(state_->lock);
        return volume_;
    }

    void setNotifications(const std::vector<uint32_t>& offsets) override {
        std::lock_guard guard(state_->lock);
        notifyOffsets_.assign(
            offsets.begin(), offsets.begin() + std::min<size_t>(offsets.size(), kMaxNotifications));
        raised_ = 0;
    }
    // Returns the lowest raised index first. With 1 and 3 raised, successive calls return 1, then
    // 3, then -1.
    int takeNotification() override {
        std::lock_guard guard(state_->lock);
        for (int i = 0; i < static_cast<int>(notifyOffsets_.size()); ++i) {
            if (raised_ & (1u << i)) {
                raised_ &= ~(1u << i);
                return i;
            }
        }
        return -1;
    }

    // Adds this buffer's next frames into sum (under the mixer's lock).
    void mixInto(float* sum, float* scratch, int frames) {
        // A buffer that stopped at its end may still hold flushed frames in its converter. Those
        // frames are mixed out before the buffer goes quiet.
        if (!playing_ && converter_->available() == 0) {
            return;
        }
        const uint32_t block = static_cast<uint32_t>(format_.blockAlign());
        const uint32_t size = static_cast<uint32_t>(data_.size());
        int guard = 0;
        // The guard allows at most 63 feeds per mix, which bounds the work when dense notification
        // offsets cut the data into many short pieces.
        while (playing_ && converter_->available() < frames && ++guard < 64) {
            // Feed about what the output still needs, stopping at notification offsets so
            // that each is raised when the cursor reaches it.
            const int missing = frames - converter_->available();
            // This is the source frames needed, rounded up, plus 2. Example: 100 missing output
            // frames at 44100 from a 22050 source gives (2205000 + 44099) / 44100 = 50, so 52
            // frames are wanted.
            const uint64_t wanted =
                (static_cast<uint64_t>(missing) * static_cast<uint64_t>(format_.sampleRate) +
                 static_cast<uint64_t>(state_->outputRate) - 1) /
                    static_cast<uint64_t>(state_->outputRate) +
                2;
            uint32_t end = static_cast<uint32_t>(
                std::min<uint64_t>(size, cursor_ + std::max<uint64_t>(wanted, 1) * block));
            // Only offsets strictly ahead of the cursor cut the piece. An offset at the cursor was
            // already raised when the cursor reached it.
            for (uint32_t offset : notifyOffsets_) {
                if (offset > cursor_ && offset < end) {
                    end = offset;
                }
            }
            converter_->put(data_.data() + cursor_, end - cursor_);
            cursor_ = end;
            // A buffer that does not loop stops at its end with the cursor at 0. Its converter is
            // flushed so that the last source frames still come out.
            if (cursor_ >= size) {
                cursor_ = 0;
                if (!looping_) {
                    playing_ = false;
                    converter_->flush();
                }
            }
            if (playing_) {
                raiseAt(cursor_);
            }
        }
        // got can be less than frames when the buffer ran dry. The rest of sum keeps what the
        // other buffers added. Samples are interleaved stereo, hence got * 2.
        const int got = converter_->get(scratch, frames);
        for (int i = 0; i < got * 2; ++i) {
            sum[i] += scratch[i] * gain_;
        }
    }

private:
    bool inside(uint32_t offset, uint32_t bytes) const {
        return offset <= data_.size() && bytes <= data_.size() - offset;
    }
    uint8_t silenceByte() const { return format_.bitsPerSample == 8 ? 0x80 : 0x00; }
    void raiseAt(uint32_t offset) {
        for (size_t i = 0; i < notifyOffsets_.size(); ++i) {
            if (notifyOffsets_[i] == offset) {
                raised_ |= 1u << i;
            }
        }
    }

    std::shared_ptr<AudioMixer::State> state_;
    PcmFormat format_;
    std::vector<uint8_t> data_;
    std::unique_ptr<SampleConverter> converter_;
    uint32_t cursor_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    int32_t volume_ = 0;
    float gain_ = 1.0f;
    std::vector<uint32_t> notifyOffsets_;
    uint32_t raised_ = 0;
};

} // namespace

AudioMixer::AudioMixer(int outputRate, SampleConverterFactory converters)
    : state_(std::make_shared<State>()) {
    state_->outputRate = outputRate;
    state_->converters = std::move(converters);
}

AudioMixer::~AudioMixer() = default;

int AudioMixer::outputRate() const {
    return state_->outputRate;
}

std::unique_ptr<SoundBuffer> AudioMixer::createBuffer(const PcmFormat& format, uint32_t bytes) {
    if (!format.valid()) {
        return nullptr;
    }
    const uint32_t block = static_cast<uint32_t>(format.blockAlign());
    // Example: for 16-bit stereo (block 4), 1001 bytes become 1000, and 3 bytes become 0, which
    // returns null.
    bytes = bytes / block * block;
    if (bytes == 0) {
        return nullptr;
    }
    return std::make_unique<MixerBuffer>(state_, format, bytes);
}

void AudioMixer::mix(int16_t* out, int frames) {
    // The lock covers the whole mix, so buffer calls from other threads fall between mixes and
    // never inside one.
    std::lock_guard guard(state_->lock);
    State& s = *state_;
    s.sum.assign(static_cast<size_t>(frames) * 2, 0.0f);
    s.scratch.resize(static_cast<size_t>(frames) * 2);
    for (MixerBuffer* buffer : s.buffers) {
        buffer->mixInto(s.sum.data(), s.scratch.data(), frames);
    }
    for (size_t i = 0; i < s.sum.size(); ++i) {
        // A float of 1.0 maps to 32768, which clips to 32767. Sums of several buffers that go past
        // full scale clip instead of wrapping.
        const float value = std::clamp(s.sum[i] * 32768.0f, -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrint(value));
    }
}

} // namespace kagami
