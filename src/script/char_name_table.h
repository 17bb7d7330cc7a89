#pragma once

#include <cstdint>
#include <string>

namespace kagami {

// The speaker table of "@def_text": speaker number 0..127 -> the name shown in the name plate,
// its colour and whether the plate is shown. Owned by the game's message text state; reset by
// every "@def_text", read by every text statement, kept with a saved game.
class CharNameTable {
public:
    static constexpr int kCount = 128;
    static constexpr size_t kNameBytes = 16;

    struct Entry {
        char name[kNameBytes] = {}; // NUL-terminated Shift-JIS
        uint16_t reserved = 0;
        uint16_t colour = 0xFFFF;
        uint8_t showNameWindow = 0;
    };

    // Every entry back to the defaults.
    void reset();

    // A number outside 0..127 is a bug in the caller (asserts) and reads entry 0.
    const Entry& entry(int number) const;
    Entry& entry(int number);

    // Stores name into a 16-byte field: at most 15 bytes, cut before a double-byte character
    // that would not fit whole.
    static void copyName(char (&field)[kNameBytes], const std::string& name);

    bool operator==(const CharNameTable& other) const;

private:
    Entry entries_[kCount];
};

} // namespace kagami
