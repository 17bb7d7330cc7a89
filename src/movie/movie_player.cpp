/*
 * Plays one movie. build opens the decoder, sizes the CMovieTexture and, when sound is wanted and
 * available, makes a looping 16-bit stereo buffer. run starts the clock and the sound. update,
 * once per frame, advances the clock, tops up the sound buffer and uploads the picture due.
 * pollEnd reports the end. The clock follows the sound frames played when a buffer exists on a
 * real-time device; otherwise it sums the elapsed times. Sound is counted in 4-byte frames through
 * running totals that are mapped into the ring buffer by modulo.
 */
#include "movie/movie_player.h"

#include "audio/volume_table.h"
#include "core/engine_log.h"

#include <algorithm>

namespace kagami {
namespace {

// One sound frame is two channels of two bytes each.
constexpr int kBytesPerFrame = 4; // 16-bit stereo
constexpr uint64_t kRate = VideoDecoder::kAudioRate;

} // namespace

MoviePlayer::~MoviePlayer() {
    // The sound stops first so the buffer does not loop its old contents while the rest is torn
    // down.
    if (sound_) {
        sound_->stop();
        sound_.reset();
    }
    // Stops the decoding thread before the buffers it fills go.
    decoder_.reset();
    texture_.release();
}

int MoviePlayer::build(const Devices& devices, const std::string& path, bool withSound,
                       int volume) {
    // The volume is clamped and then shifted: -5 gives 1, 150 gives 100.
    const int level = std::clamp(volume, 0, 99) + 1;
    decoder_ = createVideoDecoder();
    std::string error;
    int code = 0;
    if (!decoder_->open(path, error, code)) {
        logLine(formatText("Could not add source filter to graph!  hr=0x%x",
                           static_cast<unsigned>(code)),
                "MoviePlayer::build", __LINE__);
        logLine(error, "MoviePlayer::build", __LINE__);
        decoder_.reset();
        // Failure codes: -1 when the file cannot be opened, -2 when the textures cannot be made.
        // Without a decoder, run does nothing.
        return -1;
    }
    if (!texture_.SetMediaType(devices.renderer, decoder_->width(), decoder_->height())) {
        logLine("Could not add renderer filter to graph!  hr=0x80004005", "MoviePlayer::build",
                __LINE__);
        decoder_.reset();
        return -2;
    }
    // The used fraction of the texture: 640 / 1024 gives 0.625.
    uMax_ = static_cast<float>(texture_.videoWidth()) / static_cast<float>(texture_.textureWidth());
    vMax_ =
        static_cast<float>(texture_.videoHeight()) / static_cast<float>(texture_.textureHeight());
    // There is no buffer when sound is off, when no device is given or when the movie has no audio
    // track. createBuffer may also give none; feedSound then drops the soundtrack.
    if (withSound && devices.audio && decoder_->hasAudio()) {
        PcmFormat format;
        format.channels = 2;
        format.sampleRate = VideoDecoder::kAudioRate;
        format.bitsPerSample = 16;
        sound_ = devices.audio->createBuffer(format, kSoundBufferFrames * kBytesPerFrame);
        if (sound_) {
            sound_->setVolume(VolumeTable::attenuation(static_cast<float>(level)));
        }
        realTime_ = devices.audio->realTime();
    }
    return 0;
}

void MoviePlayer::run() {
    if (!decoder_ || running_) {
        return;
    }
    running_ = true;
    // The first update treats its elapsed time as 0.
    firstUpdate_ = true;
    clockMs_ = 0;
    if (sound_) {
        // The buffer is filled before playback starts from position 0.
        feedSound();
        lastPosition_ = 0;
        sound_->setPosition(0);
        sound_->play(/*looping=*/true);
    }
}

void MoviePlayer::trackSoundPosition() {
    if (!sound_) {
        return;
    }
    const uint32_t bufferFrames = sound_->size() / kBytesPerFrame;
    const uint32_t position = sound_->position() / kBytesPerFrame;
    // The ring distance since the last call: with a 1000-frame buffer, moving from 900 to 100 adds
    // (100 + 1000 - 900) % 1000 = 200 frames. More than one lap between calls would be missed.
    soundPlayed_ += (position + bufferFrames - lastPosition_) % bufferFrames;
    lastPosition_ = position;
}

void MoviePlayer::update(int32_t elapsedMs) {
    if (!running_) {
        return;
    }
    // The frame in which the movie starts shows its first picture.
    if (firstUpdate_) {
        firstUpdate_ = false;
        elapsedMs = 0;
    }
    trackSoundPosition();
    if (sound_ && realTime_) {
        // Played frames to milliseconds: kRate frames give 1000 ms.
        clockMs_ = static_cast<int64_t>(soundPlayed_ * 1000 / kRate);
    } else {
        clockMs_ += std::max(elapsedMs, 0);
    }
    // Fed after the clock moves, so the lead target follows the new played count.
    feedSound();
    if (decoder_->takeFrame(clockMs_, waits(), frame_)) {
        // The end of the shown picture is its time plus one frame duration; pollEnd uses it.
        pictureEndMs_ = frame_.timeMs + decoder_->frameDurationMs();
        const size_t expected = static_cast<size_t>(texture_.videoWidth()) *
                                static_cast<size_t>(texture_.videoHeight()) * kBytesPerFrame;
        // A short frame is skipped. The rows are taken as tightly packed, width * 4 bytes apart.
        if (frame_.pixels.size() >= expected &&
            texture_.DoRenderSample(frame_.pixels.data(), texture_.videoWidth() * 4)) {
            ++framesShown_;
        }
    }
}

void MoviePlayer::feedSound() {
    if (!decoder_->hasAudio()) {
        return;
    }
    if (!sound_) {
        // No sound buffer: the soundtrack due by now is taken and dropped, so the decoder
        // never waits for it.
        const uint64_t due = static_cast<uint64_t>(std::max<int64_t>(clockMs_, 0)) * kRate / 1000;
        while (soundContent_ < due) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(due - soundContent_, 4096));
            scratch_.resize(want * 2);
            const size_t got = decoder_->readAudio(scratch_.data(), want, waits());
            if (got == 0) {
                break;
            }
            soundContent_ += got;
        }
        return;
    }
    const uint32_t bufferFrames = sound_->size() / kBytesPerFrame;
    // Writing stays kSoundLeadFrames ahead of what has played.
    const uint64_t target = soundPlayed_ + kSoundLeadFrames;
    while (soundWritten_ < target) {
        const uint32_t offset = static_cast<uint32_t>(soundWritten_ % bufferFrames);
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>(target - soundWritten_, bufferFrames - offset));
        size_t got = 0;
        if (!soundEnded_) {
            // Asked before reading: a short read after the end was reached is the real end.
            const bool ended = decoder_->endOfStream();
            scratch_.resize(want * 2);
            got = decoder_->readAudio(scratch_.data(), want, waits());
            if (got < want && ended) {
                soundEnded_ = true;
            }
        }
        if (got > 0) {
            sound_->write(offset * kBytesPerFrame,
                          reinterpret_cast<const uint8_t*>(scratch_.data()),
                          static_cast<uint32_t>(got * kBytesPerFrame));
            soundWritten_ += got;
            soundContent_ += got;
        } else if (soundEnded_) {
            sound_->clear(offset * kBytesPerFrame, static_cast<uint32_t>(want * kBytesPerFrame));
            soundWritten_ += want;
        } else {
            break; // not decoded yet
        }
    }
    // Silence ahead of what was written: should the frames come late, the buffer runs into
    // quiet instead of playing its old contents again.
    {
        uint64_t from = soundWritten_;
        // A quarter of a buffer past the written point is cleared, split at the wrap like the
        // writes above.
        const uint64_t to = soundWritten_ + bufferFrames / 4;
        while (from < to) {
            const uint32_t offset = static_cast<uint32_t>(from % bufferFrames);
            const uint32_t count =
                static_cast<uint32_t>(std::min<uint64_t>(to - from, bufferFrames - offset));
            sound_->clear(offset * kBytesPerFrame, count * kBytesPerFrame);
            from += count;
        }
    }
}

int MoviePlayer::pollEnd() const {
    // The movie has not ended until the decoder is drained. The end is the later of the last
    // picture's end and the soundtrack's length; -1 is returned once the clock reaches it.
    if (!running_ || !decoder_->drained()) {
        return 0;
    }
    int64_t end = pictureEndMs_;
    if (sound_) {
        end = std::max(end, static_cast<int64_t>(soundContent_ * 1000 / kRate));
    }
    return clockMs_ >= end ? -1 : 0;
}

} // namespace kagami
