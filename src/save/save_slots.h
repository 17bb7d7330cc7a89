#pragma once

#include "save/save_record.h"
#include "save/save_thumbnail.h"

#include <array>
#include <ctime>
#include <string>

namespace kagami {

// The 20 save slots on disk and their summaries. Slot n is the record file "<dir>/n.dat"
// (exactly the 6640 bytes of a SaveRecord) and the thumbnail "<dir>/n.bmp", dir being "SAVE"
// under the game directory. Writes are crash-safe and the thumbnail goes first, so a slot is
// always either the old save or the new one. Owned by the game object; main thread only.
class SaveSlots {
public:
    static constexpr int kCount = 20;
    static constexpr size_t kTextLimit = 255;

    // What the save/load screen shows of one slot.
    struct SlotInfo {
        // The record file holds exactly a record of this version.
        bool valid = false;
        // Date, time and comment (Shift-JIS), empty for an empty slot.
        std::string text;
        // Black when the thumbnail file is missing or unreadable.
        SaveThumbnail thumbnail;
    };

    enum class ReadStatus {
        Ok,
        Missing,
        // Cannot be read, is not exactly 6640 bytes, is of another version, or holds a name or
        // number the game must not take (see SaveRecordCheck).
        Unreadable,
        WrongSize,
        WrongVersion,
        Refused,
    };

    explicit SaveSlots(std::string directory = "SAVE") : directory_(std::move(directory)) {}

    const std::string& directory() const { return directory_; }
    // The files of a slot; slot must be 0..19.
    std::string dataPath(int slot) const;
    std::string thumbnailPath(int slot) const;
    static bool validSlot(int slot) { return slot >= 0 && slot < kCount; }

    // Saves into slot: creates the directory when needed, writes the thumbnail and then the
    // record, each through a temporary file renamed over the old one (the record synced to
    // disk with its directory). On failure the message
    // "セーブデーターの保存に失敗しました。" is logged (source "CADV::SaveLoad_Flip"), false is
    // returned, and the slot keeps its previous save whole (a new thumbnail may already stand
    // beside the old record when only the record could not be written).
    bool write(int slot, const SaveRecord& record, const SaveThumbnail& thumbnail);

    // Reads slot's record into out and checks it. Only Ok changes out. A record of another
    // version logs "Savedata version info is Different this version."; every other refusal
    // but Missing logs a line naming the file and the reason.
    ReadStatus read(int slot, SaveRecord& out) const;

    // Removes the temporary files that saves cut short by a crash or a kill left in the
    // directory (each logged); returns how many.
    int removeStaleTemporaries() const;

    // Refreshes every slot's summary from the files: a slot whose record file is missing, not
    // exactly 6640 bytes or of another version is shown empty.
    void readSlotInfos();
    void readSlotInfo(int slot);
    const SlotInfo& info(int slot) const { return infos_[static_cast<size_t>(slot)]; }

    // The summary text: "20YY/MM/DD(曜)\nhh:mm:ss\n\n" and the comment, cut at 255 bytes.
    static std::string formatSlotText(const std::tm& local, const std::string& comment);

private:
    std::string directory_;
    std::array<SlotInfo, kCount> infos_;
};

} // namespace kagami
