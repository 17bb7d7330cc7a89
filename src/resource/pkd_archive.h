#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kagami {

// One directory entry of an archive. In PkdArchive::entries() the name is upper-cased; in
// PkdArchive::readDirectory() it is the name as stored.
struct PkdEntry {
    std::string name;
    int32_t size = 0;
    int32_t offset = 0;
    // False when offset and size do not lie inside the archive file; such an entry reads as -1.
    bool valid = true;
};

// A PKD archive: a flat directory of scrambled files read once at open and kept for the run.
// Each file is read whole, on demand, into the caller's buffer; the archive file is opened and
// closed for every read. Created at start-up (system, thumb, bg, chr) and never closed.
class PkdArchive {
public:
    static constexpr size_t kEntrySize = 136;
    static constexpr size_t kNameFieldSize = 128;
    static constexpr size_t kHeaderSize = 8;

    // How reading a directory ended.
    enum class DirectoryStatus { Ok, CannotOpen, BadMagic, Truncated };

    // Reads the directory of the archive at path (relative to the current directory). False if
    // the file cannot be opened or does not start with "PACK". A directory shorter than its
    // count keeps the entries read in full and drops the rest.
    bool open(const std::string& path);

    // Size of the named file, or -1 when there is no such entry (or it lies outside the file).
    // Lookups are case-insensitive for Latin letters only.
    int32_t sizeOf(const std::string& name) const;

    // Reads the named file whole into destination, unscrambled. Returns its size, or -1 when
    // there is no such entry, the entry lies outside the file, capacity is too small or the
    // file cannot be read after the retries.
    int32_t read(const std::string& name, void* destination, size_t capacity) const;

    // Convenience: sizeOf, then read into a buffer with `extra` zero bytes after the data.
    // False when the entry is missing or cannot be read.
    bool readAll(const std::string& name, std::vector<uint8_t>& out, size_t extra = 0) const;

    const std::string& path() const { return path_; }
    int32_t entryCount() const { return entryCount_; }
    const std::map<std::string, PkdEntry>& entries() const { return entries_; }

    // Upper-cases a-z only. The second byte of a double-byte Shift-JIS character stays as it is
    // even when it falls in a-z, so two different Japanese names never fold together.
    static std::string upperName(const std::string& name);

    // Reads the directory of the archive at path as stored, for tools that need every entry in
    // file order: names as written (cut at 127 bytes, not upper-cased), `valid` set from the
    // file size. count receives the header's count (0 unless the magic was read). Truncated
    // when the file ends before count entries; out then holds the entries read in full.
    static DirectoryStatus readDirectory(const std::string& path, std::vector<PkdEntry>& out,
                                         int32_t& count);

private:
    const PkdEntry* find(const std::string& name) const;

    std::string path_;
    int32_t entryCount_ = 0;
    std::map<std::string, PkdEntry> entries_;
};

} // namespace kagami
