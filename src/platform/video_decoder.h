#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kagami {

// One decoded picture of a movie: videoWidth x videoHeight pixels of 4 bytes (B, G, R, 0xFF in
// memory, the X8R8G8B8 layout), rows bottom first, width * 4 bytes apart. timeMs is when it is
// due, counted from the start of the movie.
struct VideoFrame {
    int64_t timeMs = 0;
    std::vector<uint8_t> pixels;
};

// The seam to the movie decoder: opens an MPEG-1 system stream (MPEG-1 video, MPEG audio) and
// decodes it on a thread of its own into a small queue of frames and a queue of soundtrack
// samples, which the game takes as its movie clock runs. Frames and samples come out in the
// same order and with the same times whatever the timing of the threads, so a caller that
// waits for them gets the same result on every run. Made per movie by createVideoDecoder; the
// calls come from the main thread; destroying it stops the decoding thread.
class VideoDecoder {
public:
    // The largest frame a movie may have; larger ones are refused.
    static constexpr int kMaxWidth = 1920;
    static constexpr int kMaxHeight = 1080;

    virtual ~VideoDecoder() = default;

    // Opens the file and starts decoding. False with a reason in error (and a decoder error
    // code in code, 0 when the reason is not the decoder's) when the file cannot be read, is
    // not an MPEG-1 system stream with an MPEG-1 video stream, or its frames are larger than
    // kMaxWidth x kMaxHeight; nothing runs then.
    virtual bool open(const std::string& path, std::string& error, int& code) = 0;

    virtual int width() const = 0;
    virtual int height() const = 0;
    // How long one frame stays on screen, in milliseconds (at least 1).
    virtual int frameDurationMs() const = 0;
    // Whether the movie has a soundtrack the decoder can play.
    virtual bool hasAudio() const = 0;

    // The newest frame due at movie time timeMs that was not taken yet (the first frame is due
    // at any time): swaps it into frame
    // (the buffer frame held goes back to the decoder) and drops the older ones it passes.
    // False when no new frame is due. With wait, blocks until the decoder has got past
    // timeMs (or to the end of the stream), so that the answer does not depend on its speed.
    virtual bool takeFrame(int64_t timeMs, bool wait, VideoFrame& frame) = 0;

    // Soundtrack samples, 16-bit stereo interleaved at the rate audioRate: copies up to
    // frames sample frames into out and returns how many it copied. With wait, blocks until
    // that many are decoded or the stream has no more.
    virtual size_t readAudio(int16_t* out, size_t frames, bool wait) = 0;
    static constexpr int kAudioRate = 44100;

    // True once the whole file has been decoded: what is queued now is all there is.
    virtual bool endOfStream() const = 0;
    // True once the whole file has been decoded and every frame and sample taken.
    virtual bool drained() const = 0;
};

// The decoder of this platform (FFmpeg), not yet opened.
std::unique_ptr<VideoDecoder> createVideoDecoder();

} // namespace kagami
