#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kagami {

// A manual-reset event for the handshakes between the main thread and a sound loop (the loop
// has started; a fade has ended). Waits are always bounded.
class SoundEvent {
public:
    void set();
    void reset();
    bool isSet() const;
    // True when the event is (or becomes) set within ms milliseconds; false on time-out.
    bool waitFor(uint32_t ms);

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool set_ = false;
};

} // namespace kagami
