#pragma once

#include "platform/video_decoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kagami {

// The movie decoder over FFmpeg: demuxes the system stream, decodes video and audio on one
// thread of its own, converts each picture to the frame layout of VideoFrame and the sound to
// 16-bit stereo at kAudioRate, and keeps a few frames and under a second or so of sound ahead
// of the caller (more only while the stream's interleaving asks for it, up to a hard limit).
class FfmpegVideoDecoder : public VideoDecoder {
public:
    FfmpegVideoDecoder();
    ~FfmpegVideoDecoder() override;

    bool open(const std::string& path, std::string& error, int& code) override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    int frameDurationMs() const override { return frameDurationMs_; }
    bool hasAudio() const override { return hasAudio_; }
    bool takeFrame(int64_t timeMs, bool wait, VideoFrame& frame) override;
    size_t readAudio(int16_t* out, size_t frames, bool wait) override;
    bool endOfStream() const override;
    bool drained() const override;

    // Frames decoded ahead: the decoder rests once this many wait (and enough sound does).
    static constexpr size_t kQueuedFrames = 3;
    // It never holds frames of more than kMaxQueuedBytes (and at least kQueuedFrames + 1), nor
    // more sound than kMaxAudioFrames.
    static constexpr size_t kMaxQueuedBytes = size_t{64} << 20;
    static constexpr size_t kWantedAudioFrames = kAudioRate * 3 / 4;
    static constexpr size_t kMaxAudioFrames = kAudioRate * 4;

private:
    struct Stream; // the FFmpeg objects, touched by the decoding thread only once it runs

    void run();
    // Under the lock: whether the decoding thread may decode more now.
    bool mayDecode() const;
    // Decoding thread: hands one decoded picture or block of sound over.
    void deliverFrame(int64_t timeMs, std::vector<uint8_t>&& pixels);
    void deliverAudio(const int16_t* samples, size_t frames);
    std::vector<uint8_t> takeBuffer();
    void stopThread();

    std::unique_ptr<Stream> stream_;
    int width_ = 0;
    int height_ = 0;
    int frameDurationMs_ = 40;
    size_t maxQueuedFrames_ = kQueuedFrames + 1;
    bool hasAudio_ = false;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<VideoFrame> frames_;
    std::vector<std::vector<uint8_t>> spare_;
    std::deque<int16_t> audio_;
    bool endOfStream_ = false;
    bool firstTaken_ = false;
    bool stopping_ = false;
    // The decoding thread waits at a hard limit and cannot go on until the caller takes.
    bool blocked_ = false;
    std::thread thread_;
};

} // namespace kagami
