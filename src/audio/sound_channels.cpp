/*
 * Owns one SoundScheduler, attaches every channel to it and sets their levels from the system
 * settings. It also keeps the voice queue, which playPendingVoice consumes one page at a time.
 * Voices rotate over eight channels: each new one starts on voiceChannel_ while the channel before
 * it fades. saved and restore carry the music and effect state through a saved game, and release
 * must run before the device goes.
 */
#include "audio/sound_channels.h"

#include "audio/volume_table.h"
#include "core/engine_log.h"
#include "platform/clock.h"
#include "save/system_data.h"

#include <filesystem>
#include <system_error>

namespace kagami {
namespace {

// The game directory the way the game names it: the current directory, no trailing separator.
std::string gameDirectory() {
    // On error current_path yields an empty path, so the directory becomes an empty string.
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    // Trailing slashes are dropped, but a lone "/" is kept because the loop stops at one
    // character.
    while (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

} // namespace

const char* const SoundChannels::kSystemSoundFiles[kSystemSoundCount] = {
    "SOUND\\SE\\SYSTEM\\ok.wav",      "SOUND\\SE\\SYSTEM\\cancel.wav",
    "SOUND\\SE\\SYSTEM\\logo.wav",    "SOUND\\SE\\SYSTEM\\test.wav",
    "SOUND\\SE\\SYSTEM\\watch01.wav", "SOUND\\SE\\SYSTEM\\beep01.wav",
    "SOUND\\SE\\SYSTEM\\beep02.wav",
};

SoundChannels::SoundChannels() = default;

SoundChannels::~SoundChannels() {
    release();
}

bool SoundChannels::attach(AudioDevice* device, Clock* clock, const SystemData* settings) {
    // The settings pointer is kept even when attaching fails.
    settings_ = settings;
    if (!device || !clock) {
        return false;
    }
    // Every channel holds the scheduler's pointer, so the scheduler must outlive them; release
    // resets it only after every channel is released.
    scheduler_ = std::make_unique<SoundScheduler>(device, clock);
    bgm_.attach(scheduler_.get());
    for (StreamSound& voice : voices_) {
        voice.attach(scheduler_.get());
    }
    for (WaveSound& slot : se_) {
        slot.attach(scheduler_.get());
    }
    for (WaveSound& slot : systemSounds_) {
        slot.attach(scheduler_.get());
    }
    applySettings();
    return true;
}

void SoundChannels::applySettings() {
    if (!settings_) {
        return;
    }
    const SystemData& s = *settings_;
    // A group switched off gets level 0. Music uses the music table, while effects and voices both
    // use the effect table.
    bgm_.setLevel(s.bgmOn() ? VolumeTable::bgm(s.bgmVolume()) : 0);
    const int effect = s.seOn() ? VolumeTable::effect(s.seVolume()) : 0;
    for (WaveSound& slot : se_) {
        slot.setLevel(effect);
    }
    for (WaveSound& slot : systemSounds_) {
        slot.setLevel(effect);
    }
    const int voice = s.voiceOn() ? VolumeTable::effect(s.voiceVolume()) : 0;
    for (StreamSound& channel : voices_) {
        channel.setLevel(voice);
    }
}

void SoundChannels::advance() {
    if (scheduler_) {
        scheduler_->advance();
    }
}

void SoundChannels::release() {
    bgm_.release();
    for (StreamSound& voice : voices_) {
        voice.release();
    }
    for (WaveSound& slot : se_) {
        slot.release();
    }
    for (WaveSound& slot : systemSounds_) {
        slot.release();
    }
    scheduler_.reset();
}

bool SoundChannels::decodedOnMainThread() const {
    bool any = bgm_.decodedOnMainThread();
    for (const StreamSound& voice : voices_) {
        // Once any is true, the remaining voices are not asked.
        any = any || voice.decodedOnMainThread();
    }
    return any;
}

uint32_t SoundChannels::now() const {
    return scheduler_ ? scheduler_->now() : 0;
}

void SoundChannels::setVoiceLocation(bool fullInstall, const std::string& dataRoot) {
    fullInstall_ = fullInstall;
    dataRoot_ = dataRoot;
}

void SoundChannels::queueVoices(const std::vector<std::string>& names) {
    for (StreamSound& voice : voices_) {
        // Every voice fades quickly, whichever channel it is on, before the new text's names
        // replace the old ones.
        voice.fadeOut(StreamSound::kFadeQuick);
    }
    for (std::string& entry : voiceQueue_) {
        entry.clear();
    }
    // Names past 16 are dropped; 20 names fill entries 0..15.
    const size_t count = std::min<size_t>(names.size(), kVoiceQueueSize);
    for (size_t i = 0; i < count; ++i) {
        // substr cuts each name to 63 bytes; a shorter name is copied whole.
        voiceQueue_[i] = names[i].substr(0, kVoiceNameBytes);
    }
    voiceCursor_ = 0;
    // With no names the pending flag is left as it was, not cleared.
    if (count > 0) {
        voicePending_ = true;
    }
}

std::string SoundChannels::voicePath(const std::string& name) const {
    if (fullInstall_) {
        // A full install builds a backslash path under the current directory, e.g.
        // "<dir>\SOUND\VOICE\a01.ogg". Otherwise dataRoot_ is joined with no separator added.
        return gameDirectory() + "\\SOUND\\VOICE\\" + name + ".ogg";
    }
    return dataRoot_ + "SOUND\\VOICE\\" + name + ".ogg";
}

void SoundChannels::playPendingVoice() {
    // The wrap at the end keeps the cursor in 0..15, so this index is in range.
    const std::string& entry = voiceQueue_[static_cast<size_t>(voiceCursor_)];
    // Without settings, voices count as on, and the volume below falls back to 8.
    const bool voicesOn = settings_ ? settings_->voiceOn() : true;
    if (!entry.empty() && voicesOn) {
        // This is the channel before the current one in the ring, so for channel 0 it is 7.
        voice((voiceChannel_ + kVoiceCount - 1) % kVoiceCount).fadeOut(StreamSound::kFadeQuick);
        // While Ctrl is held the rotation still advances below, although nothing new plays.
        if (!ctrlSkip()) {
            StreamSound& channel = voice(voiceChannel_);
            channel.stop();
            const std::string path = voicePath(entry);
            // An open result of 0 means success.
            if (channel.open(path) == 0) {
                logLine("voice play : " + path);
                channel.setLevel(VolumeTable::effect(settings_ ? settings_->voiceVolume() : 8));
                channel.play(/*loop=*/false);
            } else {
                logLine((fullInstall_ ? "voice play failed. (HDD): "
                                      : "voice play failed. (CD/DVD): ") +
                        path);
            }
        }
        // The rotation advances only when this page had a name and voices are on.
        voiceChannel_ = (voiceChannel_ + 1) % kVoiceCount;
    }
    // The request is answered whatever this page holds, so that an empty entry never keeps it
    // raised (it would play a later entry on the wrong page).
    voicePending_ = false;
    // After entry 15 the cursor wraps back to 0.
    voiceCursor_ = (voiceCursor_ + 1) % kVoiceQueueSize;
}

void SoundChannels::loadSystemSounds() {
    for (int slot = 0; slot < kSystemSoundCount; ++slot) {
        // The paths are relative game paths with backslashes.
        systemSound(slot).load(kSystemSoundFiles[slot]);
    }
}

SoundChannels::Saved SoundChannels::saved() const {
    Saved s;
    // Effect names come from each slot's loaded sound; the flags are copied from the public
    // members that the script commands keep.
    s.bgmName = bgm_.getName();
    s.bgmPlaying = bgmPlaying;
    s.bgmLoop = bgmLoop;
    for (int i = 0; i < kSeCount; ++i) {
        s.sePaths[static_cast<size_t>(i)] = se_[static_cast<size_t>(i)].getName();
    }
    s.sePlaying = sePlaying;
    s.seLoop = seLoop;
    return s;
}

void SoundChannels::fadeBeforeRestore() {
    // The music gets a fade-out whether or not it is playing; effects and voices get one only when
    // playing.
    bgm_.fadeOut(0);
    for (WaveSound& slot : se_) {
        if (slot.isPlaying()) {
            slot.fadeOut(0);
        }
    }
    for (StreamSound& voice : voices_) {
        if (voice.isPlaying()) {
            voice.fadeOut(0);
        }
    }
}

void SoundChannels::stopEffects() {
    for (WaveSound& effect : se_) {
        effect.stop();
    }
    // The flags are cleared so that a game saved after this records no effect as playing.
    sePlaying.fill(false);
    seLoop.fill(false);
}

void SoundChannels::restore(const Saved& saved) {
    // Every flag starts cleared and is set again only for what actually restarts.
    bgmPlaying = bgmLoop = false;
    sePlaying.fill(false);
    seLoop.fill(false);

    bgm_.stop();
    // The music is opened under the game directory's BGM folder even when it was not playing.
    bgm_.open(gameDirectory() + "\\SOUND\\BGM\\" + saved.bgmName);
    if (saved.bgmPlaying) {
        bgm_.play(saved.bgmLoop);
        bgmPlaying = true;
        bgmLoop = saved.bgmLoop;
    }
    for (int i = 0; i < kSeCount; ++i) {
        const auto slot = static_cast<size_t>(i);
        se_[slot].stop();
        // Voices share this index because kSeCount and kVoiceCount are both 8, so every voice is
        // stopped here.
        voices_[slot].stop();
        if (!saved.sePaths[slot].empty()) {
            se_[slot].load(saved.sePaths[slot]);
            // A one-shot effect is loaded but not replayed; only a slot that was playing and
            // looping resumes.
            if (saved.sePlaying[slot] && saved.seLoop[slot]) {
                se_[slot].play(/*loop=*/true);
                sePlaying[slot] = seLoop[slot] = true;
            }
        }
    }
}

} // namespace kagami
