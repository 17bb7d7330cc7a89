/*
 * Gives each save test its own folder, made with mkdtemp under the system temp directory and
 * removed with all its contents when the object goes out of scope. readBytes and writeBytes move
 * whole files in and out as byte vectors. A failed mkdtemp leaves the root empty, which valid()
 * reports, so tests assert valid() before use.
 */
#pragma once

// A scratch directory for the save tests, removed with everything in it at the end of the test.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace kagami {

class SaveTestDir {
public:
    SaveTestDir() {
        // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be writable and end in
        // exactly that suffix.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kagami_save_XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            root_ = pattern;
        }
    }
    ~SaveTestDir() {
        // Owner permissions are added back on the root before removal. Both calls report errors
        // through ignored, so the destructor does not throw, even when the root is empty.
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    // Not copyable, since each copy would delete the same folder.
    SaveTestDir(const SaveTestDir&) = delete;
    SaveTestDir& operator=(const SaveTestDir&) = delete;

    bool valid() const { return !root_.empty(); }
    const std::filesystem::path& root() const { return root_; }
    std::string path(const std::string& name) const { return (root_ / name).string(); }

    // The names directly inside the directory.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(root_)) {
            out.insert(entry.path().filename().string());
        }
        return out;
    }

private:
    std::filesystem::path root_;
};

// An unopenable file yields an empty vector.
inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Creates or truncates the file and does not report failures.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace kagami
