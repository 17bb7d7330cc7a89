#include "screens/extra_mode_config.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "resource/pkd_archive.h"
#include "save/unlock_data.h"
#include "script/config_tokens.h"
#include "script/script_number.h"
#include "script/script_reader.h"

namespace kagami {
namespace {

using Record = std::vector<std::string>;

std::vector<std::string> splitFields(const std::string& record) {
    // Byte-wise is safe for Shift-JIS: a trail byte is never below 0x40, so never a comma.
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma = record.find(','); comma != std::string::npos;
         comma = record.find(',', start)) {
        fields.push_back(record.substr(start, comma - start));
        start = comma + 1;
    }
    fields.push_back(record.substr(start));
    return fields;
}

// The records of a list file, each cut into its fields. A file that cannot be read logs its
// failure line and gives false.
bool readRecords(const PkdArchive& archive, const char* path, std::vector<Record>& records) {
    records.clear();
    ScriptReader reader;
    reader.setArchive(&archive);
    if (!reader.Load(path)) {
        logLine(formatText(sjis("コンフィグファイル %s の読み込みに失敗しました"), path));
        return false;
    }
    ConfigTokens tokens(reader);
    for (std::string token = tokens.next(); !tokens.atEnd(); token = tokens.next()) {
        records.push_back(splitFields(token));
    }
    return true;
}

// The lower-case twin of PkdArchive::upperName: Latin letters only, and the trail byte of a
// double-byte character is left alone so that two different Japanese names never fold together.
std::string lowerName(const std::string& name) {
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (isSjisLeadByte(b)) {
            ++i;
        } else if (b >= 'A' && b <= 'Z') {
            out[i] = static_cast<char>(b - 'A' + 'a');
        }
    }
    return out;
}

template <typename Fold>
int findFolded(const std::vector<std::string>& list, const std::string& name, Fold fold) {
    const std::string key = fold(name);
    for (size_t i = 0; i < list.size(); ++i) {
        if (fold(list[i]) == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

void ExtraModeConfig::load(const PkdArchive& systemArchive) {
    loadCgMode(systemArchive);
    loadMemoriesMode(systemArchive);
    loadSoundMode(systemArchive);
}

void ExtraModeConfig::loadCgMode(const PkdArchive& systemArchive) {
    thumbnails_.clear();
    cgList_.clear();
    if (!readRecords(systemArchive, kCgModePath, thumbnails_)) {
        return;
    }
    int nameCount = 0;
    for (const Record& names : thumbnails_) {
        nameCount += static_cast<int>(names.size());
        for (const std::string& name : names) {
            // Names past the last CG flag stay in their thumbnails but can never be unlocked.
            if (cgList_.size() < static_cast<size_t>(UnlockData::kCgCount)) {
                cgList_.push_back(name);
            }
        }
    }
    logLine(formatText(sjis("CGモード 全CG数 %d枚/サムネイル枚数 %d枚"), nameCount,
                       static_cast<int>(thumbnails_.size())));
}

void ExtraModeConfig::loadMemoriesMode(const PkdArchive& systemArchive) {
    memoriesThumbnailCount_ = 0;
    memoriesPerPage_ = 0;
    std::vector<Record> records;
    if (!readRecords(systemArchive, kMemoriesModePath, records)) {
        return;
    }
    for (const Record& fields : records) {
        memoriesThumbnailCount_ = parseSaturated(fields[0]);
        memoriesPerPage_ = fields.size() > 1 ? parseSaturated(fields[1]) : 0;
    }
    logLine(formatText(sjis("思いでモード 全サムネイル枚数 %d枚/1ページの表示サムネイル数 %d枚"),
                       memoriesThumbnailCount_, memoriesPerPage_));
}

void ExtraModeConfig::loadSoundMode(const PkdArchive& systemArchive) {
    soundTracks_.clear();
    std::vector<Record> records;
    if (!readRecords(systemArchive, kSoundModePath, records)) {
        return;
    }
    for (const Record& fields : records) {
        soundTracks_.push_back({fields[0], fields.size() > 1 ? fields[1] : std::string()});
    }
    logLine(formatText(sjis("サウンドモード 全BGM数 %d曲"), static_cast<int>(soundTracks_.size())));
}

int ExtraModeConfig::cgIndexUpper(const std::string& upperName) const {
    return findFolded(cgList_, upperName, PkdArchive::upperName);
}

int ExtraModeConfig::cgIndexLower(const std::string& name) const {
    return findFolded(cgList_, name, lowerName);
}

bool ExtraModeConfig::thumbnailUnlocked(int thumb, const UnlockData& unlock) const {
    if (thumb < 0 || static_cast<size_t>(thumb) >= thumbnails_.size()) {
        return false;
    }
    // Looked up by name rather than by the thumbnail's own position, so a first name that an
    // earlier thumbnail already lists unlocks with that earlier entry's flag.
    const int index = cgIndexUpper(thumbnails_[thumb].front());
    return index >= 0 && unlock.cgFlag(index);
}

} // namespace kagami
