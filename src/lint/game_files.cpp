/*
 * Gives the checker one read-only view of a game folder in either of two layouts: packed .pkd
 * archives read through PkdArchive, or authoring folders whose files are loaded into memory. open
 * chooses the layout and fills open_ and scripts_; in the folder layout it also fills folderFiles_
 * and badLines_. Every later query branches on folders_ and picks its archive slot by the enum's
 * value, so open must come before any query.
 */
#include "lint/game_files.h"

#include "platform/file_system.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kagami {

namespace {

namespace fs = std::filesystem;

// The four per-archive arrays are indexed by this value, so each archive's value must be below 4.
// The folder names in openFolders follow kAll's order.
size_t indexOf(LintReference::Archive which) {
    return static_cast<size_t>(which);
}

constexpr LintReference::Archive kAll[] = {
    LintReference::Archive::System, LintReference::Archive::Background,
    LintReference::Archive::Character, LintReference::Archive::Thumbnail};

bool isScriptName(const std::string& name) {
    const std::string upper = PkdArchive::upperName(name);
    return upper.rfind("SCP\\", 0) == 0 && upper.size() > 8 &&
           upper.compare(upper.size() - 4, 4, ".SCP") == 0;
}

// UTF-8 authoring text to the game's Shift-JIS with CR LF line ends; a line that cannot be
// converted is kept empty so that the lines after it keep their numbers.
std::string toGameText(std::string_view utf8, std::vector<int>& badLines) {
    // A leading UTF-8 byte order mark is dropped before the first line is converted.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        utf8.remove_prefix(kByteOrderMark.size());
    }
    std::string out;
    int line = 1;
    while (!utf8.empty()) {
        const size_t lf = utf8.find('\n');
        std::string_view text = utf8.substr(0, lf);
        // Only a CR right before an LF is removed. A CR that ends a last line without an LF goes
        // into the conversion.
        if (lf != std::string_view::npos && !text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        std::string converted;
        if (utf8ToSjis(text, converted)) {
            out += converted;
        } else {
            badLines.push_back(line);
        }
        // Input ending in LF ends the output with CR LF and adds no extra empty line, because the
        // loop stops once nothing is left.
        if (lf == std::string_view::npos) {
            break;
        }
        out += "\r\n";
        utf8.remove_prefix(lf + 1);
        ++line;
    }
    return out;
}

} // namespace

bool GameFiles::open(const std::string& directory) {
    // An empty directory means the current one.
    directory_ = directory.empty() ? "." : directory;
    const fs::path base(directory_);
    scripts_.clear();
    std::error_code ec;
    // The folder layout is chosen only when system.pkd is absent and system/ exists. When both are
    // present, the archives are used.
    if (!fs::exists(base / "system.pkd", ec) && fs::is_directory(base / "system", ec)) {
        return openFolders(directory_);
    }
    // A picture archive that fails to open is only marked in open_. The caller reports it, and
    // lookups in it answer missing.
    for (LintReference::Archive which : kAll) {
        open_[indexOf(which)] =
            archives_[indexOf(which)].open((base / archiveName(which)).string());
    }
    if (!open_[indexOf(LintReference::Archive::System)]) {
        return false;
    }
    std::vector<PkdEntry> entries;
    int32_t count = 0;
    // Scripts are taken from the archive's stored directory, so they keep its order and letter
    // case.
    PkdArchive::readDirectory((base / "system.pkd").string(), entries, count);
    for (const PkdEntry& entry : entries) {
        if (isScriptName(entry.name)) {
            scripts_.push_back(entry.name);
        }
    }
    return true;
}

