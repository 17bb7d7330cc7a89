// kagami-pack: builds the game's PKD archives from directories of authored files, lists them
// and unpacks them again. Authoring happens in UTF-8 with LF line ends on a desktop; the game
// reads Shift-JIS names with backslashes and, for scripts and configuration files, Shift-JIS
// text with CR LF line ends.

#include "platform/text_encoding.h"
#include "resource/byte_scramble.h"
#include "resource/pkd_archive.h"
#include "resource/pkd_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kagami {
namespace {

namespace fs = std::filesystem;

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    R"(Usage:
  kagami-pack create [--text-utf8] OUT.pkd DIR
      Packs every regular file under DIR into OUT.pkd. Each entry is named by the file's
      path relative to DIR with '\' between directories, converted from UTF-8 to Shift-JIS;
      entries are sorted by that name. Files and directories whose name starts with '.'
      are skipped. OUT.pkd is replaced only when the whole archive has been written.
      --text-utf8   convert .scp and .txt files (any letter case) from UTF-8 to Shift-JIS
                    and their LF line ends to CR LF; a leading byte-order mark is dropped.
  kagami-pack list X.pkd
      Prints one line per directory entry, in directory order: name (as UTF-8), size and
      offset, separated by tabs.
  kagami-pack extract X.pkd DIR
      Writes every entry under DIR, names converted to UTF-8 with '/' between directories.
      Names that would leave DIR (absolute, empty, '.' or '..' components) are refused
      before anything is written. Symbolic links are never followed inside DIR: an entry
      whose path meets one is refused.
  kagami-pack --help
      Prints this text.

Exit status: 0 on success, 1 on bad input or a failed read or write, 2 on a usage error.
)";

void fail(const std::string& message) {
    std::fprintf(stderr, "kagami-pack: %s\n", message.c_str());
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

bool readFile(const fs::path& path, std::vector<uint8_t>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "read error";
        return false;
    }
    return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Writes bytes to a fresh temporary file beside path, flushes it to disk and renames it over
// path, so a reader sees either the old file or the complete new one. On failure the temporary
// is removed and path is untouched.
bool writeFileAtomically(const fs::path& path, const std::vector<uint8_t>& bytes,
                         std::string& error) {
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // Appended piece by piece: GCC 12 at -O3 misreads `"." + std::string` as an overlapping
        // copy (-Wrestrict).
        std::string name(1, '.');
        name += path.filename().string();
        name += ".tmp";
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(attempt);
        temp = dir / name;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        error = "cannot create a temporary file in " + quoted(dir) + ": " + std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = std::strerror(savedErrno);
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool isGameText(const fs::path& path) {
    const std::string ext = PkdArchive::upperName(path.extension().string());
    return ext == ".SCP" || ext == ".TXT";
}

// Converts authored UTF-8 text to the form the game reads: Shift-JIS with CR LF line ends. A
// bare LF becomes CR LF, an existing CR LF stays. False with badLine set to the first line
// (from 1) that is not valid UTF-8 or holds a character Shift-JIS lacks.
bool toGameText(std::string_view utf8, std::string& out, int& badLine) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        utf8.remove_prefix(kByteOrderMark.size());
    }
    out.clear();
    int line = 1;
    while (!utf8.empty()) {
        const size_t lf = utf8.find('\n');
        std::string_view text = utf8.substr(0, lf);
        const bool hasLineEnd = lf != std::string_view::npos;
        if (hasLineEnd && !text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        std::string converted;
        if (!utf8ToSjis(text, converted)) {
            badLine = line;
            return false;
        }
        out += converted;
        if (!hasLineEnd) {
            break;
        }
        out += "\r\n";
        utf8.remove_prefix(lf + 1);
        ++line;
    }
    return true;
}

struct PackedFile {
    fs::path source;
    std::string name; // as stored: Shift-JIS, backslashes
};

// Finds every regular file under dir, skipping dot-files and dot-directories.
bool collectFiles(const fs::path& dir, std::vector<PackedFile>& files) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fail("cannot read directory " + quoted(dir) + ": " +
             (ec ? ec.message() : std::string("not a directory")));
        return false;
    }
    fs::recursive_directory_iterator it(dir, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.filename().string().starts_with('.')) {
            it.disable_recursion_pending();
            continue;
        }
        // Links are followed, so a dangling one is reported rather than quietly left out.
        const bool regular = it->is_regular_file(ec);
        if (ec) {
            fail("cannot read " + quoted(path) + ": " + ec.message());
            return false;
        }
        if (!regular) {
            continue;
        }
        const std::string relative = path.lexically_relative(dir).generic_string();
        if (relative.find('\\') != std::string::npos) {
            fail("cannot pack " + quoted(path) +
                 ": its name holds a backslash, which the archive uses between directories");
            return false;
        }
        std::string name = relative;
        std::replace(name.begin(), name.end(), '/', '\\');
        std::string sjisName;
        if (!utf8ToSjis(name, sjisName)) {
            fail("cannot pack " + quoted(path) +
                 ": its name is not valid UTF-8 or has a character Shift-JIS lacks");
            return false;
        }
        files.push_back({path, std::move(sjisName)});
    }
    if (ec) {
        fail("cannot read directory " + quoted(dir) + ": " + ec.message());
        return false;
    }
    return true;
}

