#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kagami {

class AudioDevice;
class Clock;

// One running sound loop (a stream's refills, an effect's fade), made by SoundScheduler::start.
// Held by the sound that started it.
class SoundTask {
public:
    ~SoundTask();
    // The loop has ended (its pass returned SoundScheduler::kDone, or it was cancelled).
    bool finished() const { return finished_.load(); }
    // Asks the loop to end before its next pass.
    void cancel() { cancelled_.store(true); }
    // Waits for a threaded loop's thread to end (call after finished() or cancel()).
    void join();

private:
    friend class SoundScheduler;
    std::function<int(uint32_t)> pass_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
    uint32_t next_ = 0; // headless: the time of the next pass
};

// Runs the loops of the sounds. With a real device each loop gets a thread of its own that
// passes, sleeps the time the pass asks for and passes again, reading the real clock, so that
// decoding never happens on the main thread. With a virtual (headless) device there are no
// threads: the frame loop calls advance() at the start of each frame, which mixes the sound up
// to the clock and runs every loop's passes at their due times on the way, the same on every
// run.
// Owned by the sound channels; called on the main thread.
class SoundScheduler {
public:
    // Returned by a pass to end its loop.
    static constexpr int kDone = -1;
    // One pass of a loop at time now (ms); returns the milliseconds to sleep, or kDone.
    using Pass = std::function<int(uint32_t now)>;

    SoundScheduler(AudioDevice* device, Clock* clock);
    ~SoundScheduler();

    AudioDevice* device() const { return device_; }
    bool threaded() const;
    // The main thread's time.
    uint32_t now() const;

    // Starts a loop. started runs first: on the new thread, or at once when headless. Null
    // when the thread cannot be made.
    std::shared_ptr<SoundTask> start(Pass pass, std::function<void()> started);

    // Headless: mixes up to the clock, then runs the task's remaining passes at once, in its
    // own time, until it ends or limitMs have passed. A main-thread wait for a loop's end thus
    // ends the same way on every run. Threaded: does nothing (the caller waits for its event).
    void runToEnd(SoundTask& task, uint32_t limitMs);

    // Headless: mixes the output up to the clock's time, running the loops' passes that fall
    // due on the way. Threaded: does nothing.
    void advance();

private:
    void mixTo(uint32_t time);

    AudioDevice* device_;
    Clock* clock_;
    uint32_t mixedTo_ = 0;
    std::vector<std::shared_ptr<SoundTask>> tasks_; // headless loops
};

} // namespace kagami
