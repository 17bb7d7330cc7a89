/*
 * Keeps the 252-byte settings block exactly as the file holds it, while the $SYS variables live in
 * a separate int32 array. load reads the whole file into a local copy and only then takes the
 * window-mode byte and the $SYS values out of it. save first puts the window mode and those values
 * back into the block and then writes the file atomically. changed_ lets flushIfChanged put off
 * and batch script changes, and resetSystemData writes the default tables into chosen offsets
 * only.
 */
#include "save/system_data.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "save/atomic_file.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace kagami {

// The file is the block copied byte for byte, and its integers are little-endian.
static_assert(std::endian::native == std::endian::little,
              "system data integers are stored in host order and must be little-endian");
// Voice-category flags fill bytes 52 to 60 and end before their volumes at 64; those volumes fill
// bytes 64 to 99 and end before the movie volume at 104.
static_assert(SystemData::kVoiceCategoryOnOffset + SystemData::kVoiceCategoryCount <=
              SystemData::kVoiceCategoryVolumeOffset);
static_assert(SystemData::kVoiceCategoryVolumeOffset + 4 * SystemData::kVoiceCategoryCount <=
              SystemData::kMovieVolumeOffset);
// 120 + 4 x 33 = 252, so the $SYS values fill the block exactly to its end.
static_assert(SystemData::kSysVarOffset + 4 * SystemData::kSysVarCount == SystemData::kSize);

namespace {

struct IntDefault {
    size_t offset;
    int32_t value;
};

struct FlagDefault {
    size_t offset;
    bool on;
};

// Only the offsets listed here are reset; every other integer field keeps its bytes.
constexpr IntDefault kIntDefaults[] = {
    {SystemData::kTextSpeedOffset, 5},   {SystemData::kAutoSpeedOffset, 3},
    {SystemData::kTextStyleOffset, 1},   {SystemData::kEffectSpeedOffset, 0},
    {SystemData::kBgmVolumeOffset, 8},   {SystemData::kSeVolumeOffset, 8},
    {SystemData::kVoiceVolumeOffset, 8}, {SystemData::kMovieVolumeOffset, 8},
};

constexpr FlagDefault kFlagDefaults[] = {
    {SystemData::kBgmOnOffset, true},
    {SystemData::kSeOnOffset, true},
    {SystemData::kVoiceOnOffset, true},
    {SystemData::kMovieHighQualityOffset, true},
    {SystemData::kConfirmOverwriteOffset, true},
};

constexpr int32_t kDefaultVoiceCategoryVolume = 8;

bool validVoiceCategory(int category) {
    return category >= 0 && category < SystemData::kVoiceCategoryCount;
}

bool validSysVar(int index) {
    return index >= 0 && index < SystemData::kSysVarCount;
}

} // namespace

bool SystemData::load(const std::string& path) {
    // Reading into a local copy means a failed read leaves both bytes_ and windowMode_ untouched.
    std::array<uint8_t, kSize> loaded{};
    if (AtomicFile::readFixedSize(path, loaded.data(), loaded.size()) !=
        AtomicFile::ReadStatus::Ok) {
        return false;
    }
    bytes_ = loaded;
    windowMode_ = flag(kWindowModeOffset);
    // $SYS[i] comes from byte 120 + 4 x i; for example, $SYS[2] is read from byte 128.
    for (int index = 0; index < kSysVarCount; ++index) {
        sysVars_[static_cast<size_t>(index)] =
            int32At(kSysVarOffset + 4 * static_cast<size_t>(index));
    }
    return true;
}

bool SystemData::save(const std::string& path) {
    // Without these two copies the file would hold the window mode and $SYS values from the last
    // load, not the live ones.
    setFlag(kWindowModeOffset, windowMode_);
    storeSysVars();
    if (!AtomicFile::write(path, bytes_.data(), bytes_.size())) {
        logLine(formatText(sjis("%sの書き込みに失敗しました。"), path.c_str()));
        return false;
    }
    // The counter and the change note change only on success, so after a failed write
    // flushIfChanged tries again.
    ++saveCount_;
    changed_ = false;
    return true;
}

bool SystemData::flushIfChanged(const std::string& path) {
    // When nothing is pending, the short circuit skips the write and returns true.
    return !changed_ || save(path);
}

void SystemData::resetSystemData() {
    for (const IntDefault& field : kIntDefaults) {
        setInt32At(field.offset, field.value);
    }
    for (const FlagDefault& field : kFlagDefaults) {
        setFlag(field.offset, field.on);
    }
    for (int category = 0; category < kVoiceCategoryCount; ++category) {
        setVoiceCategoryOn(category, true);
        setVoiceCategoryVolume(category, kDefaultVoiceCategoryVolume);
    }
    // Only $SYS[0] to $SYS[7] are cleared; $SYS[8] to $SYS[32] keep their values.
    for (int index = 0; index < kResetSysVarCount; ++index) {
        setSysVar(index, 0);
    }
}

bool SystemData::voiceCategoryOn(int category) const {
    assert(validVoiceCategory(category) && "SystemData: voice category out of range");
    // The range test is repeated after the assert because release builds drop the assert; the test
    // then gives false.
    return validVoiceCategory(category) &&
           flag(kVoiceCategoryOnOffset + static_cast<size_t>(category));
}

void SystemData::setVoiceCategoryOn(int category, bool on) {
    assert(validVoiceCategory(category) && "SystemData: voice category out of range");
    if (validVoiceCategory(category)) {
        setFlag(kVoiceCategoryOnOffset + static_cast<size_t>(category), on);
    }
}

int32_t SystemData::voiceCategoryVolume(int category) const {
    assert(validVoiceCategory(category) && "SystemData: voice category out of range");
    return validVoiceCategory(category)
               ? int32At(kVoiceCategoryVolumeOffset + 4 * static_cast<size_t>(category))
               : 0;
}

void SystemData::setVoiceCategoryVolume(int category, int32_t value) {
    assert(validVoiceCategory(category) && "SystemData: voice category out of range");
    if (validVoiceCategory(category)) {
        setInt32At(kVoiceCategoryVolumeOffset + 4 * static_cast<size_t>(category), value);
    }
}

int32_t SystemData::sysVar(int index) const {
    assert(validSysVar(index) && "SystemData: $SYS index out of range");
    // Reads the live array, not the block, which may hold values from before the last save.
    return validSysVar(index) ? sysVars_[static_cast<size_t>(index)] : 0;
}

void SystemData::setSysVar(int index, int32_t value) {
    assert(validSysVar(index) && "SystemData: $SYS index out of range");
    if (validSysVar(index)) {
        sysVars_[static_cast<size_t>(index)] = value;
    }
}

void SystemData::storeSysVars() const {
    // Copies in host order, which the static_assert at the top of the file requires to be
    // little-endian. The method can be const because bytes_ is mutable, so the const bytes() can
    // call it.
    std::memcpy(bytes_.data() + kSysVarOffset, sysVars_.data(), sizeof(int32_t) * kSysVarCount);
}

int32_t SystemData::int32At(size_t offset) const {
    assert(offset + sizeof(int32_t) <= kSize);
    int32_t value;
    // memcpy reads the value whatever the alignment of offset.
    std::memcpy(&value, bytes_.data() + offset, sizeof(value));
    return value;
}

void SystemData::setInt32At(size_t offset, int32_t value) {
    assert(offset + sizeof(int32_t) <= kSize);
    std::memcpy(bytes_.data() + offset, &value, sizeof(value));
}

} // namespace kagami
