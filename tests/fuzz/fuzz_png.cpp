// The PNG decoder on arbitrary bytes, in both pixel layouts the engine asks for.
#include "fuzz_support.h"

#include "resource/grey_image16.h"
#include "resource/image_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    ImageBuffer image;
    if (image.LoadPngData(data, size) == 0) {
        // Touch the first and last pixel: the buffer must really be that large.
        volatile uint8_t first = image.Pixels()[0];
        volatile uint8_t last = image.Pixels()[static_cast<size_t>(image.Width()) * image.Height() *
                                                   ImageBuffer::kBytesPerPixel -
                                               1];
        (void)first;
        (void)last;
    }
    GreyImage16 grey;
    grey.LoadPngData(data, size);
    fuzz::dropLog();
    return 0;
}
