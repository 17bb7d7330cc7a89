#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kagami {

// Lays out a PKD archive from named files, for the packing tool and for tests: the header, one
// scrambled directory entry per file in the order the files were added, then each file's data
// scrambled, back to back. It writes no file itself.
class PkdWriter {
public:
    // A stored name needs its terminator inside the 128-byte name field.
    static constexpr size_t kMaxNameLength = 127;

    // Adds a file under name, taken as the exact bytes to store (Shift-JIS, backslash between
    // directories; no case folding, no check of the path's form). False, with error set and
    // nothing added, when the name is empty, holds a NUL, is longer than kMaxNameLength bytes,
    // or the archive would outgrow the 32-bit offsets.
    bool add(std::string name, std::vector<uint8_t> data, std::string& error);

    // The whole archive, ready to be written to a file.
    std::vector<uint8_t> build() const;

    size_t count() const { return files_.size(); }

private:
    struct File {
        std::string name;
        std::vector<uint8_t> data;
    };

    std::vector<File> files_;
    size_t dataSize_ = 0;
};

} // namespace kagami
