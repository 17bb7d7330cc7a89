#pragma once

#include "lint/game_files.h"
#include "lint/lint_report.h"
#include "lint/script_checker.h"

#include <map>
#include <string>

namespace kagami {

// Checks a whole game folder: every script of the system archive, and the extra modes' lists
// (CGMODE.TXT, OMOIDEMODE.TXT, SOUNDMODE.TXT) against the files they name. Used by kagami-lint
// and its tests.
class GameChecker {
public:
    // False when the folder has no readable system.pkd (reported as a problem of that file).
    bool run(const std::string& directory);

    const LintReport& report() const { return report_; }
    int scriptCount() const { return static_cast<int>(outlines_.size()); }
    // Each script's outline by its name in UTF-8 ("SCP\a01.scp").
    const std::map<std::string, ScriptOutline>& outlines() const { return outlines_; }

private:
    void checkGalleryList();
    void checkMemoriesList();
    void checkSoundList();
    // The records of a list file with their lines; false when the file is missing.
    bool records(const char* path, std::vector<std::pair<std::string, int>>& out);

    GameFiles files_;
    LintReport report_;
    std::set<std::string> cgNames_;
    std::map<std::string, ScriptOutline> outlines_;
};

} // namespace kagami
