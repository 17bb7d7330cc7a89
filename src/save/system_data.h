#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kagami {

// The settings and the system variables $SYS: a 252-byte block that is the whole content of
// "system.dat". Owned by the game object for the whole run; loaded once at start-up and written
// whole after a change: at once for the configuration screen and the command-line options, at
// the end of the frame for script changes to $SYS (markChanged, then flushIfChanged), so that a
// script changing many of them in one frame writes the file once.
// Integers are stored little-endian, flags as one byte 0 or 1; reserved bytes stay as they are.
class SystemData {
public:
    static constexpr size_t kSize = 252;
    static constexpr const char* kFileName = "system.dat";
    static constexpr int kVoiceCategoryCount = 9;
    static constexpr int kSysVarCount = 33;
    // $SYS[0] to $SYS[kResetSysVarCount - 1] go back to 0 with the defaults; the others stay.
    static constexpr int kResetSysVarCount = 8;

    // Field offsets in the block (and in the file).
    static constexpr size_t kWindowModeOffset = 0;
    static constexpr size_t kTextSpeedOffset = 4;
    static constexpr size_t kAutoSpeedOffset = 12;
    static constexpr size_t kTextStyleOffset = 16;
    static constexpr size_t kSkipUnreadOffset = 20;
    static constexpr size_t kEffectSpeedOffset = 24;
    static constexpr size_t kKeepAutoOnChoiceOffset = 28;
    static constexpr size_t kKeepSkipOnChoiceOffset = 29;
    static constexpr size_t kBgmOnOffset = 30;
    static constexpr size_t kBgmVolumeOffset = 32;
    static constexpr size_t kSeOnOffset = 36;
    static constexpr size_t kSeVolumeOffset = 40;
    static constexpr size_t kVoiceOnOffset = 44;
    static constexpr size_t kVoiceVolumeOffset = 48;
    static constexpr size_t kVoiceCategoryOnOffset = 52;
    static constexpr size_t kVoiceCategoryVolumeOffset = 64;
    static constexpr size_t kMovieVolumeOffset = 104;
    static constexpr size_t kMovieHighQualityOffset = 109;
    static constexpr size_t kConfirmOverwriteOffset = 110;
    static constexpr size_t kFileCacheSizeOffset = 112;
    static constexpr size_t kVsyncOffset = 116;
    static constexpr size_t kSysVarOffset = 120;

    // Reads the file at path into the block and sets windowMode() from its first byte. Returns
    // false, with the block and windowMode() untouched, when the file is missing (quietly),
    // cannot be read, or does not hold exactly kSize bytes; the caller then applies the
    // defaults and saves. A file of the wrong size is kept as path + ".bad" first, so that
    // saving does not destroy it, and both that and an unreadable file are logged.
    bool load(const std::string& path = kFileName);

    // Copies windowMode() into the first byte and replaces the file at path with the block.
    // False, with the old file left intact and a log line, when it cannot be written.
    bool save(const std::string& path = kFileName);

    // Notes a change that must reach the file; flushIfChanged writes it.
    void markChanged() { changed_ = true; }
    bool hasUnsavedChanges() const { return changed_; }
    // Saves when a change was noted since the last save (any save clears the note). True when
    // nothing was pending or the write succeeded; a failed write keeps the note for a retry.
    bool flushIfChanged(const std::string& path = kFileName);
    // How many times the file has been written by this object (diagnostics and tests).
    uint32_t saveCount() const { return saveCount_; }

    // Applies the default settings. The window-mode byte, skip-unread, keep-auto, keep-skip,
    // file-cache size and VSYNC keep their values, as do $SYS[8] and up. Clearing the unlock
    // flags that go with a reset is UnlockData::clearForReset(), which the game object calls
    // alongside.
    void resetSystemData();

    // The game object's window-mode flag: set from the file by load(), copied into the file by
    // save(). It records how the game last ran; the command line alone decides how it starts.
    bool windowMode() const { return windowMode_; }
    void setWindowMode(bool on) { windowMode_ = on; }
    // The window-mode byte as it stands in the block; save() overwrites it from windowMode().
    bool windowModeByte() const { return flag(kWindowModeOffset); }
    void setWindowModeByte(bool on) { setFlag(kWindowModeOffset, on); }

