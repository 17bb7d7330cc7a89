/*
 * Plays one Ogg Vorbis stream through a looping buffer split into two halves, decoding into
 * whichever half has just played. open() reads the format and makes the buffer, with notifications
 * at its start and middle. play() resets the loop's state and starts pass() through the scheduler.
 * Each pass reads which notification fired, refills the half behind the cursor through fill(),
 * steps any running fade and returns how long to sleep. finish() runs on the loop's side at the
 * end of the file or of a fade and frees the buffer and the file, so the main thread must call
 * open() again before the next play().
 */
#include "audio/stream_sound.h"

#include "audio/sound_file.h"
#include "audio/sound_scheduler.h"
#include "audio/volume_table.h"

#include <algorithm>
#include <cstring>

namespace kagami {
namespace {

constexpr uint32_t kHandshakeMs = 2000;
constexpr int kDecodeChunk = 4096;
constexpr int kIdleSleepMs = 8;
constexpr int kFillSleepMs = 1;

// True when more than period ms separate then from now. The difference is taken as signed 32-bit,
// so a clock that wrapped past zero still counts forward: then 0xFFFFFFF0 and now 0x10 give 32.
bool after(uint32_t now, uint32_t then, int period) {
    return static_cast<int32_t>(now - then) > period;
}

} // namespace

StreamSound::~StreamSound() {
    release();
}

int StreamSound::attach(SoundScheduler* scheduler) {
    if (!scheduler || !scheduler->device()) {
        return -1;
    }
    scheduler_ = scheduler;
    // The attaching thread; fill() compares against it to set decodedOnMainThread_.
    ownerThread_ = std::this_thread::get_id();
    buffer_.reset();
    level_.store(99.0f);
    return 0;
}

void StreamSound::joinLoop() {
    if (task_ && task_->finished()) {
        task_->join();
        task_.reset();
    }
}

void StreamSound::closeFile() {
    decoder_.close();
}

int StreamSound::open(const std::string& path) {
    // Refused only while a loop is playing an open file. A loop that has already finished is
    // collected by joinLoop() before the old file and buffer are dropped.
    if (playing_.load() == 1 && decoder_.isOpen()) {
        return -1;
    }
    joinLoop();
    if (decoder_.isOpen()) {
        closeFile();
        buffer_.reset();
    }
    path_ = path;
    std::FILE* file = openSoundFile(path);
    if (!file || !decoder_.open(file)) {
        return -1;
    }
    const size_t slash = path.rfind('\\');
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);

    format_ = PcmFormat{};
    // A decoder reporting 0 or fewer channels or hertz falls back to stereo or 32000 Hz. Samples
    // are always taken as 16-bit.
    format_.channels = decoder_.channels() > 0 ? decoder_.channels() : 2;
    format_.sampleRate = decoder_.rate() > 0 ? decoder_.rate() : 32000;
    format_.bitsPerSample = 16;
    // Twice the bytes of one second, so each half that fill() writes holds one second of sound.
    bufferBytes_ = 2 * static_cast<uint32_t>(format_.bytesPerSecond());
    halfBytes_ = bufferBytes_ / 2;
    AudioDevice* device = scheduler_ ? scheduler_->device() : nullptr;
    buffer_ = device && format_.valid() ? device->createBuffer(format_, bufferBytes_) : nullptr;
    if (!buffer_) {
        closeFile();
        return -2;
    }
    // Notification 0 fires when the cursor reaches the start and notification 1 when it reaches
    // the middle. pass() switches on these indices to choose which half to refill.
    buffer_->setNotifications({0, halfBytes_});
    return 0;
}

bool StreamSound::play(bool loop) {
    joinLoop();
    if (fading_.load() || playing_.load() != 0 || !decoder_.isOpen() || !buffer_) {
        return false;
    }
    // Everything the loop reads is reset before start(), because the loop may begin on its own
    // thread as soon as it is made.
    playing_.store(1);
    loop_.store(loop);
    attenuation_.store(0.0f);
    fadeProgress_.store(0.0f);
    fading_.store(false);
    buffer_->clear(0, buffer_->size());

    // Room for one half plus one decode chunk. fill() keeps reading while no more than a half is
    // staged, so it can overshoot by up to one chunk, which is carried into the next half.
    staging_.assign(halfBytes_ + kDecodeChunk, 0);
    filled_ = 0;
    firstPass_ = true;
    endInFirst_ = endInSecond_ = false;
    appliedLevel_ = 1.0f;

    // Cleared before the loop starts, so a set left by an earlier finish() cannot satisfy the next
    // stop().
    stoppedEvent_.reset();
    task_ = scheduler_->start([this](uint32_t now) { return pass(now); },
                              [this] { startedEvent_.set(); });
    if (!task_) {
        soundDebugOutput("Create Thread failed.\n");
        soundDebugOutput("Create Thread timeout.\n");
        playing_.store(0);
        return true;
    }
    // The handshake only waits for the started callback; playback goes on whether or not it
    // arrives in time.
    if (!startedEvent_.waitFor(kHandshakeMs)) {
        soundDebugOutput("Create Thread timeout.\n");
    }
    startedEvent_.reset();
    return true;
}

