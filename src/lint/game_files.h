#pragma once

#include "resource/pkd_archive.h"
#include "script/command_lint_rules.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kagami {

// A game folder as the engine sees it: the four archives (opened with the engine's own reader)
// and the loose files beside them (sounds, voices, movies), found with the engine's own
// case-insensitive path rules. A folder without system.pkd but with a system/ folder is read as
// the authoring layout the archives are packed from: system/, bg/, chr/ and thumb/ stand for
// the archives, and .scp and .txt files under system/ are UTF-8, converted line by line as the
// packer's --text-utf8 does. Read-only; used by the script checker.
class GameFiles {
public:
    // Opens the archives (or their folders) of directory. False when there is neither a
    // readable system.pkd nor a system/ folder (the other archives may be missing; their
    // pictures then count as missing).
    bool open(const std::string& directory);

    const std::string& directory() const { return directory_; }
    bool archiveOpen(LintReference::Archive which) const;
    // The archive's file name ("bg.pkd"), or its folder ("bg/") in the authoring layout.
    const char* archiveName(LintReference::Archive which) const;

    // A non-empty entry (as the engine's loaders require) of an archive.
    bool hasArchiveFile(LintReference::Archive which, const std::string& path) const;
    // Every entry name of an archive, upper-cased.
    std::vector<std::string> archiveEntries(LintReference::Archive which) const;
    // A loose file under the game folder ('\' separates directories).
    bool hasLooseFile(const std::string& path) const;
    // The system archive's scripts: entries under "SCP\" ending in ".scp" (any letter case),
    // names as stored, in directory order.
    const std::vector<std::string>& scripts() const { return scripts_; }
    // Reads an entry of the system archive whole; false when it is missing or unreadable.
    bool readSystemFile(const std::string& path, std::string& text) const;
    // Authoring layout: the lines (from 1) of a UTF-8 text that hold a character Shift-JIS
    // lacks (or are not UTF-8); they read as empty lines.
    std::vector<int> unconvertibleLines(const std::string& path) const;

private:
    bool openFolders(const std::string& directory);

    std::string directory_;
    bool folders_ = false;
    // Indexed by LintReference::Archive.
    PkdArchive archives_[4];
    bool open_[4] = {};
    // The authoring layout: each folder's files by upper-cased entry name (name as written,
    // bytes as the game would read them).
    std::map<std::string, std::pair<std::string, std::string>> folderFiles_[4];
    std::map<std::string, std::vector<int>> badLines_;
    std::vector<std::string> scripts_;
};

} // namespace kagami
