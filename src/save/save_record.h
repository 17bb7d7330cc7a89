#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kagami {

// One saved game: a fixed 6640-byte block that a save slot file holds unchanged. The game
// object keeps one live record for the whole run: the scene layers write their image names and
// raster flags into it the moment their commands run, and the text command copies the rest in
// (each layer's snapshot) when a page starts; loading a slot copies a read record over it and
// each layer's restore rebuilds the scene from it. The rollback history keeps records of the
// same layout. Integers are 32-bit little-endian, texts NUL-terminated Shift-JIS padded with
// zeros to their field size, flags one byte 0 or 1. Main thread only.
class SaveRecord {
public:
    static constexpr size_t kSize = 6640;
    static constexpr int32_t kVersion = 1000;
    static constexpr size_t kNameSize = 64;
    static constexpr int kCharacterPositions = 3;
    static constexpr int kChannels = 2;
    static constexpr int kSeSlots = 8;
    static constexpr int kCharacterDefinitions = 128;
    static constexpr size_t kCharacterDefinitionSize = 22;
    static constexpr int kFavCount = 6;
    static constexpr int kLocalCount = 101;

    // Field offsets from the start of the record (and of the slot file).
    static constexpr size_t kVersionOffset = 0;
    static constexpr size_t kScriptNameOffset = 4;
    static constexpr size_t kTokenPositionOffset = 68;
    // Character image names: position p (0 = A, 1 = B, 2 = C), channel c at + (2p + c) x 64.
    static constexpr size_t kCharacterNameOffset = 72;
    static constexpr size_t kCharacterShownOffset = 456;
    // Channel opacities at + p x 8 + c x 4.
    static constexpr size_t kCharacterAlphaOffset = 468;
    static constexpr size_t kCharacterPositionOffset = 492;
    static constexpr size_t kCharacterVisibleOffset = 504;
    static constexpr size_t kAnimationRunningOffset = 507;
    static constexpr size_t kCharacterRasterOffset = 508;
    static constexpr size_t kBackgroundNameOffset = 509;
    static constexpr size_t kReserved637Offset = 637;
    static constexpr size_t kBackgroundShownOffset = 704;
    static constexpr size_t kReserved708Offset = 708;
    static constexpr size_t kBackgroundRasterOffset = 709;
    static constexpr size_t kReserved710Offset = 710;
    static constexpr size_t kClickableTableOffset = 712;
    static constexpr size_t kClickableTableSize = 1792;
    static constexpr size_t kClickableStateOffset = 2504; // 7 x 4 bytes
    static constexpr size_t kClickableState2Offset = 2532;
    static constexpr size_t kClickableState3Offset = 2536;
    static constexpr size_t kClickableActiveOffset = 2540;
    static constexpr size_t kClickableNameOffset = 2541;
    static constexpr size_t kSePathOffset = 2605;
    static constexpr size_t kSePlayingOffset = 3117;
    static constexpr size_t kSeLoopOffset = 3125;
    static constexpr size_t kReserved3133Offset = 3133;
    static constexpr size_t kBgmNameOffset = 3168;
    static constexpr size_t kBgmPlayingOffset = 3232;
    static constexpr size_t kBgmLoopOffset = 3233;
    static constexpr size_t kReserved3234Offset = 3234;
    static constexpr size_t kCharacterTableOffset = 3240;
    static constexpr size_t kMessageWindowFlagOffset = 6056;
    static constexpr size_t kReserved6057Offset = 6057;
    static constexpr size_t kMovieNameOffset = 6058;
    static constexpr size_t kMovieNameSize = 78;
    static constexpr size_t kRollbackFlagOffset = 6136;
    static constexpr size_t kCommentOffset = 6137;
    static constexpr size_t kCommentSize = 63;
    static constexpr size_t kFavOffset = 6200;
    static constexpr size_t kReserved6224Offset = 6224;
    static constexpr size_t kLocalOffset = 6236;

    // A zeroed record with the version set, as the game object creates it.
    SaveRecord() { clear(); }

    // Zeroes every byte and sets the version to kVersion.
    void clear();

    // The record as it is written to a slot file, and as a read slot file is copied over it.
    std::span<const uint8_t, kSize> bytes() const { return bytes_; }
    std::span<uint8_t, kSize> bytes() { return bytes_; }

    int32_t version() const { return int32At(kVersionOffset); }

    // Character slots: position is 0..2, channel 0..1; outside that, reads give empty / 0 /
    // false and writes are ignored (and assert in debug builds).
    std::string characterName(int position, int channel) const;
    void setCharacterName(int position, int channel, const std::string& name);
    int32_t characterShownChannel(int position) const;
    void setCharacterShownChannel(int position, int32_t channel);
    int32_t characterAlpha(int position, int channel) const;
    void setCharacterAlpha(int position, int channel, int32_t alpha);
    int32_t characterPosition(int position) const;
    void setCharacterPosition(int position, int32_t index);
    bool characterVisible(int position) const;
    void setCharacterVisible(int position, bool visible);
    bool animationRunning() const { return flag(kAnimationRunningOffset); }
    void setAnimationRunning(bool on) { setFlag(kAnimationRunningOffset, on); }
    bool characterRaster() const { return flag(kCharacterRasterOffset); }
    void setCharacterRaster(bool on) { setFlag(kCharacterRasterOffset, on); }

    // Background: channel is 0..1 (as for the characters outside that).
    std::string backgroundName(int channel) const;
    void setBackgroundName(int channel, const std::string& name);
    int32_t backgroundShownChannel() const { return int32At(kBackgroundShownOffset); }
    void setBackgroundShownChannel(int32_t channel) { setInt32At(kBackgroundShownOffset, channel); }
    bool backgroundRaster() const { return flag(kBackgroundRasterOffset); }
    void setBackgroundRaster(bool on) { setFlag(kBackgroundRasterOffset, on); }

    // Script position.
    std::string scriptName() const { return text(kScriptNameOffset, kNameSize); }
    void setScriptName(const std::string& name) { setText(kScriptNameOffset, kNameSize, name); }
    int32_t tokenPosition() const { return int32At(kTokenPositionOffset); }
    void setTokenPosition(int32_t position) { setInt32At(kTokenPositionOffset, position); }

    bool rollbackFlag() const { return flag(kRollbackFlagOffset); }
    void setRollbackFlag(bool on) { setFlag(kRollbackFlagOffset, on); }
    std::string comment() const { return text(kCommentOffset, kCommentSize); }

    // $FAV[0..5] and $[0..100]; an index outside the bank reads 0 and is not written.
    int32_t favVar(int index) const;
    void setFavVar(int index, int32_t value);
    int32_t localVar(int index) const;
    void setLocalVar(int index, int32_t value);

    // Raw access to any field, for the fields other subsystems own. A text is read up to its
    // first NUL within size bytes; a written text is cut to size - 1 bytes, never inside a
    // double-byte character, and the rest of the field is zeroed. An access that does not fit
    // inside the record reads 0 / empty and writes nothing.
    int32_t int32At(size_t offset) const;
    void setInt32At(size_t offset, int32_t value);
    bool flag(size_t offset) const { return offset < kSize && bytes_[offset] != 0; }
    void setFlag(size_t offset, bool on);
    std::string text(size_t offset, size_t size) const;
    void setText(size_t offset, size_t size, const std::string& value);

private:
    std::array<uint8_t, kSize> bytes_{};
};

} // namespace kagami