// Loads every file of the four folders into memory. Each file is keyed by PkdArchive::upperName of
// its path relative to its folder, with '\' separators, which is the form archive lookups use.
bool GameFiles::openFolders(const std::string& directory) {
    folders_ = true;
    const char* names[] = {"system", "bg", "chr", "thumb"};
    for (LintReference::Archive which : kAll) {
        const fs::path root = fs::path(directory) / names[indexOf(which)];
        std::error_code ec;
        open_[indexOf(which)] = fs::is_directory(root, ec);
        if (!open_[indexOf(which)]) {
            continue;
        }
        // An error from the iterator ends the walk of that folder but keeps the files already
        // read.
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Names starting with '.' are not packed (nor is anything in such a folder).
            if (it->path().filename().string().rfind('.', 0) == 0) {
                // disable_recursion_pending stops the iterator from entering a dot folder at all.
                if (it->is_directory(ec)) {
                    it.disable_recursion_pending();
                }
                continue;
            }
            if (!it->is_regular_file(ec)) {
                continue;
            }
            std::string relative = fs::relative(it->path(), root, ec).generic_string();
            std::replace(relative.begin(), relative.end(), '/', '\\');
            std::string name;
            // A path with no Shift-JIS form cannot be an archive entry, so the file is left out
            // rather than stored under a lossy name.
            if (!utf8ToSjis(relative, name)) {
                continue;
            }
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            std::string content = bytes.str();
            const std::string upper = PkdArchive::upperName(name);
            // The last four characters are taken as the extension only when the name is longer
            // than four bytes.
            const std::string extension = upper.size() > 4 ? upper.substr(upper.size() - 4) : "";
            // Only text files under system/ are converted. Pictures and the other folders keep
            // their bytes unchanged.
            if (which == LintReference::Archive::System &&
                (extension == ".SCP" || extension == ".TXT")) {
                std::vector<int> bad;
                content = toGameText(content, bad);
                if (!bad.empty()) {
                    badLines_[upper] = bad;
                }
            }
            // The stored pair holds the Shift-JIS name as written and the bytes the game would
            // read. A later file with the same upper-cased key replaces the earlier one.
            folderFiles_[indexOf(which)][upper] = {name, std::move(content)};
        }
    }
    if (!open_[indexOf(LintReference::Archive::System)]) {
        return false;
    }
    // In this layout, scripts are listed in the map's key order of upper-cased names, not in
    // folder order.
    for (const auto& [upper, file] : folderFiles_[indexOf(LintReference::Archive::System)]) {
        if (isScriptName(file.first)) {
            scripts_.push_back(file.first);
        }
    }
    return true;
}

bool GameFiles::archiveOpen(LintReference::Archive which) const {
    return open_[indexOf(which)];
}

const char* GameFiles::archiveName(LintReference::Archive which) const {
    switch (which) {
    case LintReference::Archive::System:
        return folders_ ? "system/" : "system.pkd";
    case LintReference::Archive::Background:
        return folders_ ? "bg/" : "bg.pkd";
    case LintReference::Archive::Character:
        return folders_ ? "chr/" : "chr.pkd";
    case LintReference::Archive::Thumbnail:
        return folders_ ? "thumb/" : "thumb.pkd";
    }
    // This is reached only for a value outside the four cases.
    return "system.pkd";
}

bool GameFiles::hasArchiveFile(LintReference::Archive which, const std::string& path) const {
    if (!archiveOpen(which)) {
        return false;
    }
    if (folders_) {
        const auto& files = folderFiles_[indexOf(which)];
        const auto found = files.find(PkdArchive::upperName(path));
        // Empty content counts as missing, which matches the size check used for packed archives
        // below.
        return found != files.end() && !found->second.second.empty();
    }
    return archives_[indexOf(which)].sizeOf(path) > 0;
}

std::vector<std::string> GameFiles::archiveEntries(LintReference::Archive which) const {
    std::vector<std::string> names;
    if (folders_) {
        for (const auto& [upper, file] : folderFiles_[indexOf(which)]) {
            names.push_back(upper);
        }
    } else {
        for (const auto& [upper, entry] : archives_[indexOf(which)].entries()) {
            names.push_back(upper);
        }
    }
    return names;
}

bool GameFiles::hasLooseFile(const std::string& path) const {
    // An empty result from resolveLoosePath is treated as not found.
    const std::string resolved = resolveLoosePath(directory_, path);
    std::error_code ec;
    return !resolved.empty() && fs::is_regular_file(resolved, ec);
}

bool GameFiles::readSystemFile(const std::string& path, std::string& text) const {
    const size_t system = indexOf(LintReference::Archive::System);
    if (!open_[system]) {
        return false;
    }
    if (folders_) {
        const auto found = folderFiles_[system].find(PkdArchive::upperName(path));
        if (found == folderFiles_[system].end()) {
            return false;
        }
        // The folder layout hands back the converted text, so checks see Shift-JIS with CR LF as
        // if it were read from system.pkd.
        text = found->second.second;
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!archives_[system].readAll(path, bytes)) {
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

std::vector<int> GameFiles::unconvertibleLines(const std::string& path) const {
    const auto found = badLines_.find(PkdArchive::upperName(path));
    // Only openFolders fills badLines_, so files from packed archives always get an empty list.
    return found == badLines_.end() ? std::vector<int>() : found->second;
}

} // namespace kagami
