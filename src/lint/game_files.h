#pragma once

#include "resource/pkd_archive.h"
#include "script/command_lint_rules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kagami {

// A game folder as the engine sees it: the four archives (opened with the engine's own reader)
// and the loose files beside them (sounds, voices, movies), found with the engine's own
// case-insensitive path rules. Read-only; used by the script checker.
class GameFiles {
public:
    // Opens the archives of directory. False when system.pkd cannot be opened (the other
    // archives may be missing; their pictures then count as missing).
    bool open(const std::string& directory);

    const std::string& directory() const { return directory_; }
    const PkdArchive& archive(LintReference::Archive which) const;
    bool archiveOpen(LintReference::Archive which) const;
    // The archive's file name ("bg.pkd"), for messages.
    static const char* archiveName(LintReference::Archive which);

    bool hasArchiveFile(LintReference::Archive which, const std::string& path) const;
    // A loose file under the game folder ('\' separates directories).
    bool hasLooseFile(const std::string& path) const;
    // The system archive's scripts: entries under "SCP\" ending in ".scp" (any letter case),
    // names as stored, in directory order.
    const std::vector<std::string>& scripts() const { return scripts_; }
    // Reads an entry of the system archive whole; false when it is missing or unreadable.
    bool readSystemFile(const std::string& path, std::string& text) const;

private:
    std::string directory_;
    // Indexed by LintReference::Archive.
    PkdArchive archives_[4];
    bool open_[4] = {};
    std::vector<std::string> scripts_;
};

} // namespace kagami
