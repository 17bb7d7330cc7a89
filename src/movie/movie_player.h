#pragma once

#include "movie/cmovie_texture.h"
#include "platform/audio_device.h"
#include "platform/renderer.h"
#include "platform/video_decoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kagami {

// One movie: the decoder, the texture its frames go into and the sound buffer its soundtrack
// plays through. Built per movie and destroyed when it ends (which stops everything). The
// movie's clock is the soundtrack on a real sound device, and otherwise (headless, or no
// sound) the frame times handed to update, so that a headless run shows the same frames at the
// same frames every time. Owned by the movie layer; main thread only.
class MoviePlayer {
public:
    // What the player needs of the platform.
    struct Devices {
        Renderer* renderer = nullptr;
        // Null: the movie plays silent.
        AudioDevice* audio = nullptr;
    };

    MoviePlayer() = default;
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;
    ~MoviePlayer();

    // Opens the movie and prepares its texture and sound. volume is a level 0..99 of the movie
    // volume table. Returns 0, or a negative value after logging why (missing or unreadable
    // file, not MPEG-1, a frame size out of range, no texture).
    int build(const Devices& devices, const std::string& path, bool withSound, int volume);
    // Starts the clock and the sound.
    void run();
    bool running() const { return running_; }

    // uMax and vMax: the part of the texture the frames fill (1 before a movie is built).
    float uMax() const { return uMax_; }
    float vMax() const { return vMax_; }
    // The texture to draw: the last whole frame.
    TextureHandle currentTexture() const { return texture_.drawingTexture(); }

    // Once per frame while running: moves the clock on by elapsedMs (or by the sound played),
    // uploads the frame due and keeps the sound buffer filled.
    void update(int32_t elapsedMs);
    // -1 once the movie has played to its end (sound included), else 0.
    int pollEnd() const;

    // The movie's clock in milliseconds since run.
    int64_t clockMs() const { return clockMs_; }
    int videoWidth() const { return texture_.videoWidth(); }
    int videoHeight() const { return texture_.videoHeight(); }
    // Frames uploaded since run.
    uint64_t framesShown() const { return framesShown_; }

    // The soundtrack's buffer length and how far ahead of the play cursor it is kept filled.
    static constexpr uint32_t kSoundBufferFrames = VideoDecoder::kAudioRate / 2;
    static constexpr uint32_t kSoundLeadFrames = VideoDecoder::kAudioRate * 3 / 10;

private:
    void feedSound();
    void trackSoundPosition();
    bool waits() const { return !realTime_; }

    std::unique_ptr<VideoDecoder> decoder_;
    CMovieTexture texture_;
    std::unique_ptr<SoundBuffer> sound_;
    bool realTime_ = false;
    bool running_ = false;
    bool firstUpdate_ = false;
    float uMax_ = 1.0f;
    float vMax_ = 1.0f;
    int64_t clockMs_ = 0;
    // The end of the last frame shown.
    int64_t pictureEndMs_ = 0;
    VideoFrame frame_;
    uint64_t framesShown_ = 0;

    // Sound bookkeeping in sample frames since run: played by the device, written into the
    // buffer (soundtrack and the silence after it), and of these the soundtrack's own.
    uint64_t soundPlayed_ = 0;
    uint64_t soundWritten_ = 0;
    uint64_t soundContent_ = 0;
    uint32_t lastPosition_ = 0;
    bool soundEnded_ = false;
    std::vector<int16_t> scratch_;
};

} // namespace kagami
