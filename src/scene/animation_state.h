#pragma once

#include <cstdint>

namespace kagami {

class CharacterLayers;
class SaveRecord;

// The sprite animation of a character picture (blinking, a talking mouth): up to four
// character-sized pictures in the two channels of slots "B" and "C", shown one after another
// by a looping sequence of (buffer, wait) entries. Part of the game object; the "@anime_*"
// handlers drive it, the scenario's logic advances its clock once per frame before the script
// runs, and the character layer draws the buffer on show in place of slots "B" and "C".
class AnimationState {
public:
    static constexpr int kEntries = 32;
    static constexpr int kBuffers = 4;

    // pattern is a buffer number 0..3; a negative pattern marks the end of the sequence.
    struct Entry {
        int32_t pattern = -1;
        int32_t wait = 0; // ms
    };

    // Buffer n lies in slot n div 2 + 1, channel n mod 2.
    static int slotOf(int buffer) { return buffer / 2 + 1; }
    static int channelOf(int buffer) { return buffer % 2; }
    static bool validBuffer(int32_t buffer) { return buffer >= 0 && buffer < kBuffers; }
    static bool validEntry(int32_t entry) { return entry >= 0 && entry < kEntries; }

    // "@anime_init": hides slots "B" and "C" and sets all four buffers to alpha 0.
    void init(CharacterLayers& characters);
    // "@anime_set": entry must be 0..31 and pattern below kBuffers (the caller checks).
    void set(int entry, int32_t pattern, int32_t waitMs);
    // "@anime_start": runs from the entry where the sequence stood; slot "C" moves to slot
    // "B"'s position so that all four buffers stand at one place.
    void start(CharacterLayers& characters);
    // "@anime_pause" / "@anime_play": freeze and resume the sequence; after a pause the entry on
    // show stays its full wait again.
    void pause() { paused_ = true; }
    void play();
    // "@anime_stop": ends the animation and hides slots "B" and "C".
    void stop(CharacterLayers& characters);

    // The sequence clock, once per frame before the script runs, with the frame time: the
    // entry on show moves on once more than its wait has passed. A negative pattern after it
    // starts the sequence again, and so does the end of the table.
    void update(int32_t frameDelta);

    bool running() const { return running_; }
    bool paused() const { return paused_; }
    int current() const { return current_; }
    const Entry& entry(int index) const { return entries_[index]; }
    // The buffer on show, or -1 when the entry on show holds no buffer.
    int32_t shownBuffer() const;

    // The save data keeps the running flag; a restored animation starts its entry afresh.
    void snapshot(SaveRecord& record) const;
    void restore(const SaveRecord& record);

private:
    Entry entries_[kEntries];
    int current_ = 0;
    bool running_ = false;
    bool paused_ = false;
    // The animation's own millisecond clock: the sum of the frame times it has seen.
    uint32_t clock_ = 0;
    uint32_t lastSwitch_ = 0;
};

} // namespace kagami
