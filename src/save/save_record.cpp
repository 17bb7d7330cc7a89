/*
 * Implements the byte-level accessors of the fixed 6640-byte save record. Each typed getter and
 * setter checks its position, channel or index, works out a field offset from the layout constants
 * and goes through the raw helpers, which bounds-check with fits. Reads out of range give zero,
 * false or empty. Writes outside the record, or outside a character or background range, assert in
 * debug builds and otherwise change nothing. Compile-time asserts pin the constants so that the
 * fields sit back to back.
 */
#include "save/save_record.h"

#include "platform/text_encoding.h"

#include <cassert>
#include <cstring>

namespace kagami {

// The fields must tile the record exactly as slot files written by earlier runs lay them out.
static_assert(SaveRecord::kCharacterNameOffset + 6 * SaveRecord::kNameSize ==
              SaveRecord::kCharacterShownOffset);
// Three 4-byte shown-channel ints, one per position, fill 456..467.
static_assert(SaveRecord::kCharacterShownOffset + 3 * 4 == SaveRecord::kCharacterAlphaOffset);
// Six opacities (3 positions x 2 channels x 4 bytes) fill 468..491.
static_assert(SaveRecord::kCharacterAlphaOffset + 6 * 4 == SaveRecord::kCharacterPositionOffset);
static_assert(SaveRecord::kCharacterPositionOffset + 3 * 4 == SaveRecord::kCharacterVisibleOffset);
static_assert(SaveRecord::kCharacterVisibleOffset + 3 == SaveRecord::kAnimationRunningOffset);
// Two 64-byte background names fill 509..636.
static_assert(SaveRecord::kBackgroundNameOffset + 2 * SaveRecord::kNameSize ==
              SaveRecord::kReserved637Offset);
static_assert(SaveRecord::kReserved637Offset + 67 == SaveRecord::kBackgroundShownOffset);
static_assert(SaveRecord::kClickableTableOffset + SaveRecord::kClickableTableSize ==
              SaveRecord::kClickableStateOffset);
static_assert(SaveRecord::kClickableStateOffset + 7 * 4 == SaveRecord::kClickableState2Offset);
static_assert(SaveRecord::kClickableNameOffset + SaveRecord::kNameSize ==
              SaveRecord::kSePathOffset);
// Eight 64-byte SE paths take 512 bytes, 2605..3116.
static_assert(SaveRecord::kSePathOffset + SaveRecord::kSeSlots * SaveRecord::kNameSize ==
              SaveRecord::kSePlayingOffset);
// One loop byte per SE slot, 3125..3132.
static_assert(SaveRecord::kSeLoopOffset + SaveRecord::kSeSlots == SaveRecord::kReserved3133Offset);
static_assert(SaveRecord::kReserved3133Offset + 35 == SaveRecord::kBgmNameOffset);
static_assert(SaveRecord::kBgmNameOffset + SaveRecord::kNameSize == SaveRecord::kBgmPlayingOffset);
// 128 definitions of 22 bytes are 2816 bytes, so the table ends at 6056.
static_assert(SaveRecord::kCharacterTableOffset +
                  SaveRecord::kCharacterDefinitions * SaveRecord::kCharacterDefinitionSize ==
              SaveRecord::kMessageWindowFlagOffset);
static_assert(SaveRecord::kMovieNameOffset + SaveRecord::kMovieNameSize ==
              SaveRecord::kRollbackFlagOffset);
static_assert(SaveRecord::kCommentOffset + SaveRecord::kCommentSize == SaveRecord::kFavOffset);
static_assert(SaveRecord::kFavOffset + 4 * SaveRecord::kFavCount ==
              SaveRecord::kReserved6224Offset);
static_assert(SaveRecord::kReserved6224Offset + 12 == SaveRecord::kLocalOffset);
// 101 locals of 4 bytes from 6236 end exactly at 6640, the record size.
static_assert(SaveRecord::kLocalOffset + 4 * SaveRecord::kLocalCount == SaveRecord::kSize);

namespace {

bool validPosition(int position) {
    return position >= 0 && position < SaveRecord::kCharacterPositions;
}

bool validChannel(int channel) {
    return channel >= 0 && channel < SaveRecord::kChannels;
}

// Written as size <= kSize - offset rather than offset + size <= kSize so that a huge offset or
// size cannot wrap around; the first test keeps the subtraction from underflowing. Example: offset
// 6638, size 4 gives 4 > 2, so false.
bool fits(size_t offset, size_t size) {
    return offset <= SaveRecord::kSize && size <= SaveRecord::kSize - offset;
}

} // namespace

void SaveRecord::clear() {
    bytes_.fill(0);
    // The version is written after the zeroing, so even a cleared record reads back as kVersion,
    // 1000.
    setInt32At(kVersionOffset, kVersion);
}

int32_t SaveRecord::int32At(size_t offset) const {
    // Reads outside the record return 0 silently; only writes assert.
    if (!fits(offset, 4)) {
        return 0;
    }
    // Little-endian whatever the host, so slot files move between machines.
    const uint32_t value = static_cast<uint32_t>(bytes_[offset]) |
                           static_cast<uint32_t>(bytes_[offset + 1]) << 8 |
                           static_cast<uint32_t>(bytes_[offset + 2]) << 16 |
                           static_cast<uint32_t>(bytes_[offset + 3]) << 24;
    // Example: bytes E8 03 00 00 give 0x3E8, which is 1000, kVersion.
    return static_cast<int32_t>(value);
}

void SaveRecord::setInt32At(size_t offset, int32_t value) {
    if (!fits(offset, 4)) {
        assert(false && "save record field outside the record");
        return;
    }
    // Casting to unsigned first makes the shifts well defined for negative values; -1 stores FF FF
    // FF FF.
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        bytes_[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

void SaveRecord::setFlag(size_t offset, bool on) {
    if (!fits(offset, 1)) {
        assert(false && "save record field outside the record");
        return;
    }
    bytes_[offset] = on ? 1 : 0;
}

std::string SaveRecord::text(size_t offset, size_t size) const {
    if (!fits(offset, size)) {
        return {};
    }
    const auto* begin = reinterpret_cast<const char*>(bytes_.data() + offset);
    const void* nul = std::memchr(begin, 0, size);
    // With no NUL in the field the whole field is returned, e.g. all 64 bytes of a full name
    // field.
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - begin) : size;
    return std::string(begin, length);
}

void SaveRecord::setText(size_t offset, size_t size, const std::string& value) {
    // A zero size is refused because the loop below uses size - 1, which would wrap around.
    if (size == 0 || !fits(offset, size)) {
        assert(false && "save record field outside the record");
        return;
    }
    // Keep the terminating NUL inside the field and never split a double-byte character.
    size_t length = 0;
    // length only grows by whole characters, so it stops after the last character that still
    // leaves room for the NUL.
    while (length < value.size()) {
        const size_t step = isSjisLeadByte(static_cast<unsigned char>(value[length])) ? 2 : 1;
        // Example with size 64: a byte that isSjisLeadByte accepts at position 62 would make a
        // character ending at 64, past the 63 usable bytes, so the copy stops at 62; a lead byte
        // that is the last byte of value is dropped the same way.
        if (length + step > size - 1 || length + step > value.size()) {
            break;
        }
        length += step;
    }
    // Zeroing the whole field first supplies the terminator and clears any longer text left from
    // before.
    std::memset(bytes_.data() + offset, 0, size);
    std::memcpy(bytes_.data() + offset, value.data(), length);
}

std::string SaveRecord::characterName(int position, int channel) const {
    if (!validPosition(position) || !validChannel(channel)) {
        return {};
    }
    // Names are stored position-major: position 1 (B), channel 1 lands at 72 + 3 x 64 = 264.
    return text(kCharacterNameOffset + (2 * position + channel) * kNameSize, kNameSize);
}

void SaveRecord::setCharacterName(int position, int channel, const std::string& name) {
    assert(validPosition(position) && validChannel(channel) && "character field out of range");
    if (validPosition(position) && validChannel(channel)) {
        setText(kCharacterNameOffset + (2 * position + channel) * kNameSize, kNameSize, name);
    }
}

int32_t SaveRecord::characterShownChannel(int position) const {
    return validPosition(position) ? int32At(kCharacterShownOffset + 4 * position) : 0;
}

void SaveRecord::setCharacterShownChannel(int position, int32_t channel) {
    assert(validPosition(position) && "character position out of range");
    if (validPosition(position)) {
        setInt32At(kCharacterShownOffset + 4 * position, channel);
    }
}

int32_t SaveRecord::characterAlpha(int position, int channel) const {
    if (!validPosition(position) || !validChannel(channel)) {
        return 0;
    }
    // Each position has two 4-byte opacities: position 2, channel 1 is at 468 + 16 + 4 = 488.
    return int32At(kCharacterAlphaOffset + 8 * position + 4 * channel);
}

void SaveRecord::setCharacterAlpha(int position, int channel, int32_t alpha) {
    assert(validPosition(position) && validChannel(channel) && "character field out of range");
    if (validPosition(position) && validChannel(channel)) {
        setInt32At(kCharacterAlphaOffset + 8 * position + 4 * channel, alpha);
    }
}

int32_t SaveRecord::characterPosition(int position) const {
    return validPosition(position) ? int32At(kCharacterPositionOffset + 4 * position) : 0;
}

void SaveRecord::setCharacterPosition(int position, int32_t index) {
    assert(validPosition(position) && "character position out of range");
    if (validPosition(position)) {
        setInt32At(kCharacterPositionOffset + 4 * position, index);
    }
}

bool SaveRecord::characterVisible(int position) const {
    // One flag byte per position, 504..506; an invalid position reads false without touching the
    // bytes.
    return validPosition(position) && flag(kCharacterVisibleOffset + position);
}

void SaveRecord::setCharacterVisible(int position, bool visible) {
    assert(validPosition(position) && "character position out of range");
    if (validPosition(position)) {
        setFlag(kCharacterVisibleOffset + position, visible);
    }
}

std::string SaveRecord::backgroundName(int channel) const {
    return validChannel(channel) ? text(kBackgroundNameOffset + channel * kNameSize, kNameSize)
                                 : std::string();
}

void SaveRecord::setBackgroundName(int channel, const std::string& name) {
    assert(validChannel(channel) && "background channel out of range");
    if (validChannel(channel)) {
        setText(kBackgroundNameOffset + channel * kNameSize, kNameSize, name);
    }
}

int32_t SaveRecord::favVar(int index) const {
    return index >= 0 && index < kFavCount ? int32At(kFavOffset + 4 * index) : 0;
}

// Unlike the character setters, an index outside the bank is dropped without an assert.
void SaveRecord::setFavVar(int index, int32_t value) {
    if (index >= 0 && index < kFavCount) {
        setInt32At(kFavOffset + 4 * index, value);
    }
}

int32_t SaveRecord::localVar(int index) const {
    return index >= 0 && index < kLocalCount ? int32At(kLocalOffset + 4 * index) : 0;
}

void SaveRecord::setLocalVar(int index, int32_t value) {
    if (index >= 0 && index < kLocalCount) {
        setInt32At(kLocalOffset + 4 * index, value);
    }
}

} // namespace kagami
