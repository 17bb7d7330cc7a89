#pragma once

#include "audio/ogg_decoder.h"
#include "audio/sound_event.h"
#include "platform/audio_device.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kagami {

class SoundScheduler;
class SoundTask;

// A sound channel that plays an Ogg Vorbis file while decoding it: a two-second looping buffer
// with notifications at its start and middle, refilled half by half by the channel's loop (a
// thread of its own with a real device). Music and voices use it. Created at program start and
// kept until exit; every operation is called on the main thread, which shares the level and
// fade fields with the loop. After any end of playback the file is closed, so a channel is
// opened again before it plays again.
class StreamSound {
public:
    // The quickest FadeSpeed: about 50 ms, used on the previous voice of a page.
    static constexpr int kFadeQuick = 3;

    StreamSound() = default;
    ~StreamSound();
    StreamSound(const StreamSound&) = delete;
    StreamSound& operator=(const StreamSound&) = delete;

    // Gives the channel its device (through the scheduler that runs its loop). 0, or -1 when
    // there is no device. Sets the level to 99.
    int attach(SoundScheduler* scheduler);
    // Opens the file at path and makes the buffer: 0; -1 when the channel is playing or the
    // file is missing or not Ogg Vorbis; -2 when no buffer can be made (no device, a format
    // the device does not take).
    int open(const std::string& path);
    // Starts the loop (looping from the start at the end of the file when loop is set). False
    // while a fade runs, while playing, or with no file open. Waits up to 2 s for the loop to
    // start, then returns true in any case.
    bool play(bool loop);
    // Playing: asks the loop for a fade of one tick and waits (up to 2 s) for it to end.
    // Loaded but not playing: closes the file and frees the buffer.
    void stop();
    // Starts a fade-out at a FadeSpeed (0 to 3). Ignored while a fade runs and when the channel
    // is not playing (a fade of an idle channel would block the next play for ever).
    void fadeOut(int speed);
    bool isPlaying() const { return playing_.load() != 0; }
    // v is clamped to 0..99; the level becomes v + 1. A playing channel picks it up within one
    // pass of its loop.
    void setLevel(int v);
    // The text after the last backslash of the opened path, "" when none was opened.
    std::string getName() const { return name_; }

    // Ends the loop at once and frees everything (program exit).
    void release();

    // What a test or a diagnosis may read.
    float level() const { return level_.load(); }
    int32_t attenuation() const { return static_cast<int32_t>(attenuation_.load()); }
    bool fading() const { return fading_.load(); }
    // True when a threaded loop ever decoded on the thread that attached the channel.
    bool decodedOnMainThread() const { return decodedOnMainThread_.load(); }

private:
    int pass(uint32_t now);
    // Fills the half at offset: decoded sound, or silence once the end is marked.
    void fill(uint32_t offset);
    void applyLevel();
    // The loop's end: everything is released; the stopped event is set for a waiting stop().
    void finish();
    void closeFile();
    void joinLoop();

    SoundScheduler* scheduler_ = nullptr;
    std::thread::id ownerThread_;
    PcmFormat format_;
    uint32_t bufferBytes_ = 0;
    uint32_t halfBytes_ = 0;
    std::unique_ptr<SoundBuffer> buffer_;
    OggDecoder decoder_;
    std::string path_;
    std::string name_;
    std::shared_ptr<SoundTask> task_;
    SoundEvent startedEvent_;
    SoundEvent stoppedEvent_;

    // Shared between the main thread and the loop.
    std::atomic<bool> loop_{false};
    std::atomic<int> playing_{0};
    std::atomic<float> level_{99.0f};
    std::atomic<float> attenuation_{0.0f};
    std::atomic<float> fadeProgress_{0.0f};
    std::atomic<int> fadeStep_{0};
    std::atomic<int> fadePeriod_{33};
    std::atomic<bool> fading_{false};
    std::atomic<uint32_t> lastTick_{0};
    std::atomic<bool> decodedOnMainThread_{false};

    // The loop's own state.
    std::vector<uint8_t> staging_;
    uint32_t filled_ = 0;
    bool firstPass_ = true;
    bool endInFirst_ = false;
    bool endInSecond_ = false;
    float appliedLevel_ = 1.0f;
};

} // namespace kagami
