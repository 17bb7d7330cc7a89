#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace kagami {

// Decodes an Ogg Vorbis file to 16-bit signed little-endian PCM. Owned by a StreamSound; used
// by one thread at a time (the stream's loop while it plays, the main thread otherwise).
class OggDecoder {
public:
    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Takes the file (closed here, also on failure). False when it is not Ogg Vorbis.
    bool open(std::FILE* file);
    void close();
    bool isOpen() const;

    // Channels and rate of the first logical stream; 0 when unknown.
    int channels() const { return channels_; }
    int rate() const { return rate_; }

    // Decodes up to bytes bytes (whole sample frames). Returns the bytes written, 0 at the end
    // of the stream (also where a following logical stream changes the channel count or rate,
    // which would otherwise be misread as the first one's format), -1 on a decoding error.
    long read(uint8_t* out, int bytes);
    // Back to the first sample. False when the file cannot seek.
    bool rewind();

private:
    struct File;
    std::unique_ptr<File> file_;
    int channels_ = 0;
    int rate_ = 0;
};

} // namespace kagami
