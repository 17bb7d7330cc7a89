/*
 * Runs the sound loops as passes: each pass returns how long to wait before the next one, or a
 * negative value when done. With a real-time device, every loop gets its own thread that sleeps
 * between passes. Otherwise the loops stay in tasks_, and advance runs them on the main thread in
 * time order. Before each pass, advance mixes the device up to that pass's time, so mix and loops
 * follow the frame clock; mixedTo_ is the time the device has been mixed to.
 */
#include "audio/sound_scheduler.h"

#include "platform/audio_device.h"
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace kagami {
namespace {

// Wrapping millisecond times compared the way the clock runs.
bool reached(uint32_t now, uint32_t when) {
    // The signed difference survives wrap-around: now 5 and when 0xFFFFFFF0 give 21 ≥ 0, so the
    // time counts as reached.
    return static_cast<int32_t>(now - when) >= 0;
}

} // namespace

SoundTask::~SoundTask() {
    cancel();
    join();
}

void SoundTask::join() {
    // Joining from the task's own thread would deadlock, so that case is skipped.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

SoundScheduler::SoundScheduler(AudioDevice* device, Clock* clock)
    : device_(device), clock_(clock), mixedTo_(clock ? clock->now() : 0) {}

SoundScheduler::~SoundScheduler() {
    for (auto& task : tasks_) {
        // This only cancels; each thread is joined when its task is destroyed.
        task->cancel();
    }
}

bool SoundScheduler::threaded() const {
    return device_ && device_->realTime();
}

uint32_t SoundScheduler::now() const {
    return clock_ ? clock_->now() : 0;
}

std::shared_ptr<SoundTask> SoundScheduler::start(Pass pass, std::function<void()> started) {
    auto task = std::make_shared<SoundTask>();
    task->pass_ = std::move(pass);
    if (!threaded()) {
        // The first pass comes at the current frame's time (the mix may still be behind it).
        const uint32_t time = now();
        // The first pass goes at the later of the frame time and mixedTo_: with the mix at 100 and
        // the frame at 116 it is 116, and with the mix at 120 it is 120.
        task->next_ = reached(time, mixedTo_) ? time : mixedTo_;
        // When headless, started runs on the caller's thread before the task is queued.
        started();
        tasks_.push_back(task);
        return task;
    }
    Clock* clock = clock_;
    // The thread holds a raw pointer, so the task must live until the thread ends; the task's
    // destructor cancels and joins for that.
    SoundTask* raw = task.get();
    try {
        task->thread_ = std::thread([raw, clock, started = std::move(started)] {
            started();
            while (!raw->cancelled_.load()) {
                // A pass returns the ms to sleep before the next one; a negative value ends the
                // loop.
                const int sleep = raw->pass_(clock->now());
                if (sleep < 0) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
            }
            raw->finished_.store(true);
        });
    } catch (const std::system_error&) {
        // When no thread can be created the result is null, and the task is destroyed with no
        // joinable thread.
        return nullptr;
    }
    return task;
}

void SoundScheduler::runToEnd(SoundTask& task, uint32_t limitMs) {
    if (threaded()) {
        return;
    }
    advance();
    // Drives this one task alone, starting from the later of its next time and mixedTo_, for at
    // most limitMs of simulated time, with no mixing in between.
    uint32_t time = reached(task.next_, mixedTo_) ? task.next_ : mixedTo_;
    const uint32_t deadline = time + limitMs;
    while (!task.finished() && reached(deadline, time)) {
        // A cancelled task gets kDone instead of another pass.
        const int sleep = task.cancelled_.load() ? kDone : task.pass_(time);
        if (sleep < 0) {
            task.finished_.store(true);
            break;
        }
        // A zero sleep still steps 1 ms, so the loop always reaches the deadline; a limit of 100
        // allows at most about 101 passes.
        time += static_cast<uint32_t>(std::max(sleep, 1));
    }
    // next_ keeps the simulated time, so advance continues from there.
    task.next_ = time;
    tasks_.erase(
        std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return t->finished(); }),
        tasks_.end());
}

void SoundScheduler::advance() {
    if (threaded() || !clock_) {
        return;
    }
    const uint32_t target = clock_->now();
    for (;;) {
        // The earliest pass due by the target time; ties go to the loop started first.
        SoundTask* due = nullptr;
        for (const auto& task : tasks_) {
            if (!task->finished() && reached(target, task->next_) &&
                (!due || static_cast<int32_t>(task->next_ - due->next_) < 0)) {
                due = task.get();
            }
        }
        if (!due) {
            break;
        }
        // The device is mixed up to the pass time before the pass runs; a pass already behind
        // mixedTo_ runs at mixedTo_.
        if (reached(due->next_, mixedTo_)) {
            mixTo(due->next_);
        }
        const int sleep = due->cancelled_.load() ? kDone : due->pass_(mixedTo_);
        if (sleep < 0) {
            due->finished_.store(true);
        } else {
            // The next pass is set at least 1 ms past mixedTo_, so a zero sleep cannot spin
            // forever within one advance.
            due->next_ = mixedTo_ + static_cast<uint32_t>(std::max(sleep, 1));
        }
    }
    tasks_.erase(
        std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return t->finished(); }),
        tasks_.end());
    // After the last due pass, the mix catches up to the frame time.
    mixTo(target);
}

void SoundScheduler::mixTo(uint32_t time) {
    const uint32_t span = time - mixedTo_;
    // A zero or backward span (taken as signed) is ignored, so mixedTo_ never moves back.
    if (static_cast<int32_t>(span) <= 0) {
        return;
    }
    if (device_) {
        device_->advance(span);
    }
    mixedTo_ = time;
}

} // namespace kagami