    int32_t textSpeed() const { return int32At(kTextSpeedOffset); }
    void setTextSpeed(int32_t value) { setInt32At(kTextSpeedOffset, value); }
    int32_t autoSpeed() const { return int32At(kAutoSpeedOffset); }
    void setAutoSpeed(int32_t value) { setInt32At(kAutoSpeedOffset, value); }
    // 0 none, 1 drop shadow, 2 outline.
    int32_t textStyle() const { return int32At(kTextStyleOffset); }
    void setTextStyle(int32_t value) { setInt32At(kTextStyleOffset, value); }
    bool skipUnread() const { return flag(kSkipUnreadOffset); }
    void setSkipUnread(bool on) { setFlag(kSkipUnreadOffset, on); }
    // 0 normal, 1 fast, 2 none.
    int32_t effectSpeed() const { return int32At(kEffectSpeedOffset); }
    void setEffectSpeed(int32_t value) { setInt32At(kEffectSpeedOffset, value); }
    bool keepAutoOnChoice() const { return flag(kKeepAutoOnChoiceOffset); }
    void setKeepAutoOnChoice(bool on) { setFlag(kKeepAutoOnChoiceOffset, on); }
    bool keepSkipOnChoice() const { return flag(kKeepSkipOnChoiceOffset); }
    void setKeepSkipOnChoice(bool on) { setFlag(kKeepSkipOnChoiceOffset, on); }

    // Volume settings run from 0 to 8.
    bool bgmOn() const { return flag(kBgmOnOffset); }
    void setBgmOn(bool on) { setFlag(kBgmOnOffset, on); }
    int32_t bgmVolume() const { return int32At(kBgmVolumeOffset); }
    void setBgmVolume(int32_t value) { setInt32At(kBgmVolumeOffset, value); }
    bool seOn() const { return flag(kSeOnOffset); }
    void setSeOn(bool on) { setFlag(kSeOnOffset, on); }
    int32_t seVolume() const { return int32At(kSeVolumeOffset); }
    void setSeVolume(int32_t value) { setInt32At(kSeVolumeOffset, value); }
    bool voiceOn() const { return flag(kVoiceOnOffset); }
    void setVoiceOn(bool on) { setFlag(kVoiceOnOffset, on); }
    int32_t voiceVolume() const { return int32At(kVoiceVolumeOffset); }
    void setVoiceVolume(int32_t value) { setInt32At(kVoiceVolumeOffset, value); }
    // category is 0 to kVoiceCategoryCount - 1; outside that, reads give false / 0 and writes
    // are ignored (and assert in debug builds).
    bool voiceCategoryOn(int category) const;
    void setVoiceCategoryOn(int category, bool on);
    int32_t voiceCategoryVolume(int category) const;
    void setVoiceCategoryVolume(int category, int32_t value);
    int32_t movieVolume() const { return int32At(kMovieVolumeOffset); }
    void setMovieVolume(int32_t value) { setInt32At(kMovieVolumeOffset, value); }

    // True takes movies from "DATA\1\", false from "DATA\2\".
    bool movieHighQuality() const { return flag(kMovieHighQualityOffset); }
    void setMovieHighQuality(bool on) { setFlag(kMovieHighQualityOffset, on); }
    bool confirmOverwrite() const { return flag(kConfirmOverwriteOffset); }
    void setConfirmOverwrite(bool on) { setFlag(kConfirmOverwriteOffset, on); }
    // 0 to 3; stored and edited only.
    int32_t fileCacheSize() const { return int32At(kFileCacheSizeOffset); }
    void setFileCacheSize(int32_t value) { setInt32At(kFileCacheSizeOffset, value); }
    // Stored and edited only; presentation always waits for the retrace.
    bool vsync() const { return flag(kVsyncOffset); }
    void setVsync(bool on) { setFlag(kVsyncOffset, on); }

    // $SYS[index]; index is 0 to kSysVarCount - 1; outside that, reads give 0 and writes are
    // ignored (and assert in debug builds).
    int32_t sysVar(int index) const;
    void setSysVar(int index, int32_t value);

    // The system variables as live storage, for the script's variable banks.
    std::span<int32_t, kSysVarCount> sysVars() { return sysVars_; }

    // The block as it is written to the file.
    std::span<const uint8_t, kSize> bytes() const {
        storeSysVars();
        return bytes_;
    }

private:
    bool flag(size_t offset) const { return bytes_[offset] != 0; }
    void setFlag(size_t offset, bool on) { bytes_[offset] = on ? 1 : 0; }
    int32_t int32At(size_t offset) const;
    void setInt32At(size_t offset, int32_t value);

    // Copies the live system variables into their place in the block.
    void storeSysVars() const;

    // The system variables live in their own aligned array (the script banks point at it) and
    // join the block whenever it is read as bytes or saved.
    mutable std::array<uint8_t, kSize> bytes_{};
    std::array<int32_t, kSysVarCount> sysVars_{};
    bool windowMode_ = false;
    bool changed_ = false;
    uint32_t saveCount_ = 0;
};

} // namespace kagami
