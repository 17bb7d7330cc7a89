/*
 * Checks a whole game folder in one pass. GameFiles opens the archives or their authoring folders,
 * and the three extra-mode lists are checked against the files they name. Then each script of the
 * system archive goes to one ScriptChecker, which shares this object's report and CG name set. The
 * gallery list must be checked before any script, because it fills cgNames_, and the scripts'
 * gallery references are resolved against that set. Problems collect in report_ and are sorted
 * once at the end.
 */
#include "lint/game_checker.h"

#include "platform/text_encoding.h"
#include "screens/extra_mode_config.h"
#include "script/command_fields.h"
#include "script/script_reader.h"

#include <cstdio>
#include <cstdlib>

namespace kagami {

bool GameChecker::run(const std::string& directory) {
    // All state is reset first, so one GameChecker can check several folders in turn.
    report_ = LintReport();
    outlines_.clear();
    cgNames_.clear();
    if (!files_.open(directory)) {
        report_.add("system.pkd", 0, LintSeverity::Error,
                    "no readable system.pkd (nor a system/ folder) in '" + directory + "'");
        return false;
    }
    using Archive = LintReference::Archive;
    // The system archive is not in this loop: the open above has already succeeded only if it is
    // readable.
    for (Archive which : {Archive::Background, Archive::Character, Archive::Thumbnail}) {
        if (!files_.archiveOpen(which)) {
            report_.add(files_.archiveName(which), 0, LintSeverity::Warning,
                        "cannot open the archive: its pictures all count as missing");
        }
    }
    checkGalleryList();
    checkMemoriesList();
    checkSoundList();
    ScriptChecker checker(files_, cgNames_, report_);
    for (const std::string& path : files_.scripts()) {
        std::string text;
        // A listed script that cannot be read is reported and skipped, so it gets no outline and
        // does not count in scriptCount.
        if (!files_.readSystemFile(path, text)) {
            report_.add(sjisToUtf8(path), 0, LintSeverity::Error, "cannot read the script");
            continue;
        }
        // Paths stay in Shift-JIS for every lookup; only the report name and the outline key are
        // converted to UTF-8.
        outlines_[sjisToUtf8(path)] = checker.check(path, text);
    }
    // One sort here orders the problems of every check above by file and line, and drops exact
    // repeats.
    report_.sort();
    return true;
}

// Reads a list file with the script tokenizer and keeps each non-empty token with the line it
// belongs to. Newline tokens only separate records, and the "EOF" token ends the loop. Counting
// starts at 1 because the reader reports a line only when it ends.
bool GameChecker::records(const char* path, std::vector<std::pair<std::string, int>>& out) {
    std::string text;
    if (!files_.readSystemFile(path, text)) {
        return false;
    }
    ScriptReader reader;
    reader.LoadFromText(path, text);
    reader.SetLineNumber(1);
    for (;;) {
        const std::string token = reader.NextToken();
        if (token == "EOF") {
            return true;
        }
        if (token != "\n" && !token.empty()) {
            out.emplace_back(token, reader.SourceLine());
        }
    }
}

void GameChecker::checkGalleryList() {
    std::vector<std::pair<std::string, int>> list;
    // A list file that is missing or unreadable produces no problem at all.
    if (!records(ExtraModeConfig::kCgModePath, list)) {
        return;
    }
    // A gallery name is unlocked by a background load of "name.png" (cut at its first '.').
    std::set<std::string> backgrounds;
    for (const std::string& name : files_.archiveEntries(LintReference::Archive::Background)) {
        // Entry names come upper-cased, so "BG\EV01.PNG" yields "EV01". A name with no '.' keeps
        // everything after the prefix.
        if (name.rfind("BG\\", 0) == 0) {
            backgrounds.insert(name.substr(3, name.find('.') - 3));
        }
    }
    int thumbnail = 0;
    // The n-th record, counting from 1, owns a two-digit thumbnail, so record 3 checks
    // "THUMB\CGMODE\03.png". All names on one record share it.
    for (const auto& [record, line] : list) {
        ++thumbnail;
        char image[64];
        std::snprintf(image, sizeof image, "THUMB\\CGMODE\\%02d.png", thumbnail);
        if (!files_.hasArchiveFile(LintReference::Archive::Thumbnail, image)) {
            report_.add("CONFIG\\CGMODE.TXT", line, LintSeverity::Error,
                        std::string("thumbnail '") + image + "' is not in thumb.pkd");
        }
        // Each comma field of a record is one CG. Its upper-cased name joins cgNames_ even when
        // its picture is missing, so scripts that name it still count it as listed.
        for (const std::string& name : splitCommandFields(record)) {
            const std::string upper = PkdArchive::upperName(name);
            cgNames_.insert(upper);
            if (backgrounds.count(upper) == 0) {
                report_.add("CONFIG\\CGMODE.TXT", line, LintSeverity::Error,
                            "CG '" + sjisToUtf8(name) + "' has no picture in bg.pkd");
            }
        }
    }
}

void GameChecker::checkMemoriesList() {
    std::vector<std::pair<std::string, int>> list;
    if (!records(ExtraModeConfig::kMemoriesModePath, list) || list.empty()) {
        return;
    }
    // Only the last record matters. Its first field is the number of memories, so a list ending in
    // "12" checks memories 1 through 12.
    const auto& [record, line] = list.back();
    const int total = std::atoi(splitCommandFields(record)[0].c_str());
    // A count that is not a number reads as 0 and checks nothing. Counts above 99 stop at 99, the
    // last two-digit file name.
    for (int n = 1; n <= total && n <= 99; ++n) {
        char script[64];
        char image[64];
        std::snprintf(script, sizeof script, "SCP\\OMOIDE\\%02d.scp", n);
        std::snprintf(image, sizeof image, "THUMB\\OMOIDEMODE\\%02d.png", n);
        // One line per memory, naming whatever of it is missing.
        std::string missing;
        if (!files_.hasArchiveFile(LintReference::Archive::System, script)) {
            missing = std::string("'") + script + "' is not in system.pkd";
        }
        if (!files_.hasArchiveFile(LintReference::Archive::Thumbnail, image)) {
            missing +=
                (missing.empty() ? "'" : ", '") + std::string(image) + "' is not in thumb.pkd";
        }
        if (!missing.empty()) {
            report_.add("CONFIG\\OMOIDEMODE.TXT", line, LintSeverity::Error,
                        "memory " + std::to_string(n) + ": " + missing);
        }
    }
}

void GameChecker::checkSoundList() {
    std::vector<std::pair<std::string, int>> list;
    if (!records(ExtraModeConfig::kSoundModePath, list)) {
        return;
    }
    for (const auto& [record, line] : list) {
        const std::string file = "SOUND\\BGM\\" + splitCommandFields(record)[0];
        if (!files_.hasLooseFile(file)) {
            report_.add("CONFIG\\SOUNDMODE.TXT", line, LintSeverity::Error,
                        "music file '" + sjisToUtf8(file) + "' is not in the game folder");
        }
    }
}

} // namespace kagami
