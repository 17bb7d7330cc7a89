#include "save/atomic_file.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kagami {
namespace {

constexpr int kTemporaryNameAttempts = 100;
// A temporary file is named path + kTemporaryMarker + "<pid>.<counter>".
constexpr const char* kTemporaryMarker = ".tmp.";

// Creates a new file beside path for writing. The name carries the process id and a counter,
// and O_EXCL makes sure we never reuse a file someone else is writing; mode 0666 lets the
// umask decide the permissions, as it would for a plain fopen.
int createTemporary(const std::string& path, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        tempPath = path + kTemporaryMarker + std::to_string(getpid()) + "." +
                   std::to_string(counter.fetch_add(1));
        int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// After the rename the new name lives in the directory entry; syncing the directory makes the
// replacement itself survive a power cut. The data is already safe, so a failure here only
// means an older content may come back, never a broken one: it is not reported.
void syncDirectoryOf(const std::string& path) {
    std::filesystem::path directory = std::filesystem::path(path).parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The process id in a temporary file's name after the marker ("<pid>.<counter>"), or -1 when
// the rest of the name is not of that form.
long temporaryOwner(std::string_view rest) {
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == rest.size() || dot > 9) {
        return -1;
    }
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i != dot && (rest[i] < '0' || rest[i] > '9')) {
            return -1;
        }
    }
    return std::stol(std::string(rest.substr(0, dot)));
}

bool processRuns(long pid) {
    return pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The first name under which a damaged file can be kept without replacing an older one.
std::string freeSetAsideName(const std::string& path) {
    const std::string base = path + AtomicFile::kSetAsideSuffix;
    for (int n = 1; n <= AtomicFile::kMaxSetAside; ++n) {
        std::string candidate = n == 1 ? base : base + "." + std::to_string(n);
        struct stat info {};
        if (lstat(candidate.c_str(), &info) != 0 && errno == ENOENT) {
            return candidate;
        }
    }
    return "";
}

} // namespace

int AtomicFile::removeStaleTemporaries(const std::string& path) {
    const std::filesystem::path target(path);
    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    const std::string prefix = target.filename().string() + kTemporaryMarker;
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !it->is_regular_file(ec) || it->is_symlink(ec)) {
            continue;
        }
        const long owner = temporaryOwner(std::string_view(name).substr(prefix.size()));
        if (owner > 0 && !processRuns(owner)) {
            stale.push_back(it->path());
        }
    }
    int removed = 0;
    for (const std::filesystem::path& file : stale) {
        if (unlink(file.c_str()) == 0) {
            ++removed;
            logLine(formatText(sjis("書き込み途中で残った一時ファイル%sを削除しました。"),
                               file.c_str()));
        }
    }
    return removed;
}

namespace {

bool writeReplacing(const std::string& path, const void* data, size_t size, bool sync) {
    assert((data != nullptr || size == 0) && "AtomicFile::write: no buffer for the bytes");
    std::string tempPath;
    int fd = createTemporary(path, tempPath);
    if (fd < 0) {
        return false;
    }
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(tempPath.c_str());
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = ok && std::fflush(file) == 0;
    ok = ok && (!sync || fsync(fileno(file)) == 0);
    // fclose can report a deferred write error, so it counts even when all else went well.
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(tempPath.c_str());
        return false;
    }
    if (sync) {
        syncDirectoryOf(path);
    }
    return true;
}

} // namespace

bool AtomicFile::write(const std::string& path, const void* data, size_t size) {
    return writeReplacing(path, data, size, /*sync=*/true);
}

bool AtomicFile::writeUnsynced(const std::string& path, const void* data, size_t size) {
    return writeReplacing(path, data, size, /*sync=*/false);
}

AtomicFile::ReadStatus AtomicFile::readBounded(const std::string& path, size_t maxBytes,
                                               std::vector<uint8_t>& out, uint64_t& fileSize) {
    out.clear();
    fileSize = 0;
    // O_NONBLOCK keeps a FIFO planted at the path from hanging the open; it changes nothing for
    // a regular file.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Unreadable;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        close(fd);
        return ReadStatus::Unreadable;
    }
    uint64_t realSize = static_cast<uint64_t>(info.st_size);
    size_t wanted = realSize < maxBytes ? static_cast<size_t>(realSize) : maxBytes;
    out.resize(wanted);
    size_t got = 0;
    while (got < wanted) {
        ssize_t n = read(fd, out.data() + got, wanted - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            close(fd);
            out.clear();
            return ReadStatus::Unreadable;
        }
        if (n == 0) {
            break; // The file shrank after fstat; keep what is there.
        }
        got += static_cast<size_t>(n);
    }
    close(fd);
    out.resize(got);
    fileSize = realSize;
    return ReadStatus::Ok;
}

AtomicFile::ReadStatus AtomicFile::readFixedSize(const std::string& path, void* destination,
                                                 size_t size) {
    std::vector<uint8_t> bytes;
    uint64_t fileSize = 0;
    ReadStatus status = readBounded(path, size, bytes, fileSize);
    if (status == ReadStatus::Missing) {
        return status;
    }
    if (status == ReadStatus::Unreadable || (fileSize == size && bytes.size() != size)) {
        logLine(formatText(sjis("%sを読み込めませんでした。"), path.c_str()));
        return ReadStatus::Unreadable;
    }
    if (fileSize != size) {
        // The caller is about to write its defaults over this path. Whatever the file holds
        // (a newer version's data, a damaged copy) may still matter to the player, so it is
        // moved aside rather than overwritten.
        std::string setAsidePath = freeSetAsideName(path);
        bool setAside =
            !setAsidePath.empty() && std::rename(path.c_str(), setAsidePath.c_str()) == 0;
        if (setAsidePath.empty()) {
            setAsidePath = path + kSetAsideSuffix;
        }
        logLine(formatText(setAside ? sjis("%sの大きさが正しくありません（%llu バイト、正しくは "
                                           "%zu バイト）。読み込まずに%sとして残しました。")
                                    : sjis("%sの大きさが正しくありません（%llu バイト、正しくは "
                                           "%zu バイト）。%sへの退避に失敗しました。"),
                           path.c_str(), static_cast<unsigned long long>(fileSize), size,
                           setAsidePath.c_str()));
        return ReadStatus::WrongSize;
    }
    std::memcpy(destination, bytes.data(), size);
    return ReadStatus::Ok;
}

} // namespace kagami
