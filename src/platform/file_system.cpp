/*
 * Finds the loose files a game names the Windows way on a case-sensitive disk. resolveLoosePath
 * splits the name at either slash and walks down from base one part at a time, asking matchEntry
 * for each part's real name inside the directory already found. matchEntry tries the exact name
 * first, then lists the directory and compares each entry, folding only A–Z, against both the raw
 * part and its UTF-8 conversion. executableDirectory caches the directory of /proc/self/exe, and
 * openRegularFile opens a file only after its descriptor proves to be a regular file.
 */
#include "platform/file_system.h"

#include "platform/text_encoding.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kagami {
namespace {

namespace fs = std::filesystem;

// Only A–Z are folded, so the bytes of multibyte characters must match exactly.
bool equalIgnoringLatinCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// For example, a name with a leading and a doubled backslash before "Logo.png", under "SYSTEM",
// gives {"SYSTEM", "Logo.png"}, with no empty parts.
std::vector<std::string> splitName(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) {
                parts.push_back(std::move(part));
                part.clear();
            }
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) {
        parts.push_back(std::move(part));
    }
    return parts;
}

// The real name of the entry of directory that `part` means, or empty.
std::string matchEntry(const fs::path& directory, const std::string& part) {
    std::error_code error;
    // An exact hit returns without listing the directory. An error from exists counts as no hit
    // and falls through to the scan.
    if (fs::exists(directory / part, error)) {
        return part;
    }
    // Names come from Shift-JIS scripts while the disk holds UTF-8 names.
    bool ascii = true;
    for (char c : part) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    // A pure ASCII part is already its own UTF-8 form, so the conversion is skipped.
    const std::string utf8 = ascii ? part : sjisToUtf8(part);

    std::string best;
    // An empty directory is listed as ".", the same place that directory / part resolves to. An
    // error while opening or advancing the listing ends the scan and keeps the best entry found so
    // far.
    for (fs::directory_iterator it(directory.empty() ? fs::path(".") : directory, error), end;
         !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        // Keeping the lowest name in byte order makes the choice independent of the order in which
        // the directory lists its entries.
        if ((equalIgnoringLatinCase(entry, part) || equalIgnoringLatinCase(entry, utf8)) &&
            (best.empty() || entry < best)) {
            best = std::move(entry);
        }
    }
    return best;
}

} // namespace

std::string executableDirectory() {
    // Computed once under static initialisation. A failed lookup also stays cached, as an empty
    // string.
    static const std::string directory = [] {
        std::error_code error;
        const fs::path exe = fs::read_symlink("/proc/self/exe", error);
        return error ? std::string() : exe.parent_path().string();
    }();
    return directory;
}

std::string resolveLoosePath(const std::string& base, const std::string& backslashName) {
    const std::vector<std::string> parts = splitName(backslashName);
    if (parts.empty()) {
        return {};
    }
    fs::path path(base);
    for (const std::string& part : parts) {
        const std::string real = matchEntry(path, part);
        if (real.empty()) {
            return {};
        }
        // The entry's real name is appended, so the next part is matched inside a directory that
        // exists.
        path /= real;
    }
    return path.string();
}

std::FILE* openRegularFile(const std::string& path) {
    // O_NONBLOCK keeps the open itself from waiting on a FIFO; it is cleared again for a
    // regular file, where it changes nothing anyway.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    // fstat checks the object already opened, so the check and the open cannot refer to different
    // files.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    // No FILE owns the descriptor when fdopen fails, so it is closed here.
    if (!file) {
        close(fd);
    }
    return file;
}

} // namespace kagami
