// A music or voice file on arbitrary bytes: opened as Ogg Vorbis and decoded in the pieces the
// stream channels ask for, then rewound and read again as a looping channel does.
#include "fuzz_support.h"

#include "audio/ogg_decoder.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Reads at most this many pieces: a long valid file must not make one input take seconds.
constexpr int kMaxReads = 64;
constexpr int kPieceBytes = 4096;

void readSome(kagami::OggDecoder& decoder, std::vector<uint8_t>& piece) {
    for (int i = 0; i < kMaxReads; ++i) {
        const long got = decoder.read(piece.data(), kPieceBytes);
        if (got <= 0) {
            return;
        }
        // Whole sample frames, never more than asked.
        const long frame = 2L * decoder.channels();
        if (got > kPieceBytes || frame <= 0 || got % frame != 0) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    // The decoder reads a file; the input is one in the scratch directory.
    const std::string path = fuzz::writeScratchFile("in.ogg", data, size);
    OggDecoder decoder;
    if (decoder.open(std::fopen(path.c_str(), "rb"))) {
        std::vector<uint8_t> piece(kPieceBytes);
        readSome(decoder, piece);
        if (decoder.rewind()) {
            readSome(decoder, piece);
        }
    }
    fuzz::dropLog();
    return 0;
}
