/*
 * Reads and writes numbered save slots in one directory, each slot being a record file "N.dat" and
 * a thumbnail "N.bmp". write creates the directory, then writes the thumbnail and then the record
 * through AtomicFile. read passes one record through size, version and SaveRecordCheck before
 * handing it out. readSlotInfo fills in each slot's valid flag, label and thumbnail for the slot
 * list from size and version alone.
 */
#include "save/save_slots.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "save/atomic_file.h"
#include "save/save_record_check.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace kagami {
namespace {

const char* const kSource = "CADV::SaveLoad_Flip";

bool makeDirectory(const std::string& path) {
    // EEXIST counts as success, but the stat then requires the path to be a directory, so a plain
    // file with that name makes the write fail.
    if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

} // namespace

std::string SaveSlots::dataPath(int slot) const {
    return directory_ + "/" + std::to_string(slot) + ".dat";
}

std::string SaveSlots::thumbnailPath(int slot) const {
    return directory_ + "/" + std::to_string(slot) + ".bmp";
}

bool SaveSlots::write(int slot, const SaveRecord& record, const SaveThumbnail& thumbnail) {
    if (!validSlot(slot)) {
        return false;
    }
    // The thumbnail first and the record last: a slot whose record is the new one always has
    // its new picture, and a failure before the record leaves the old save whole.
    const bool written =
        makeDirectory(directory_) && thumbnail.write(thumbnailPath(slot)) &&
        AtomicFile::write(dataPath(slot), record.bytes().data(), SaveRecord::kSize);
    if (!written) {
        logLine(sjis("セーブデーターの保存に失敗しました。"), kSource, 0);
        return false;
    }
    // This stat only logs; the record is already in place, so write still returns true.
    struct stat st {};
    if (::stat(dataPath(slot).c_str(), &st) != 0) {
        logLine(formatText("SYSTEM ERROR: _stat failed.->%s", dataPath(slot).c_str()));
    }
    return true;
}

SaveSlots::ReadStatus SaveSlots::read(int slot, SaveRecord& out) const {
    if (!validSlot(slot)) {
        return ReadStatus::Missing;
    }
    const std::string path = dataPath(slot);
    std::vector<uint8_t> bytes;
    uint64_t fileSize = 0;
    switch (AtomicFile::readBounded(path, SaveRecord::kSize, bytes, fileSize)) {
    case AtomicFile::ReadStatus::Ok:
        break;
    case AtomicFile::ReadStatus::Missing:
        return ReadStatus::Missing;
    default:
        logLine(formatText("save data %s cannot be read", path.c_str()), kSource, 0);
        return ReadStatus::Unreadable;
    }
    // The size must match exactly: a 6639-byte or 6641-byte file gives WrongSize.
    if (fileSize != SaveRecord::kSize) {
        logLine(formatText("save data %s: %llu bytes, not %zu", path.c_str(),
                           static_cast<unsigned long long>(fileSize), SaveRecord::kSize),
                kSource, 0);
        return ReadStatus::WrongSize;
    }
    SaveRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes().begin());
    // Testing the version here gives it its own status before check runs, which tests it again.
    if (record.version() != SaveRecord::kVersion) {
        logLine("Savedata version info is Different this version.");
        return ReadStatus::WrongVersion;
    }
    std::string why;
    if (!SaveRecordCheck::check(record, why)) {
        logLine(formatText("save data %s refused: %s", path.c_str(), why.c_str()), kSource, 0);
        return ReadStatus::Refused;
    }
    // out is assigned only on success, so on every failure the caller's record is unchanged.
    out = record;
    return ReadStatus::Ok;
}

int SaveSlots::removeStaleTemporaries() const {
    int removed = 0;
    for (int slot = 0; slot < kCount; ++slot) {
        removed += AtomicFile::removeStaleTemporaries(dataPath(slot));
        removed += AtomicFile::removeStaleTemporaries(thumbnailPath(slot));
    }
    return removed;
}

void SaveSlots::readSlotInfos() {
    for (int slot = 0; slot < kCount; ++slot) {
        readSlotInfo(slot);
    }
}

void SaveSlots::readSlotInfo(int slot) {
    if (!validSlot(slot)) {
        return;
    }
    SlotInfo& info = infos_[static_cast<size_t>(slot)];
    // Reset first, so a slot that fails any step below shows as invalid with empty text.
    info.valid = false;
    info.text.clear();
    const std::string path = dataPath(slot);
    std::vector<uint8_t> bytes;
    uint64_t fileSize = 0;
    if (AtomicFile::readBounded(path, SaveRecord::kSize, bytes, fileSize) !=
            AtomicFile::ReadStatus::Ok ||
        fileSize != SaveRecord::kSize) {
        return;
    }
    SaveRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes().begin());
    // The list needs only size and version; the field checks of SaveRecordCheck run when the slot
    // is actually read.
    if (record.version() != SaveRecord::kVersion) {
        return;
    }
    info.valid = true;
    struct stat st {};
    std::tm local{};
    // If stat fails, local stays zero-initialised and the label is formatted from those zero
    // fields.
    if (::stat(path.c_str(), &st) == 0) {
        const time_t when = st.st_mtime;
        localtime_r(&when, &local);
    }
    info.text = formatSlotText(local, record.comment());
    // A missing or unreadable thumbnail leaves a cleared one instead of the previous picture.
    if (!info.thumbnail.read(thumbnailPath(slot))) {
        info.thumbnail.clear();
    }
}

std::string SaveSlots::formatSlotText(const std::tm& local, const std::string& comment) {
    static const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
    // An out-of-range tm_wday falls back to index 0, so the table is never read outside its seven
    // names.
    const int weekday = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
    // tm_year counts from 1900, so adding 1900 and subtracting 2000 leaves the two-digit year
    // printed after the literal "20"; tm_mon is 0-based, hence + 1.
    std::string text =
        formatText("20%02d/%02d/%02d(%s)\n%02d:%02d:%02d\n\n%s", local.tm_year + 1900 - 2000,
                   local.tm_mon + 1, local.tm_mday, sjis(kWeekdays[weekday]), local.tm_hour,
                   local.tm_min, local.tm_sec, comment.c_str());
    // Because the comment comes last, cutting to kTextLimit bytes shortens the comment first and
    // keeps the date and time.
    if (text.size() > kTextLimit) {
        text.resize(kTextLimit);
    }
    return text;
}

} // namespace kagami
