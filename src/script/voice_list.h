#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace kagami {

// The voices of the current page, as its text statement names them: up to 16 names of at most
// 63 bytes, and the flags the voice player reads (play the listed voices; fade out the voices
// of the previous page). Filled by the text statement; played by the sound side.
struct VoiceList {
    static constexpr int kSlots = 16;
    static constexpr size_t kNameBytes = 64;

    char names[kSlots][kNameBytes] = {};
    int count = 0;
    bool pending = false;       // play the listed voices
    bool requested = false;     // the voice request of the text advance
    bool stopRequested = false; // fade out the voices still playing

    void clear() {
        std::memset(names, 0, sizeof(names));
        count = 0;
    }
    // Stores a name cut to 63 bytes; false (nothing stored) when all 16 slots are taken.
    bool add(const std::string& name) {
        if (count >= kSlots) {
            return false;
        }
        std::memcpy(names[count], name.data(), std::min(name.size(), kNameBytes - 1));
        ++count;
        return true;
    }
};

} // namespace kagami
