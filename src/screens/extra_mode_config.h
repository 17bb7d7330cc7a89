#pragma once

#include <string>
#include <vector>

namespace kagami {

class PkdArchive;
class UnlockData;

// What the extra modes offer: the CG gallery's thumbnails and the CG list behind the gallery
// flags, the memories mode's thumbnail counts and the sound room's tracks. Read once at start-up
// from three list files of the system archive and kept by the game object for the whole run.
class ExtraModeConfig {
public:
    static constexpr const char* kCgModePath = "CONFIG\\CGMODE.TXT";
    static constexpr const char* kMemoriesModePath = "CONFIG\\OMOIDEMODE.TXT";
    static constexpr const char* kSoundModePath = "CONFIG\\SOUNDMODE.TXT";

    // One sound room entry; a record is written "musicFile,label".
    struct SoundTrack {
        std::string musicFile; // played as "SOUND\BGM\" + musicFile
        std::string label;     // shown in the list; empty when the record has one field
    };

    // Reads CGMODE.TXT, OMOIDEMODE.TXT and SOUNDMODE.TXT, in that order, replacing whatever was
    // held. Every token of a file other than the line end is one record, cut at every comma into
    // fields, empty fields kept:
    //  - CGMODE.TXT: one gallery thumbnail per record; each field is a CG name.
    //  - OMOIDEMODE.TXT: "total,perPage", read like atoi; each record replaces both numbers, so
    //    the last one wins, and a missing field reads as 0.
    //  - SOUNDMODE.TXT: one track per record, "musicFile,label"; fields after the second are
    //    ignored.
    // After each file its totals line is logged. A file that is missing or empty logs
    // "コンフィグファイル <path> の読み込みに失敗しました" instead of its totals, and that mode
    // stays empty (no thumbnails, counts 0, no tracks); the other files are still read.
    void load(const PkdArchive& systemArchive);

    // The gallery thumbnails in file order, each with its CG names in file order (at least one,
    // possibly empty). Index 0 is the thumbnail the images number 1.
    const std::vector<std::vector<std::string>>& thumbnails() const { return thumbnails_; }

    // The CG list behind the gallery flags: the names of all thumbnails one after the other, so
    // CG flag i belongs to position i. The unlock data has room for UnlockData::kCgCount flags;
    // names past that many are not in the list. A name written twice keeps both positions, so
    // the positions of the names after it do not move, but the lookups find its first position:
    // the copies share that flag, and the flag of a later copy's position is never set.
    const std::vector<std::string>& cgList() const { return cgList_; }

    // Position of upperName in the CG list, compared with both sides upper-cased (Latin letters
    // only, as archive names fold), for "#if"; -1 when absent. "BLACK" is an ordinary name here:
    // the caller does not look it up.
    int cgIndexUpper(const std::string& upperName) const;
    // The same compared with both sides lower-cased, for a background load: the caller passes the
    // image name already cut at its first '.' and does not look up "BLACK".
    int cgIndexLower(const std::string& name) const;

    // Whether gallery thumbnail thumb (0-based) shows: the CG flag of its first name is set.
    // False for an index out of range and for a first name that is not in the CG list.
    bool thumbnailUnlocked(int thumb, const UnlockData& unlock) const;

    int memoriesThumbnailCount() const { return memoriesThumbnailCount_; }
    int memoriesPerPage() const { return memoriesPerPage_; }

    const std::vector<SoundTrack>& soundTracks() const { return soundTracks_; }

private:
    void loadCgMode(const PkdArchive& systemArchive);
    void loadMemoriesMode(const PkdArchive& systemArchive);
    void loadSoundMode(const PkdArchive& systemArchive);

    std::vector<std::vector<std::string>> thumbnails_;
    std::vector<std::string> cgList_;
    int memoriesThumbnailCount_ = 0;
    int memoriesPerPage_ = 0;
    std::vector<SoundTrack> soundTracks_;
};

} // namespace kagami
