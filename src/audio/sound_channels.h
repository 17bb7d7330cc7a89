#pragma once

#include "audio/sound_scheduler.h"
#include "audio/stream_sound.h"
#include "audio/wave_sound.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kagami {

class AudioDevice;
class Clock;
class SystemData;

// The game's fixed set of sound channels and the sound state the game keeps beside them: one
// music stream, eight voice streams used in turn, eight script effect slots and seven
// interface sounds; the music and effect flags a saved game keeps; the voices queued by the
// current text, one per page. Owned by the game object for the whole run; main thread only.
class SoundChannels {
public:
    static constexpr int kVoiceCount = 8;
    static constexpr int kSeCount = 8;
    static constexpr int kSystemSoundCount = 7;
    static constexpr int kVoiceQueueSize = 16;
    static constexpr size_t kVoiceNameBytes = 63;
    // The interface sounds by slot, loaded when the title screen starts.
    static const char* const kSystemSoundFiles[kSystemSoundCount];

    SoundChannels();
    ~SoundChannels();

    // Start-up: gives every channel the device and the clock the fades run by, then the levels
    // of the settings. False (every channel stays without a device, so every later operation
    // fails quietly) when device is null.
    bool attach(AudioDevice* device, Clock* clock, const SystemData* settings);
    bool attached() const { return scheduler_ != nullptr; }
    // Gives each group the level of its volume setting, 0 for a group switched off: music to
    // the music channel, effects to the effect and interface slots, voices to the voices.
    void applySettings();
    // The start of each frame, before its logic: headless, the mix and the loops catch up with
    // the clock, so that what the frame does is heard from its time on. Does nothing with a
    // real device.
    void advance();
    // Program exit: every loop ends and every buffer is freed (before the device goes).
    void release();

    StreamSound& bgm() { return bgm_; }
    StreamSound& voice(int channel) { return voices_[static_cast<size_t>(channel)]; }
    WaveSound& se(int slot) { return se_[static_cast<size_t>(slot)]; }
    WaveSound& systemSound(int slot) { return systemSounds_[static_cast<size_t>(slot)]; }
    // True when a stream ever decoded on the main thread while a real device played (a fault:
    // the frame would wait for the decoder).
    bool decodedOnMainThread() const;
    // The main thread's milliseconds (load times in the log).
    uint32_t now() const;
    // Whether the skip key (Ctrl) is held; set by the game at start-up.
    std::function<bool()> skipKeyHeld;
    bool ctrlSkip() const { return skipKeyHeld && skipKeyHeld(); }

    // Voices are read from the game directory (full install) or from dataRoot.
    void setVoiceLocation(bool fullInstall, const std::string& dataRoot);
    // The start of a text: the voices still sounding fade out quickly, the queue is emptied and
    // filled with names in order (at most 16, each cut to 63 bytes). A page with names is
    // pending at once.
    void queueVoices(const std::vector<std::string>& names);
    // The text goes on to its next page: its voice is wanted at the next scenario frame.
    void requestVoice() { voicePending_ = true; }
    bool voicePending() const { return voicePending_; }
    // Plays the queued voice of the current page on the next voice channel while the previous
    // channel fades out over about 50 ms. Called by the scenario on a frame when a voice is
    // pending; with voices switched off (or no name for this page) nothing plays or fades,
    // and while Ctrl is held the previous voice fades but no new one starts.
    void playPendingVoice();
    int voiceChannel() const { return voiceChannel_; }
    int voiceCursor() const { return voiceCursor_; }
    const std::string& queuedVoice(int entry) const {
        return voiceQueue_[static_cast<size_t>(entry)];
    }

    // The interface sounds, loaded in slot order (the title screen).
    void loadSystemSounds();

    // What a saved game keeps of the sound, and its restoration.
    struct Saved {
        std::string bgmName; // the music channel's name
        bool bgmPlaying = false;
        bool bgmLoop = false;
        std::array<std::string, kSeCount> sePaths; // each effect slot's loaded path
        std::array<bool, kSeCount> sePlaying{};
        std::array<bool, kSeCount> seLoop{};
    };
    Saved saved() const;
    // Before a saved game is taken over: the music and every playing effect and voice start a
    // fade-out.
    void fadeBeforeRestore();
    // Leaving the scenario for the title: every effect slot stops (a looping one would go on
    // under the title for ever) and none counts as playing; the slots keep their sounds.
    void stopEffects();
    // Takes over a saved game's sound: the music is opened again (and played when it was
    // playing), every effect slot is loaded again and replayed when it was looping.
    void restore(const Saved& saved);

    // The sound state the scenario keeps (saved with the game).
    bool bgmPlaying = false;
    bool bgmLoop = false;
    std::array<bool, kSeCount> sePlaying{};
    std::array<bool, kSeCount> seLoop{};

private:
    std::string voicePath(const std::string& name) const;

    std::unique_ptr<SoundScheduler> scheduler_;
    const SystemData* settings_ = nullptr;
    StreamSound bgm_;
    std::array<StreamSound, kVoiceCount> voices_;
    std::array<WaveSound, kSeCount> se_;
    std::array<WaveSound, kSystemSoundCount> systemSounds_;

    std::array<std::string, kVoiceQueueSize> voiceQueue_;
    int voiceCursor_ = 0;
    bool voicePending_ = false;
    int voiceChannel_ = 0;
    bool fullInstall_ = true;
    std::string dataRoot_;
};

} // namespace kagami
