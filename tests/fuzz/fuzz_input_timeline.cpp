// The input timeline of headless runs on arbitrary text, then every frame it names.
#include "fuzz_support.h"

#include "platform/input_timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    InputTimeline timeline;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (timeline.parse(text, "fuzz.txt", error)) {
        for (const InputTimeline::Event& event : timeline.events()) {
            timeline.eventsAt(event.frame);
        }
    }
    return 0;
}
