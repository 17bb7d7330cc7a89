/*
 * Runs a looping table of (buffer, wait) entries on the animation's own millisecond clock. update
 * adds each frame's time to clock_ and moves current_ on once more than the entry's wait has
 * passed since lastSwitch_. start, play and restore reset lastSwitch_ to the clock so the entry on
 * show begins its wait afresh. init and stop hide character slots 1 and up, and only the running
 * flag goes through the save record.
 */
#include "scene/animation_state.h"

#include "save/save_record.h"
#include "scene/character_layers.h"

namespace kagami {

void AnimationState::init(CharacterLayers& characters) {
    for (int slot = 1; slot < CharacterLayers::kSlots; ++slot) {
        characters.setVisible(slot, false);
    }
    characters.setBufferAlpha(0);
}

void AnimationState::set(int entry, int32_t pattern, int32_t waitMs) {
    if (validEntry(entry)) {
        // An entry outside 0..31 is dropped without notice.
        entries_[entry] = {pattern, waitMs};
    }
}

void AnimationState::start(CharacterLayers& characters) {
    running_ = true;
    paused_ = false;
    // The clock keeps counting while stopped; without this reset the stale gap would move the
    // first entry on at once.
    lastSwitch_ = clock_;
    characters.setPosition(2, characters.slot(1).position);
}

void AnimationState::play() {
    if (paused_) {
        // Only a real pause restarts the wait; play while already playing keeps the timing it had.
        lastSwitch_ = clock_;
    }
    paused_ = false;
}

void AnimationState::stop(CharacterLayers& characters) {
    running_ = false;
    for (int slot = 1; slot < CharacterLayers::kSlots; ++slot) {
        characters.setVisible(slot, false);
    }
}

void AnimationState::update(int32_t frameDelta) {
    // A negative frame time adds nothing, so the clock never runs backwards.
    clock_ += static_cast<uint32_t>(frameDelta > 0 ? frameDelta : 0);
    const uint32_t now = clock_;
    if (!running_ || paused_) {
        return;
    }
    // Unsigned arithmetic keeps the comparison right across the wrap of the millisecond clock.
    const auto wait =
        static_cast<uint32_t>(entries_[current_].wait > 0 ? entries_[current_].wait : 0);
    // Example: wait 100 and lastSwitch_ 1000; at 1100 the gap of 100 is not greater, so the entry
    // stays, and at 1101 it moves on.
    if (static_cast<int32_t>(now - lastSwitch_) <= static_cast<int32_t>(wait)) {
        return;
    }
    lastSwitch_ = now;
    const int next = current_ + 1;
    // From entry 31, next is 32, which is kEntries, so the sequence returns to entry 0.
    current_ = next >= kEntries || entries_[next].pattern < 0 ? 0 : next;
}

int32_t AnimationState::shownBuffer() const {
    const int32_t pattern = entries_[current_].pattern;
    // A pattern set outside 0..3 reads as no buffer.
    return validBuffer(pattern) ? pattern : -1;
}

void AnimationState::snapshot(SaveRecord& record) const {
    record.setAnimationRunning(running_);
}

void AnimationState::restore(const SaveRecord& record) {
    running_ = record.animationRunning();
    paused_ = false;
    lastSwitch_ = clock_;
}

} // namespace kagami
