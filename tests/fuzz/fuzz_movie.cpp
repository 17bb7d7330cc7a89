// A movie file on arbitrary bytes: opened by the platform's movie decoder and played through its
// first seconds as the movie layer takes them (every frame due, the soundtrack beside it).
#include "fuzz_support.h"

#include "platform/video_decoder.h"

#include <cstdlib>
#include <vector>

namespace {

// Movie time covered per input: enough for several groups of pictures of a small movie.
constexpr int64_t kPlayMs = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    const std::string path = fuzz::writeScratchFile("movie", data, size);
    std::unique_ptr<VideoDecoder> decoder = createVideoDecoder();
    std::string error;
    int code = 0;
    if (decoder->open(path, error, code)) {
        const int width = decoder->width();
        const int height = decoder->height();
        if (width <= 0 || height <= 0 || width > VideoDecoder::kMaxWidth ||
            height > VideoDecoder::kMaxHeight || decoder->frameDurationMs() < 1) {
            std::abort();
        }
        const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        VideoFrame frame;
        std::vector<int16_t> sound(2 * 4096);
        for (int64_t t = 0; t <= kPlayMs && !decoder->drained(); t += decoder->frameDurationMs()) {
            if (decoder->takeFrame(t, /*wait=*/true, frame) && frame.pixels.size() != frameBytes) {
                std::abort();
            }
            if (decoder->hasAudio()) {
                decoder->readAudio(sound.data(), 1024, /*wait=*/false);
            }
        }
    }
    fuzz::dropLog();
    return 0;
}
