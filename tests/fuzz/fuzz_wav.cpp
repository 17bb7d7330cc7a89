// A sound effect file on arbitrary bytes: parsed as a WAV file and, when taken, played for a
// moment through the headless device, whose mixer converts every format it accepts.
#include "fuzz_support.h"

#include "audio/wave_file.h"
#include "platform/headless_audio_device.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    WaveFile wave;
    std::string error;
    if (!WaveFile::parse(data, size, wave, error)) {
        return 0;
    }
    // What the parser promises: a format the mixer takes and whole sample frames.
    if (!wave.format.valid() || wave.data.empty() ||
        wave.data.size() % static_cast<size_t>(wave.format.blockAlign()) != 0) {
        std::abort();
    }
    HeadlessAudioDevice device;
    const auto bytes = static_cast<uint32_t>(wave.data.size());
    std::unique_ptr<SoundBuffer> buffer = device.createBuffer(wave.format, bytes);
    if (buffer && buffer->write(0, wave.data.data(), bytes)) {
        buffer->setVolume(-600);
        buffer->play(/*looping=*/true);
        device.advance(/*ms=*/40);
        buffer->stop();
    }
    fuzz::dropLog();
    return 0;
}