void StreamSound::stop() {
    if (playing_.load() != 0) {
        // A stop is a fade of one tick, ended by the loop itself, which owns the buffer.
        fadeProgress_.store(99.0f);
        // A running fade keeps its own step from progress 99. Otherwise a step of 100 pushes the
        // progress past 99 on the first tick, and pass() then calls finish().
        if (!fading_.load()) {
            fadeStep_.store(100);
            fading_.store(true);
        }
        if (task_) {
            if (scheduler_->threaded()) {
                stoppedEvent_.waitFor(kHandshakeMs);
            } else {
                scheduler_->runToEnd(*task_, kHandshakeMs);
            }
        }
        stoppedEvent_.reset();
        joinLoop();
        return;
    }
    joinLoop();
    // Reached when no loop plays, for example a file opened but never played. The file and the
    // buffer are freed so that the next open() starts clean.
    if (decoder_.isOpen() || buffer_) {
        closeFile();
        playing_.store(0);
        fading_.store(false);
        attenuation_.store(static_cast<float>(VolumeTable::kSilence));
        buffer_.reset();
    }
}

void StreamSound::fadeOut(int speed) {
    if (fading_.load() || playing_.load() == 0) {
        return;
    }
    // Each tick adds the step to the progress, and ticks come more than period ms apart. Speed 0
    // ticks at 0, 5, … 95, and the 20th tick pushes the progress to 100, so 20 ticks of over 33
    // ms, near 0.7 s. Speed 1 takes 50 ticks and speed 2 takes 100. Speed 3 takes 7 ticks of over
    // 6 ms, about 50 ms.
    int period = 33;
    switch (speed) {
    case 0:
        fadeStep_.store(5);
        break;
    case 1:
        fadeStep_.store(2);
        break;
    case 2:
        fadeStep_.store(1);
        break;
    case 3:
        fadeStep_.store(15);
        period = 6;
        break;
    default:
        break; // the step stays what it was
    }
    fadePeriod_.store(period);
    fadeProgress_.store(0.0f);
    // The first fade tick comes more than one period after now.
    lastTick_.store(scheduler_->now());
    fading_.store(true);
}

void StreamSound::setLevel(int v) {
    // 0..99 becomes 1..100, the level range of VolumeTable::attenuation. The loop applies it on
    // its next pass that writes nothing.
    level_.store(static_cast<float>(std::clamp(v, 0, 99) + 1));
}

void StreamSound::release() {
    if (task_) {
        task_->cancel();
        task_->join();
        task_.reset();
    }
    if (buffer_) {
        buffer_->stop();
    }
    buffer_.reset();
    closeFile();
    playing_.store(0);
    fading_.store(false);
}

void StreamSound::applyLevel() {
    const float level = level_.load();
    // While attenuation_ is still 0 (no fade tick since play()), only the level is sent and
    // attenuation_ stays 0. After a fade tick, the fade's progress is folded in and stored.
    if (attenuation_.load() == 0.0f) {
        buffer_->setVolume(VolumeTable::attenuation(level));
    } else {
        const int32_t value = VolumeTable::attenuation(level, fadeProgress_.load());
        attenuation_.store(static_cast<float>(value));
        buffer_->setVolume(value);
    }
    appliedLevel_ = level;
}

void StreamSound::finish() {
    if (buffer_) {
        buffer_->stop();
    }
    staging_.clear();
    staging_.shrink_to_fit();
    closeFile();
    buffer_.reset();
    fading_.store(false);
    playing_.store(0);
    // Set at either end, so that a stop() racing with the natural end never waits in vain.
    stoppedEvent_.set();
}

