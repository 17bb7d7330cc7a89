#pragma once

#include <string>

namespace kagami {

// Makes sure one copy of a game runs: a lock file named after the game's title, and a local
// socket on which the running copy listens so that a second start can ask it to come to the
// front. Both live in the user's runtime directory. Held from start-up to exit.
class SingleInstance {
public:
    enum class Result {
        Acquired,          // this is the only copy
        OtherRaised,       // another copy runs and was told to raise its window: exit 0
        OtherNotListening, // another copy holds the lock but has no window yet: start normally
    };

    ~SingleInstance();

    // Takes the lock for title (any bytes; the file names use a hash of them).
    Result acquire(const std::string& title);
    // Starts listening for raise requests (after the window exists). Only the lock holder
    // listens.
    bool listen();
    // True once for every raise request that arrived since the last call (non-blocking).
    bool pollRaiseRequest();
    void release();

    // The directory holding the lock and the socket.
    static std::string runtimeDirectory();

private:
    std::string lockPath_;
    std::string socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
};

} // namespace kagami
