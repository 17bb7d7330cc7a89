#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kagami {

// What the extra modes have unlocked: a 161-byte block of one-byte flags that is the whole
// content of "data.dat". Owned by the game object for the whole run; loaded once when the game
// object initialises and written whole right after each flag is set.
class UnlockData {
public:
    static constexpr size_t kSize = 161;
    static constexpr const char* kFileName = "data.dat";
    // Gallery (CG) flags, one per entry of the CG list.
    static constexpr size_t kCgOffset = 0;
    static constexpr int kCgCount = 100;
    // The first kCgResetCount CG flags are the ones a settings reset takes back.
    static constexpr int kCgResetCount = 60;
    // Memory flags 0 to 30, flag n at kMemoryOffset + n. Flag 0 is set only by the script
    // command with 0; the memories screen shows entry i from flag i + 1.
    static constexpr size_t kMemoryOffset = 100;
    static constexpr int kMemoryCount = 31;
    // Movie flags; entries 0 to 8 stand for the movies "f1add.mpg" to "f9add.mpg".
    static constexpr size_t kMovieOffset = 131;
    static constexpr int kMovieCount = 30;

    // Reads the file at path into the block. Returns false and leaves every flag 0 when the
    // file is missing (quietly), cannot be read, or does not hold exactly kSize bytes. A file of
    // the wrong size is kept as path + ".bad" before anything is written over it, and both that
    // and an unreadable file are logged.
    bool load(const std::string& path = kFileName);

    // Replaces the file at path with the block. False, with the old file left intact and a log
    // line, when it cannot be written.
    bool save(const std::string& path = kFileName) const;

    // Takes back what a settings reset takes back: the first kCgResetCount CG flags and every
    // memory and movie flag. The game object calls it together with
    // SystemData::resetSystemData(); it does not save.
    void clearForReset();

    // Index out of range: reads give false, writes are ignored (and assert in debug builds).
    bool cgFlag(int index) const { return flagAt(kCgOffset, kCgCount, index); }
    void setCgFlag(int index, bool on) { setFlagAt(kCgOffset, kCgCount, index, on); }
    bool memoryFlag(int index) const { return flagAt(kMemoryOffset, kMemoryCount, index); }
    void setMemoryFlag(int index, bool on) { setFlagAt(kMemoryOffset, kMemoryCount, index, on); }
    bool movieFlag(int index) const { return flagAt(kMovieOffset, kMovieCount, index); }
    void setMovieFlag(int index, bool on) { setFlagAt(kMovieOffset, kMovieCount, index, on); }

    // The block as it is written to the file.
    std::span<const uint8_t, kSize> bytes() const { return bytes_; }

private:
    bool flagAt(size_t offset, int count, int index) const;
    void setFlagAt(size_t offset, int count, int index, bool on);

    std::array<uint8_t, kSize> bytes_{};
};

} // namespace kagami