int StreamSound::pass(uint32_t now) {
    // With no buffer there is nothing to play into, so the loop ends at once.
    if (!buffer_) {
        finish();
        return SoundScheduler::kDone;
    }
    uint32_t writeAt = 0;
    // The first pass writes the first half unconditionally, before the buffer starts playing.
    bool write = firstPass_;
    if (!firstPass_) {
        switch (buffer_->takeNotification()) {
        case 0: // the cursor is back at the start: the second half has played
            // The end of the file lies in the half that has just played out, so the loop stops
            // instead of refilling.
            if (endInSecond_) {
                finish();
                return SoundScheduler::kDone;
            }
            writeAt = halfBytes_;
            write = true;
            break;
        case 1: // the cursor reached the middle: the first half has played
            if (endInFirst_) {
                finish();
                return SoundScheduler::kDone;
            }
            writeAt = 0;
            write = true;
            break;
        default:
            break;
        }
        // Fade ticks run only on passes after the first, at most one per period, however often the
        // loop wakes.
        if (fading_.load()) {
            if (after(now, lastTick_.load(), fadePeriod_.load())) {
                const float progress = fadeProgress_.load();
                const int32_t value = VolumeTable::attenuation(level_.load(), progress);
                attenuation_.store(static_cast<float>(value));
                fadeProgress_.store(progress + static_cast<float>(fadeStep_.load()));
                buffer_->setVolume(value);
                lastTick_.store(now);
            }
            if (fadeProgress_.load() > 99.0f) {
                attenuation_.store(static_cast<float>(VolumeTable::kSilence));
                finish();
                return SoundScheduler::kDone;
            }
        }
        // Level changes are applied only on passes that write nothing. A writing pass returns 1
        // ms, so such a pass follows soon.
        if (!write) {
            if (level_.load() != appliedLevel_) {
                applyLevel();
            }
            return kIdleSleepMs;
        }
    }
    fill(writeAt);
    if (firstPass_) {
        firstPass_ = false;
        applyLevel();
        // Played looping, the halves alternate until finish() stops the buffer. Past the end of
        // the file, fill() writes silence.
        buffer_->play(/*looping=*/true);
    }
    return kFillSleepMs;
}

void StreamSound::fill(uint32_t offset) {
    // Once the end is marked, or playing_ is no longer 1, the half is cleared rather than decoded.
    // The first pass always decodes.
    if (!firstPass_ && (endInFirst_ || endInSecond_ || playing_.load() != 1)) {
        buffer_->clear(offset, halfBytes_);
        return;
    }
    // Headless loops never set this flag.
    if (scheduler_->threaded() && std::this_thread::get_id() == ownerThread_) {
        decodedOnMainThread_.store(true);
    }
    // A rewind that yields nothing (an empty or unseekable stream) ends a looping stream too,
    // instead of spinning here.
    bool decodedSinceRewind = true;
    // room is always kDecodeChunk here, since filled_ is at most halfBytes_. Example with
    // halfBytes_ 10000: filled_ goes 0, 4096, 8192, 12288 and the loop stops. 10000 bytes are
    // written, and the 2288 left over move to the front for the next half.
    while (filled_ <= halfBytes_) {
        const int room =
            static_cast<int>(std::min<size_t>(kDecodeChunk, staging_.size() - filled_));
        const long got = decoder_.read(staging_.data() + filled_, room);
        if (got > 0) {
            filled_ += static_cast<uint32_t>(got);
            decodedSinceRewind = true;
            continue;
        }
        // Without loop_, or when the decoder cannot rewind, the first empty read marks the end.
        if (loop_.load() && decodedSinceRewind && decoder_.rewind()) {
            decodedSinceRewind = false;
            continue;
        }
        (offset == 0 ? endInFirst_ : endInSecond_) = true;
        // The rest of the half is padded with zero bytes, so the last half plays its remaining
        // sound and then silence.
        std::fill(staging_.begin() + filled_, staging_.begin() + halfBytes_, 0);
        filled_ = halfBytes_;
        break;
    }
    buffer_->write(offset, staging_.data(), halfBytes_);
    // Bytes decoded past the half are kept for the next fill rather than dropped.
    if (filled_ > halfBytes_) {
        std::memmove(staging_.data(), staging_.data() + halfBytes_, filled_ - halfBytes_);
        filled_ -= halfBytes_;
    } else {
        filled_ = 0;
    }
}

} // namespace kagami
