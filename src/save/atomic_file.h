#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kagami {

// Whole-file access for the small files the engine rewrites while the game runs (system data,
// unlock data, read-text flags): writes that never leave a half-written file behind, and reads
// that never take more than the caller can use. Stateless; called on the main thread.
class AtomicFile {
public:
    enum class ReadStatus {
        Ok,
        // Nothing exists at the path.
        Missing,
        // Something exists but cannot be read as a regular file (a directory, no permission, an
        // I/O error).
        Unreadable,
        // Only from readFixedSize: the file exists but does not hold exactly the expected size.
        WrongSize,
    };

    // Suffix of the name under which readFixedSize keeps a file of the wrong size; when that
    // name is taken, ".2", ".3" ... up to kMaxSetAside follow it.
    static constexpr const char* kSetAsideSuffix = ".bad";
    static constexpr int kMaxSetAside = 100;

    // Replaces the file at path with the size bytes at data. The bytes go to a new file of a
    // unique name in the same directory, which is flushed and synced to disk and then renamed
    // over path, so that path holds either the old content or the new one, whatever happens.
    // On any failure the temporary file is removed, path is left as it was, and false is
    // returned. Nothing is logged; the caller knows what the file means to the player.
    static bool write(const std::string& path, const void* data, size_t size);
    // The same without the syncs: the rename still never shows a half-written file to a running
    // reader, but after a power loss the file may be empty or old. For files whose loss costs
    // little and that a later synced write in the same directory follows (a save's thumbnail
    // before its record).
    static bool writeUnsynced(const std::string& path, const void* data, size_t size);

    // Reads at most maxBytes from the start of the regular file at path into out (resized to
    // the bytes read) and sets fileSize to the size the file really has, which may be larger.
    // On failure out is empty and fileSize 0.
    static ReadStatus readBounded(const std::string& path, size_t maxBytes,
                                  std::vector<uint8_t>& out, uint64_t& fileSize);

    // Reads the file at path into size bytes at destination if it holds exactly size bytes;
    // otherwise destination is untouched. A missing file is quiet. A file that cannot be read
    // is logged. A file of any other size is logged and renamed to path + kSetAsideSuffix, or
    // the first free numbered name after it (an older damaged copy is never replaced), so that
    // whatever the caller writes next at path does not destroy it.
    static ReadStatus readFixedSize(const std::string& path, void* destination, size_t size);

    // Removes the temporary files that writes to path cut short by a crash or a kill left
    // beside it: files named as write() names them whose process no longer runs. Anything else
    // in the directory is left alone. Returns how many were removed; each is logged.
    static int removeStaleTemporaries(const std::string& path);
};

} // namespace kagami
