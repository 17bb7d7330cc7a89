/*
 * Keeps a whole WAV sound in one device buffer and plays it once or looping. load() reads the
 * file, parses it with WaveFile and writes every sample into a new buffer. play(), stop() and the
 * level setters act on that buffer directly from the main thread. Only a fade-out runs as a
 * scheduler loop: fadeOut() starts fadePass(), which steps the attenuation and stops the buffer at
 * the bottom, and endFade() ends or collects that loop before the buffer is touched again.
 */
#include "audio/wave_sound.h"

#include "audio/sound_file.h"
#include "audio/sound_scheduler.h"
#include "audio/volume_table.h"
#include "audio/wave_file.h"

#include <algorithm>
#include <vector>

namespace kagami {
namespace {

constexpr uint32_t kHandshakeMs = 2000;
constexpr int kFadeTickMs = 32;
constexpr int kFadeSleepMs = 8;
// Larger files are not sound effects; refusing them keeps a bad file from taking the memory.
constexpr long kMaxFileBytes = 256L * 1024 * 1024;

// The file is measured by seeking to its end. An empty file, one larger than kMaxFileBytes, a
// failed seek or a short read all give false.
bool readWhole(std::FILE* file, std::vector<uint8_t>& bytes) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return false;
    }
    const long size = std::ftell(file);
    if (size <= 0 || size > kMaxFileBytes || std::fseek(file, 0, SEEK_SET) != 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

} // namespace

WaveSound::~WaveSound() {
    release();
}

void WaveSound::attach(SoundScheduler* scheduler) {
    scheduler_ = scheduler && scheduler->device() ? scheduler : nullptr;
}

void WaveSound::endFade() {
    if (!task_) {
        return;
    }
    // Clearing fadeRunning_ makes the loop's next pass set fadeDoneEvent_ and end. Threaded, that
    // event is awaited; headless, the passes are run now.
    if (!task_->finished()) {
        fadeRunning_.store(false);
        if (scheduler_->threaded()) {
            if (!fadeDoneEvent_.waitFor(kHandshakeMs)) {
                soundDebugOutput("Stop failed.\n");
            }
        } else {
            scheduler_->runToEnd(*task_, kHandshakeMs);
        }
        fadeDoneEvent_.reset();
    }
    // A loop that has not ended within the wait keeps its task, and a later call collects it.
    if (task_->finished()) {
        task_->join();
        task_.reset();
    }
}

bool WaveSound::load(const std::string& path) {
    // Any playing sound and fade loop are ended before the buffer they use is replaced.
    stop();
    endFade();
    loaded_ = false;
    buffer_.reset();
    if (!scheduler_) {
        return false;
    }
    std::FILE* file = openSoundFile(path);
    if (!file) {
        return false;
    }
    std::vector<uint8_t> bytes;
    const bool read = readWhole(file, bytes);
    std::fclose(file);
    WaveFile wave;
    std::string error;
    if (!read || !WaveFile::parse(bytes.data(), bytes.size(), wave, error)) {
        return false;
    }
    buffer_ =
        scheduler_->device()->createBuffer(wave.format, static_cast<uint32_t>(wave.data.size()));
    if (!buffer_ || !buffer_->write(0, wave.data.data(), static_cast<uint32_t>(wave.data.size()))) {
        buffer_.reset();
        return false;
    }
    loaded_ = true;
    name_ = path;
    fadeProgress_.store(0.0f);
    // A new sound starts at the plain channel level, with no fade progress.
    const int32_t value = VolumeTable::attenuation(level_.load());
    attenuation_.store(static_cast<float>(value));
    buffer_->setVolume(value);
    return true;
}

bool WaveSound::play(bool loop) {
    if (!loaded_) {
        return false;
    }
    stop();
    // The volume and state are set only when the rewind to position 0 succeeds; fadeMode_ is
    // cleared either way.
    if (buffer_->setPosition(0)) {
        buffer_->stop();
        buffer_->play(loop);
        const int32_t value = VolumeTable::attenuation(level_.load());
        attenuation_.store(static_cast<float>(value));
        buffer_->setVolume(value);
        loop_ = loop;
        fadeProgress_.store(0.0f);
        playing_.store(true);
    }
    fadeMode_.store(0);
    return true;
}

bool WaveSound::stop() {
    if (!loaded_) {
        return false;
    }
    // A running fade's progress is set to 100 and its loop is ended through endFade() before the
    // buffer is stopped.
    if (playing_.load() && fadeMode_.load() == 1) {
        fadeProgress_.store(100.0f);
        endFade();
        fadeMode_.store(0);
    }
    buffer_->stop();
    playing_.store(false);
    return true;
}

void WaveSound::fadeOut(int speed) {
    if (!playing_.load() || fadeMode_.load() == 1 || !loaded_) {
        return;
    }
    // Ticks come more than 32 ms apart. Each tick checks the progress, applies it, then adds the
    // step. Speed 0 from progress 0 applies 0, 8, … 96, the progress reaches 104, and the 14th
    // tick stops the sound, about half a second. Speed 1 stops on the 35th tick and speed 2 on the
    // 101st.
    switch (speed) {
    case 0:
        fadeStep_.store(8);
        break;
    case 1:
        fadeStep_.store(3);
        break;
    case 2:
        fadeStep_.store(1);
        break;
    default:
        break; // the last step stays
    }
    // An earlier fade loop that ended on its own is collected before the next starts.
    endFade();
    fadeMode_.store(1);
    fadeRunning_.store(true);
    fadeDoneEvent_.reset();
    lastTick_.store(scheduler_->now());
    task_ = scheduler_->start([this](uint32_t now) { return fadePass(now); }, [] {});
    // If no loop can be made, the sound goes on playing at its current volume and no fade is
    // marked.
    if (!task_) {
        fadeRunning_.store(false);
        fadeMode_.store(0);
    }
}

int WaveSound::fadePass(uint32_t now) {
    // endFade() and release() end the loop through this branch; it also covers a buffer that is
    // gone.
    if (!fadeRunning_.load() || !buffer_) {
        fadeDoneEvent_.set();
        return SoundScheduler::kDone;
    }
    if (static_cast<int32_t>(now - lastTick_.load()) > kFadeTickMs) {
        // With fadeMode_ cleared, this tick clears fadeRunning_ and the next pass ends the loop.
        if (fadeMode_.load() == 0) {
            fadeRunning_.store(false);
        } else if (fadeProgress_.load() > 99.0f) {
            buffer_->stop();
            fadeMode_.store(0);
            attenuation_.store(static_cast<float>(VolumeTable::kSilence));
            playing_.store(false);
            fadeRunning_.store(false);
            fadeDoneEvent_.set();
            return SoundScheduler::kDone;
        } else {
            const float progress = fadeProgress_.load();
            attenuation_.store(
                static_cast<float>(VolumeTable::attenuation(level_.load(), progress)));
            fadeProgress_.store(progress + static_cast<float>(fadeStep_.load()));
        }
        // With a step of 0, the same value is written on every tick, holding the volume until
        // stop().
        buffer_->setVolume(static_cast<int32_t>(attenuation_.load()));
        lastTick_.store(now);
    }
    return kFadeSleepMs;
}

void WaveSound::setLevel(int v) {
    // 0..98 becomes 1..99. While playing, only the plain level is applied; fade progress is folded
    // in again on the next fade tick.
    level_.store(static_cast<float>(std::clamp(v, 0, 98) + 1));
    if (loaded_ && playing_.load()) {
        const int32_t value = VolumeTable::attenuation(level_.load());
        attenuation_.store(static_cast<float>(value));
        buffer_->setVolume(value);
    }
}

void WaveSound::setRelativeLevel(int v) {
    v = std::clamp(v, 0, 100);
    if (!loaded_) {
        return;
    }
    // v 30 gives progress 70, and at level 99, 2000 × ln(0.99 × 0.3) ≈ -2428. The progress is
    // kept, and a later fadeOut() starts from it.
    fadeProgress_.store(static_cast<float>(100 - v));
    const int32_t value = VolumeTable::attenuation(level_.load(), fadeProgress_.load());
    attenuation_.store(static_cast<float>(value));
    buffer_->setVolume(value);
}

void WaveSound::release() {
    if (task_) {
        // Cancelled and joined without the handshake; the buffer is stopped and freed only after
        // the thread has ended.
        task_->cancel();
        task_->join();
        task_.reset();
    }
    if (buffer_) {
        buffer_->stop();
    }
    buffer_.reset();
    loaded_ = false;
    playing_.store(false);
}

} // namespace kagami
