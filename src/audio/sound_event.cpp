/*
 * Keeps a flag under a mutex: set wakes every waiter, and reset only clears the flag. waitFor uses
 * the predicate form, so a spurious wakeup does not end a wait early.
 */
#include "audio/sound_event.h"

#include <chrono>

namespace kagami {

void SoundEvent::set() {
    {
        std::lock_guard guard(lock_);
        set_ = true;
    }
    changed_.notify_all();
}

void SoundEvent::reset() {
    std::lock_guard guard(lock_);
    set_ = false;
}

bool SoundEvent::isSet() const {
    std::lock_guard guard(lock_);
    return set_;
}

bool SoundEvent::waitFor(uint32_t ms) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return set_; });
}

} // namespace kagami
