#include "platform/headless_platform.h"

namespace kagami {

void HeadlessPlatform::beginFrame(uint32_t frameNumber) {
    virtualClock_.advance(options_.frameMs);
    SdlPlatform::beginFrame(frameNumber);
}

void HeadlessPlatform::present() {
    // Nothing to show and nothing to wait for: the virtual clock sets the pace.
    renderer_.flush();
}

} // namespace kagami
