/*
 * Holds the 128 speaker entries and their per-entry access, reset and comparison; copyName fills
 * an entry's name field so that equality, which compares all 16 name bytes, never sees stale bytes
 * past the terminator.
 */
#include "script/char_name_table.h"

#include "platform/text_encoding.h"

#include <cassert>
#include <cstring>

namespace kagami {

void CharNameTable::reset() {
    for (Entry& e : entries_) {
        e = Entry{};
    }
}

const CharNameTable::Entry& CharNameTable::entry(int number) const {
    assert(number >= 0 && number < kCount && "speaker number out of range");
    // With asserts compiled out, an out-of-range number falls back to entry 0 instead of indexing
    // past the array.
    return entries_[number >= 0 && number < kCount ? number : 0];
}

CharNameTable::Entry& CharNameTable::entry(int number) {
    assert(number >= 0 && number < kCount && "speaker number out of range");
    return entries_[number >= 0 && number < kCount ? number : 0];
}

void CharNameTable::copyName(char (&field)[kNameBytes], const std::string& name) {
    // Zeroing first pads the field, so the terminator and every byte after it are 0.
    std::memset(field, 0, sizeof(field));
    size_t out = 0;
    for (size_t i = 0; i < name.size() && name[i] != '\0';) {
        // A lead byte in the last position of the string has no trail byte and is copied alone.
        const size_t length =
            isSjisLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size() ? 2 : 1;
        if (out + length > kNameBytes - 1) {
            break;
        }
        std::memcpy(field + out, name.data() + i, length);
        out += length;
        i += length;
    }
}

bool CharNameTable::operator==(const CharNameTable& other) const {
    for (int i = 0; i < kCount; ++i) {
        const Entry& a = entries_[i];
        const Entry& b = other.entries_[i];
        if (std::memcmp(a.name, b.name, kNameBytes) != 0 || a.reserved != b.reserved ||
            a.colour != b.colour || a.showNameWindow != b.showNameWindow) {
            return false;
        }
    }
    return true;
}

} // namespace kagami
