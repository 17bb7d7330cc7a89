/*
 * Builds the whole file in memory: a 44-byte RIFF/WAVE header for 16-bit PCM, then the samples low
 * byte first. The finished buffer then goes to the atomic file writer in one call.
 */
#include "app/wav_file_writer.h"

#include "save/atomic_file.h"

namespace kagami {
namespace {

// Little-endian: the low byte goes first, and bits above 16 are dropped.
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

bool writeWavFile(const std::string& path, const std::vector<int16_t>& samples, int channels,
                  int sampleRate) {
    const uint64_t dataBytes = samples.size() * sizeof(int16_t);
    // The RIFF size field must hold 36 + data bytes in 32 bits, so longer data cannot be described
    // and is refused.
    if (channels <= 0 || sampleRate <= 0 || dataBytes > 0xFFFFFFFFull - 36) {
        return false;
    }
    // Bytes per sample frame are two per channel (stereo gives 4), and the byte rate below is rate
    // × this, e.g. 44100 × 4 = 176400.
    const auto blockAlign = static_cast<uint32_t>(channels * 2);
    std::vector<uint8_t> file;
    file.reserve(44 + dataBytes);
    putTag(file, "RIFF");
    put32(file, static_cast<uint32_t>(36 + dataBytes));
    putTag(file, "WAVE");
    putTag(file, "fmt ");
    put32(file, 16);
    put16(file, 1); // PCM
    put16(file, static_cast<uint32_t>(channels));
    put32(file, static_cast<uint32_t>(sampleRate));
    put32(file, static_cast<uint32_t>(sampleRate) * blockAlign);
    put16(file, blockAlign);
    put16(file, 16);
    putTag(file, "data");
    put32(file, static_cast<uint32_t>(dataBytes));
    // Each sample is written by its bit pattern, low byte first, so negative values keep their
    // two's-complement form.
    for (int16_t sample : samples) {
        put16(file, static_cast<uint16_t>(sample));
    }
    return AtomicFile::write(path, file.data(), file.size());
}

} // namespace kagami
