#pragma once

#include "audio/sound_event.h"
#include "platform/audio_device.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace kagami {

class SoundScheduler;
class SoundTask;

// A sound channel that holds a whole PCM WAV file in one buffer: script sound effects and the
// interface's system sounds. A fade-out runs as a loop of its own (a thread with a real device)
// that steps the attenuation and stops the sound at the bottom. Created at program start and
// kept until exit; operations are called on the main thread.
class WaveSound {
public:
    WaveSound() = default;
    ~WaveSound();
    WaveSound(const WaveSound&) = delete;
    WaveSound& operator=(const WaveSound&) = delete;

    void attach(SoundScheduler* scheduler);
    // Stops the channel and replaces its sound with the file at path. False (the channel then
    // holds nothing) when the file is missing or not a WAV file the device can play.
    bool load(const std::string& path);
    // Plays from the start, once or looping, at the channel level (a relative level or a fade
    // of the last play is dropped). False when nothing is loaded.
    bool play(bool loop);
    // Stops the sound, ending a running fade first (waiting up to 2 s for it). False when
    // nothing is loaded.
    bool stop();
    // Starts a fade-out at a FadeSpeed (0 to 2; other speeds keep the last step, 0 before any
    // fade, which holds the level until the sound is stopped). Only while playing and not
    // fading; it continues from a relative level set before.
    void fadeOut(int speed);
    // Loaded and playing. A one-shot sound that ended by itself still counts as playing until
    // it is stopped.
    bool isPlaying() const { return loaded_ && playing_.load(); }
    // v is clamped to 0..98; the level becomes v + 1, heard at once while playing.
    void setLevel(int v);
    // v is clamped to 0..100 and applied at once as a fade's progress of 100 - v.
    void setRelativeLevel(int v);
    // The path given to load, "" when nothing is loaded.
    std::string getName() const { return loaded_ ? name_ : std::string(); }

    // Ends a fade at once and frees the buffer (program exit).
    void release();

    int32_t attenuation() const { return static_cast<int32_t>(attenuation_.load()); }
    float level() const { return level_.load(); }

private:
    int fadePass(uint32_t now);
    void endFade();

    SoundScheduler* scheduler_ = nullptr;
    std::unique_ptr<SoundBuffer> buffer_;
    std::string name_;
    bool loaded_ = false;
    bool loop_ = false;
    std::shared_ptr<SoundTask> task_;
    SoundEvent fadeDoneEvent_;

    // Shared between the main thread and the fade loop.
    std::atomic<float> level_{99.0f};
    std::atomic<float> attenuation_{0.0f};
    std::atomic<float> fadeProgress_{0.0f};
    std::atomic<int> fadeStep_{0};
    std::atomic<int> fadeMode_{0}; // 0 none, 1 fading out
    std::atomic<bool> fadeRunning_{false};
    std::atomic<bool> playing_{false};
    std::atomic<uint32_t> lastTick_{0};
};

} // namespace kagami
