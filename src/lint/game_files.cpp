#include "lint/game_files.h"

#include "platform/file_system.h"

#include <filesystem>

namespace kagami {

namespace {

size_t indexOf(LintReference::Archive which) {
    return static_cast<size_t>(which);
}

} // namespace

bool GameFiles::open(const std::string& directory) {
    directory_ = directory.empty() ? "." : directory;
    const std::filesystem::path base(directory_);
    using Archive = LintReference::Archive;
    for (Archive which :
         {Archive::System, Archive::Background, Archive::Character, Archive::Thumbnail}) {
        open_[indexOf(which)] =
            archives_[indexOf(which)].open((base / archiveName(which)).string());
    }
    scripts_.clear();
    if (!open_[indexOf(Archive::System)]) {
        return false;
    }
    std::vector<PkdEntry> entries;
    int32_t count = 0;
    PkdArchive::readDirectory((base / "system.pkd").string(), entries, count);
    for (const PkdEntry& entry : entries) {
        const std::string upper = PkdArchive::upperName(entry.name);
        if (upper.rfind("SCP\\", 0) == 0 && upper.size() > 8 &&
            upper.compare(upper.size() - 4, 4, ".SCP") == 0) {
            scripts_.push_back(entry.name);
        }
    }
    return true;
}

const PkdArchive& GameFiles::archive(LintReference::Archive which) const {
    return archives_[indexOf(which)];
}

bool GameFiles::archiveOpen(LintReference::Archive which) const {
    return open_[indexOf(which)];
}

const char* GameFiles::archiveName(LintReference::Archive which) {
    switch (which) {
    case LintReference::Archive::System:
        return "system.pkd";
    case LintReference::Archive::Background:
        return "bg.pkd";
    case LintReference::Archive::Character:
        return "chr.pkd";
    case LintReference::Archive::Thumbnail:
        return "thumb.pkd";
    }
    return "system.pkd";
}

bool GameFiles::hasArchiveFile(LintReference::Archive which, const std::string& path) const {
    return archiveOpen(which) && archive(which).sizeOf(path) >= 0;
}

bool GameFiles::hasLooseFile(const std::string& path) const {
    const std::string resolved = resolveLoosePath(directory_, path);
    std::error_code ec;
    return !resolved.empty() && std::filesystem::is_regular_file(resolved, ec);
}

bool GameFiles::readSystemFile(const std::string& path, std::string& text) const {
    std::vector<uint8_t> bytes;
    if (!archiveOpen(LintReference::Archive::System) ||
        !archive(LintReference::Archive::System).readAll(path, bytes)) {
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace kagami
