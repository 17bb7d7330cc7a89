#include "audio/wave_file.h"

#include <cstring>

namespace kagami {
namespace {

// The classic wave format record: tag, channels, rate, bytes per second, block align, bits per
// sample, extra size.
constexpr size_t kFormatRecordBytes = 18;
constexpr size_t kFormatMinimumBytes = 16;

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Position of the 4-byte tag at or after from, or size when absent.
size_t findTag(const uint8_t* bytes, size_t size, size_t from, const char* tag) {
    for (size_t i = from; i + 4 <= size; ++i) {
        if (std::memcmp(bytes + i, tag, 4) == 0) {
            return i;
        }
    }
    return size;
}

// The body of the chunk whose tag stands at at: false when its length header or body runs
// past the end.
bool chunkBody(size_t size, size_t at, const uint8_t* bytes, size_t& body, size_t& length) {
    if (at + 8 > size) {
        return false;
    }
    length = le32(bytes + at + 4);
    body = at + 8;
    return length <= size - body;
}

} // namespace

bool WaveFile::parse(const uint8_t* bytes, size_t size, WaveFile& out, std::string& error) {
    const size_t fmt = findTag(bytes, size, 0, "fmt ");
    if (fmt == size) {
        error = "no fmt chunk";
        return false;
    }
    size_t fmtBody = 0;
    size_t fmtLength = 0;
    if (!chunkBody(size, fmt, bytes, fmtBody, fmtLength)) {
        error = "fmt chunk runs past the end of the file";
        return false;
    }
    if (fmtLength < kFormatMinimumBytes) {
        error = "fmt chunk too short";
        return false;
    }
    uint8_t record[kFormatRecordBytes] = {};
    std::memcpy(record, bytes + fmtBody,
                fmtLength < kFormatRecordBytes ? fmtLength : kFormatRecordBytes);

    const size_t data = findTag(bytes, size, fmtBody + fmtLength, "data");
    if (data == size) {
        error = "no data chunk";
        return false;
    }
    size_t dataBody = 0;
    size_t dataLength = 0;
    if (!chunkBody(size, data, bytes, dataBody, dataLength)) {
        error = "data chunk runs past the end of the file";
        return false;
    }

    PcmFormat format;
    format.channels = le16(record + 2);
    format.sampleRate = static_cast<int>(le32(record + 4));
    format.bitsPerSample = le16(record + 14);
    if (format.bitsPerSample == 0) {
        format.bitsPerSample = 16;
    }
    if (!format.valid()) {
        error = "unsupported sample format";
        return false;
    }
    const size_t block = static_cast<size_t>(format.blockAlign());
    const size_t usable = dataLength / block * block;
    if (usable == 0) {
        error = "no samples";
        return false;
    }
    out.format = format;
    out.data.assign(bytes + dataBody, bytes + dataBody + usable);
    return true;
}

} // namespace kagami