int create(const fs::path& out, const fs::path& dir, bool textUtf8) {
    std::vector<PackedFile> files;
    if (!collectFiles(dir, files)) {
        return kExitFailure;
    }
    // std::string orders by unsigned byte value, which is the order the archive keeps.
    std::sort(files.begin(), files.end(),
              [](const PackedFile& a, const PackedFile& b) { return a.name < b.name; });

    // The game looks names up without regard to Latin letter case, so two such names would
    // leave one file unreachable.
    std::map<std::string, const PackedFile*> folded;
    for (const PackedFile& file : files) {
        auto [it, inserted] = folded.emplace(PkdArchive::upperName(file.name), &file);
        if (!inserted) {
            fail("cannot pack " + quoted(file.source) + " beside " + quoted(it->second->source) +
                 ": their names differ only in letter case");
            return kExitFailure;
        }
    }

    PkdWriter writer;
    for (const PackedFile& file : files) {
        std::vector<uint8_t> data;
        std::string error;
        if (!readFile(file.source, data, error)) {
            fail("cannot read " + quoted(file.source) + ": " + error);
            return kExitFailure;
        }
        if (textUtf8 && isGameText(file.source)) {
            std::string text;
            int badLine = 0;
            if (!toGameText(
                    std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), text,
                    badLine)) {
                fail("cannot convert " + quoted(file.source) + " line " + std::to_string(badLine) +
                     ": not valid UTF-8 or a character Shift-JIS lacks");
                return kExitFailure;
            }
            data.assign(text.begin(), text.end());
        }
        if (!writer.add(file.name, std::move(data), error)) {
            fail("cannot pack " + quoted(file.source) + ": " + error);
            return kExitFailure;
        }
    }

    std::string error;
    if (!writeFileAtomically(out, writer.build(), error)) {
        fail("cannot write " + quoted(out) + ": " + error);
        return kExitFailure;
    }
    return kExitOk;
}

// Reads and checks the whole directory: a truncated directory or an entry outside the file is
// an error here, where the game would quietly drop it.
bool readCheckedDirectory(const fs::path& archive, std::vector<PkdEntry>& entries) {
    int32_t count = 0;
    switch (PkdArchive::readDirectory(archive.string(), entries, count)) {
    case PkdArchive::DirectoryStatus::Ok:
        break;
    case PkdArchive::DirectoryStatus::CannotOpen: {
        const std::string reason = std::strerror(errno);
        fail("cannot open " + quoted(archive) + ": " + reason);
        return false;
    }
    case PkdArchive::DirectoryStatus::BadMagic:
        fail(quoted(archive) + " is not a PKD archive: it does not start with \"PACK\"");
        return false;
    case PkdArchive::DirectoryStatus::Truncated:
        fail(quoted(archive) + " is truncated: its header counts " + std::to_string(count) +
             " entries but the file holds " + std::to_string(entries.size()));
        return false;
    }
    for (const PkdEntry& entry : entries) {
        if (!entry.valid) {
            fail(quoted(archive) + ": entry '" + sjisToUtf8(entry.name) + "' (size " +
                 std::to_string(entry.size) + ", offset " + std::to_string(entry.offset) +
                 ") lies outside the file");
            return false;
        }
    }
    return true;
}

