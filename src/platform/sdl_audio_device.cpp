/*
 * Connects SDL's audio output to the engine's mixer. Each sound buffer gets its own SDL audio
 * stream, which converts its PCM to float stereo at the output rate. SDL's audio thread pulls
 * 16-bit stereo from the mixer through a static callback. open must succeed before any sound
 * plays, and close undoes it. Calling close again does nothing.
 */
#include "platform/sdl_audio_device.h"

#include <SDL2/SDL.h>
#include <cstring>

namespace kagami {
namespace {

// One buffer's conversion to the mix format through an SDL audio stream (format, channel
// count and rate at once).
class SdlSampleConverter : public SampleConverter {
public:
    // Only 8-bit selects unsigned samples; every other depth is read as signed 16-bit
    // little-endian. If stream creation fails, stream_ stays null, and every method then does
    // nothing or reports zero frames.
    SdlSampleConverter(const PcmFormat& source, int outputRate)
        : stream_(SDL_NewAudioStream(source.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB,
                                     static_cast<Uint8>(source.channels), source.sampleRate,
                                     AUDIO_F32SYS, 2, outputRate)) {}
    ~SdlSampleConverter() override {
        if (stream_) {
            SDL_FreeAudioStream(stream_);
        }
    }

    void put(const uint8_t* data, uint32_t bytes) override {
        if (stream_ && bytes > 0) {
            SDL_AudioStreamPut(stream_, data, static_cast<int>(bytes));
        }
    }
    int available() override {
        // One output frame is two floats, 8 bytes, so 8192 buffered bytes report 1024 frames.
        return stream_ ? SDL_AudioStreamAvailable(stream_) / static_cast<int>(sizeof(float) * 2)
                       : 0;
    }
    int get(float* out, int frames) override {
        if (!stream_) {
            return 0;
        }
        const int got =
            SDL_AudioStreamGet(stream_, out, frames * static_cast<int>(sizeof(float) * 2));
        // A negative result from SDL, which means an error, is reported as no frames.
        return got > 0 ? got / static_cast<int>(sizeof(float) * 2) : 0;
    }
    void flush() override {
        if (stream_) {
            SDL_AudioStreamFlush(stream_);
        }
    }
    void clear() override {
        if (stream_) {
            SDL_AudioStreamClear(stream_);
        }
    }

private:
    SDL_AudioStream* stream_;
};

} // namespace

SdlAudioDevice::SdlAudioDevice()
    : mixer_(kOutputRate, [](const PcmFormat& source, int outputRate) {
          return std::make_unique<SdlSampleConverter>(source, outputRate);
      }) {}

SdlAudioDevice::~SdlAudioDevice() {
    close();
}

bool SdlAudioDevice::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("cannot start the audio system: ") + SDL_GetError();
        return false;
    }
    subsystemStarted_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    // A dummy driver accepts audio but plays nothing, so it counts as failure and the subsystem is
    // shut again.
    if (driver && std::strcmp(driver, "dummy") == 0) {
        error = "no audio output (dummy driver)";
        close();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our 44100 Hz stereo to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = std::string("cannot open the audio output: ") + SDL_GetError();
        close();
        return false;
    }
    // Unpausing starts the callback running on SDL's audio thread.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::close() {
    // The device closes first, so no callback runs once the subsystem quits. Both steps are
    // guarded, so repeated calls do nothing.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystemStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
    }
}

std::unique_ptr<SoundBuffer> SdlAudioDevice::createBuffer(const PcmFormat& format, uint32_t bytes) {
    return mixer_.createBuffer(format, bytes);
}

void SdlAudioDevice::callback(void* self, uint8_t* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // length counts bytes of 16-bit stereo, 4 per frame: a 1024-sample request arrives as 4096
    // bytes, which is 1024 frames.
    device->mixer_.mix(reinterpret_cast<int16_t*>(stream),
                       length / static_cast<int>(sizeof(int16_t) * 2));
}

} // namespace kagami
