/*
 * Wraps libvorbisfile around a stdio FILE through custom callbacks: once open succeeds the library
 * owns the FILE, and ov_clear in close closes it. The first stream's channel count and rate are
 * recorded at open, and every read compares its link's format against them. File keeps the
 * library's struct out of the header.
 */
#include "audio/ogg_decoder.h"

// Our own callbacks are used; the header's static ones would only be unused.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace kagami {
namespace {

size_t readCallback(void* ptr, size_t size, size_t count, void* source) {
    return std::fread(ptr, size, count, static_cast<std::FILE*>(source));
}

int seekCallback(void* source, ogg_int64_t offset, int whence) {
    return std::fseek(static_cast<std::FILE*>(source), static_cast<long>(offset), whence);
}

int closeCallback(void* source) {
    return std::fclose(static_cast<std::FILE*>(source));
}

long tellCallback(void* source) {
    return std::ftell(static_cast<std::FILE*>(source));
}

} // namespace

struct OggDecoder::File {
    OggVorbis_File vorbis{};
};

OggDecoder::OggDecoder() = default;

OggDecoder::~OggDecoder() {
    close();
}

bool OggDecoder::open(std::FILE* file) {
    // Any file already open is released first, so opening again does not leak the previous one.
    close();
    if (!file) {
        return false;
    }
    auto opened = std::make_unique<File>();
    const ov_callbacks callbacks = {readCallback, seekCallback, closeCallback, tellCallback};
    // On failure the FILE has not been handed over, so it is closed here to keep the promise of
    // open.
    if (ov_open_callbacks(file, &opened->vorbis, nullptr, 0, callbacks) != 0) {
        std::fclose(file);
        return false;
    }
    file_ = std::move(opened);
    // Link -1 asks for the current logical stream; when no info comes back, channels and rate stay
    // 0.
    if (const vorbis_info* info = ov_info(&file_->vorbis, -1)) {
        channels_ = info->channels;
        rate_ = static_cast<int>(info->rate);
    }
    return true;
}

void OggDecoder::close() {
    if (file_) {
        ov_clear(&file_->vorbis); // closes the file through the callbacks
        file_.reset();
    }
    channels_ = 0;
    rate_ = 0;
}

bool OggDecoder::isOpen() const {
    return file_ != nullptr;
}

long OggDecoder::read(uint8_t* out, int bytes) {
    if (!file_) {
        return 0;
    }
    // Each OV_HOLE is retried; 64 holes in a row are reported as a decoding error.
    for (int holes = 0; holes < 64; ++holes) {
        int link = 0;
        // Asks for little-endian, 16-bit signed samples; link reports which logical stream the
        // bytes came from.
        const long got = ov_read(&file_->vorbis, reinterpret_cast<char*>(out), bytes,
                                 /*bigendianp=*/0, /*word=*/2, /*sgned=*/1, &link);
        if (got == OV_HOLE) {
            continue; // a gap in the data: decoding goes on after it
        }
        if (got <= 0) {
            return got < 0 ? -1 : 0;
        }
        const vorbis_info* info = ov_info(&file_->vorbis, link);
        // A link whose format differs from the one recorded at open ends the stream with 0, and
        // its bytes are not returned.
        if (info && (info->channels != channels_ || static_cast<int>(info->rate) != rate_)) {
            return 0;
        }
        return got;
    }
    return -1;
}

bool OggDecoder::rewind() {
    // Seeks to time 0; false when no file is open or the seek fails.
    return file_ && ov_time_seek(&file_->vorbis, 0.0) == 0;
}

} // namespace kagami