int list(const fs::path& archive) {
    std::vector<PkdEntry> entries;
    if (!readCheckedDirectory(archive, entries)) {
        return kExitFailure;
    }
    for (const PkdEntry& entry : entries) {
        std::printf("%s\t%d\t%d\n", sjisToUtf8(entry.name).c_str(), entry.size, entry.offset);
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

// The path under the extraction directory for a stored name, or false when the name cannot be
// converted exactly or would lead outside that directory.
bool extractionPath(const std::string& name, fs::path& out, std::string& error) {
    std::string utf8 = sjisToUtf8(name);
    // The lenient conversion turns bytes it cannot read into '?'. A '?' never occurs as the
    // second byte of a Shift-JIS character, so more of them than in the name means a loss.
    if (std::count(utf8.begin(), utf8.end(), '?') != std::count(name.begin(), name.end(), '?')) {
        error = "its name is not valid Shift-JIS";
        return false;
    }
    // Both separators count: a stored '/' would act as one on this side too.
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    out.clear();
    size_t start = 0;
    while (true) {
        const size_t slash = utf8.find('/', start);
        const std::string part = utf8.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") {
            error = "its name is absolute or has an empty, '.' or '..' part";
            return false;
        }
        out /= part;
        if (slash == std::string::npos) {
            return true;
        }
        start = slash + 1;
    }
}

// Opens (making it when missing) the directory name inside dirFd without following a link.
int openSubdirectory(int dirFd, const std::string& name) {
    if (::mkdirat(dirFd, name.c_str(), 0777) != 0 && errno != EEXIST) {
        return -1;
    }
    return ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Creates (or truncates) the file at relative below the directory rootFd for writing. No
// symbolic link is followed on the way: every directory is opened relative to the one before
// it with O_NOFOLLOW, and so is the file, so a link already inside the extraction directory
// cannot send the bytes elsewhere. -1 with error set when that is not possible.
int createBelow(int rootFd, const fs::path& relative, std::string& error) {
    int dirFd = ::dup(rootFd);
    const fs::path parent = relative.parent_path();
    for (const fs::path& part : parent) {
        const int next = dirFd < 0 ? -1 : openSubdirectory(dirFd, part.string());
        const int savedErrno = errno;
        if (dirFd >= 0) {
            ::close(dirFd);
        }
        if (next < 0) {
            error =
                (savedErrno == ELOOP || savedErrno == ENOTDIR)
                    ? "'" + part.string() + "' on its path is a symbolic link or not a directory"
                    : std::string(std::strerror(savedErrno));
            return -1;
        }
        dirFd = next;
    }
    if (dirFd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    const int fd = ::openat(dirFd, relative.filename().c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    const int savedErrno = errno;
    ::close(dirFd);
    if (fd < 0) {
        error = savedErrno == ELOOP ? "it is a symbolic link" : std::strerror(savedErrno);
    }
    return fd;
}

int extract(const fs::path& archive, const fs::path& dir) {
    std::vector<PkdEntry> entries;
    if (!readCheckedDirectory(archive, entries)) {
        return kExitFailure;
    }
    std::vector<fs::path> targets;
    for (const PkdEntry& entry : entries) {
        fs::path relative;
        std::string error;
        if (!extractionPath(entry.name, relative, error)) {
            fail(quoted(archive) + ": refusing to extract '" + sjisToUtf8(entry.name) +
                 "': " + error);
            return kExitFailure;
        }
        targets.push_back(relative);
    }

    std::vector<uint8_t> bytes;
    std::string error;
    if (!readFile(archive, bytes, error)) {
        fail("cannot read " + quoted(archive) + ": " + error);
        return kExitFailure;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        fail("cannot create " + quoted(dir) + ": " + ec.message());
        return kExitFailure;
    }
    // DIR itself is the user's choice and may be reached through a link; below it, nothing is.
    const int rootFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        fail("cannot open " + quoted(dir) + ": " + std::strerror(errno));
        return kExitFailure;
    }
    struct RootCloser {
        int fd;
        ~RootCloser() { ::close(fd); }
    } rootCloser{rootFd};
    for (size_t i = 0; i < entries.size(); ++i) {
        const PkdEntry& entry = entries[i];
        const fs::path target = dir / targets[i];
        // The directory was checked against the file size; a file that shrank since is caught
        // here rather than read past.
        if (static_cast<size_t>(entry.offset) + static_cast<size_t>(entry.size) > bytes.size()) {
            fail(quoted(archive) + " changed while being extracted");
            return kExitFailure;
        }
        std::vector<uint8_t> data(bytes.begin() + entry.offset,
                                  bytes.begin() + entry.offset + entry.size);
        ByteScramble::applyInPlace(data.data(), data.size());

        const int fd = createBelow(rootFd, targets[i], error);
        if (fd < 0) {
            fail("refusing to extract " + quoted(target) + ": " + error);
            return kExitFailure;
        }
        const bool written = writeAll(fd, data.data(), data.size());
        if (::close(fd) != 0 || !written) {
            fail("cannot write " + quoted(target) + ": " + std::strerror(errno));
            return kExitFailure;
        }
    }
    return kExitOk;
}

int usageError(const std::string& message) {
    fail(message);
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

int run(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        return usageError("no command given");
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    const std::string_view command = args[0];
    args.erase(args.begin());
    if (command == "create") {
        bool textUtf8 = false;
        if (!args.empty() && args[0] == "--text-utf8") {
            textUtf8 = true;
            args.erase(args.begin());
        }
        if (args.size() != 2) {
            return usageError("create takes [--text-utf8] OUT.pkd DIR");
        }
        return create(fs::path(args[0]), fs::path(args[1]), textUtf8);
    }
    if (command == "list") {
        if (args.size() != 1) {
            return usageError("list takes X.pkd");
        }
        return list(fs::path(args[0]));
    }
    if (command == "extract") {
        if (args.size() != 2) {
            return usageError("extract takes X.pkd DIR");
        }
        return extract(fs::path(args[0]), fs::path(args[1]));
    }
    return usageError("unknown command '" + std::string(command) + "'");
}

} // namespace
} // namespace kagami

int main(int argc, char** argv) {
    return kagami::run(argc, argv);
}
