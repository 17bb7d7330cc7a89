/*
 * Keeps a second start of the same game from running beside the first. acquire hashes the title
 * into a lock file and a socket path in a per-user directory and takes a non-blocking exclusive
 * flock on the lock; when another process holds it, acquire connects to that process's socket and
 * writes a raise request. The holder calls listen once its window exists, then pollRaiseRequest
 * whenever it checks; release closes both. lockFd_ links the steps: only a process whose acquire
 * got the lock may listen.
 */
#include "platform/single_instance.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kagami {
namespace {

// The title comes from the game's files: never let it shape a path, only a hash of it.
std::string titleHash(const std::string& title) {
    // Each byte is xored in and the product wraps at 64 bits; the result is printed as exactly 16
    // zero-padded hex digits, which with the terminator fill buffer.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : title) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buffer[17];
    std::snprintf(buffer, sizeof(buffer), "%016llx", static_cast<unsigned long long>(h));
    return buffer;
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // The path and its terminating zero must fit in sun_path; a longer path is refused rather than
    // cut short.
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

SingleInstance::~SingleInstance() {
    release();
}

std::string SingleInstance::runtimeDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // The environment's directory is used only when it exists, is a directory and belongs to this
    // user.
    if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == getuid()) {
        return runtime;
    }
    // A private directory of our own under /tmp.
    std::string dir = "/tmp/kagami-" + std::to_string(getuid());
    // The mkdir result is not checked because the directory may already exist; lstat then rejects
    // a symbolic link or a directory owned by another user, and the empty string tells acquire to
    // run unguarded.
    mkdir(dir.c_str(), 0700);
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        return "";
    }
    return dir;
}

SingleInstance::Result SingleInstance::acquire(const std::string& title) {
    std::string dir = runtimeDirectory();
    // Without a usable directory, or below without a lock file, the game runs as if it were the
    // only copy.
    if (dir.empty()) {
        return Result::Acquired;
    }
    std::string base = dir + "/kagami-" + titleHash(title);
    lockPath_ = base + ".lock";
    socketPath_ = base + ".sock";
    lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        return Result::Acquired;
    }
    // LOCK_NB makes a second copy fail at once instead of waiting; the lock lasts as long as
    // lockFd_ stays open.
    if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
        return Result::Acquired;
    }
    ::close(lockFd_);
    // lockFd_ at -1 keeps listen from running in a copy that did not get the lock.
    lockFd_ = -1;
    // Another copy holds the lock: ask it to come to the front.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    if (fd < 0 || !fillAddress(socketPath_, address)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return Result::OtherNotListening;
    }
    Result result = Result::OtherNotListening;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        const char message[] = "raise\n";
        // Only a complete write of the six bytes, without the string's terminator, counts as
        // raised; a refused connection means the holder is not listening yet.
        if (write(fd, message, sizeof(message) - 1) == static_cast<ssize_t>(sizeof(message) - 1)) {
            result = Result::OtherRaised;
        }
    }
    ::close(fd);
    return result;
}

bool SingleInstance::listen() {
    if (lockFd_ < 0 || listenFd_ >= 0) {
        return false;
    }
    sockaddr_un address;
    if (!fillAddress(socketPath_, address)) {
        return false;
    }
    // A socket file left by a copy that crashed is stale: we hold the lock now.
    unlink(socketPath_.c_str());
    // Non-blocking, so accept4 in pollRaiseRequest returns at once when no request is waiting.
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) {
        return false;
    }
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listenFd_, 4) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    return true;
}

bool SingleInstance::pollRaiseRequest() {
    if (listenFd_ < 0) {
        return false;
    }
    bool raised = false;
    // Accepts until the queue is empty, so several requests since the last call still give a
    // single true.
    for (;;) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            break;
        }
        // Any connection is a raise request; what it says does not matter.
        raised = true;
        ::close(fd);
    }
    return raised;
}

void SingleInstance::release() {
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        // The socket file is removed while the lock is still held, so a copy that takes the lock
        // afterwards cannot have its new socket unlinked here.
        unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) {
        flock(lockFd_, LOCK_UN);
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

} // namespace kagami
