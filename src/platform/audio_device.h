#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kagami {

// Linear PCM as a sound buffer holds it: 8-bit unsigned or 16-bit signed little-endian samples,
// channels interleaved.
struct PcmFormat {
    int channels = 2;
    int sampleRate = 44100;
    int bitsPerSample = 16;

    int blockAlign() const { return channels * bitsPerSample / 8; }
    int bytesPerSecond() const { return sampleRate * blockAlign(); }
    // 1 or 2 channels, 8 or 16 bits, a rate the mixer can take.
    bool valid() const;
};

// One secondary sound buffer: a block of PCM with a play cursor that runs through it once or
// round and round, a volume, and position notifications. Made by an AudioDevice; any thread may
// call it (the device serialises the calls with its mixer). Destroying it takes it out of the
// mix at once.
class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;

    virtual const PcmFormat& format() const = 0;
    virtual uint32_t size() const = 0;

    // Copies bytes into the buffer at offset. False (nothing written) when the range does not
    // lie inside the buffer.
    virtual bool write(uint32_t offset, const uint8_t* data, uint32_t bytes) = 0;
    // Writes silence over the range (0x80 for 8-bit samples, 0 for 16-bit).
    virtual bool clear(uint32_t offset, uint32_t bytes) = 0;

    // Starts playing from the cursor; a looping buffer wraps from its end to offset 0, another
    // stops at its end (the cursor then returns to 0).
    virtual void play(bool looping) = 0;
    // Stops where the cursor stands.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Moves the play cursor (rounded down to a whole sample frame). False past the end.
    virtual bool setPosition(uint32_t offset) = 0;
    virtual uint32_t position() const = 0;

    // Volume in hundredths of a decibel, -10000 (silence) to 0 (as recorded); the gain applied
    // is 10^(volume / 2000). Values outside the range are clamped.
    virtual void setVolume(int32_t hundredthsDb) = 0;
    virtual int32_t volume() const = 0;

    // Offsets at which the play cursor raises a notification (at most 8). A notification is
    // raised when the cursor reaches its offset, also when play starts there.
    virtual void setNotifications(const std::vector<uint32_t>& offsets) = 0;
    // The lowest-numbered notification raised since it was last taken, cleared on taking; -1
    // when none is raised.
    virtual int takeNotification() = 0;
};

// The sound device: makes the buffers and mixes every playing buffer into its output (each
// resampled to the output format, summed with clipping). Two kinds: a real device that plays
// on its own thread, and a virtual one whose mix the caller advances in virtual time and
// records. Owned by the platform.
class AudioDevice {
public:
    // The output format of the mix: 16-bit stereo at this rate.
    static constexpr int kOutputRate = 44100;

    virtual ~AudioDevice() = default;

    // A silent, stopped buffer of the format and size (size rounded down to whole frames). Null
    // when the format is not one the device takes or the size is 0.
    virtual std::unique_ptr<SoundBuffer> createBuffer(const PcmFormat& format, uint32_t bytes) = 0;

    // True when the device consumes sound on its own in real time (a desktop device); false
    // when the caller advances it (headless).
    virtual bool realTime() const = 0;

    // Virtual devices: mixes the next ms milliseconds of output (the frames up to the next whole
    // millisecond of output time). Real devices ignore it.
    virtual void advance(uint32_t ms) = 0;
    // Virtual devices: keeps the mix from now on (interleaved 16-bit stereo samples at
    // kOutputRate), to be taken at the end of the run.
    virtual void startRecording() {}
    virtual std::vector<int16_t> takeRecording() { return {}; }
};

} // namespace kagami
