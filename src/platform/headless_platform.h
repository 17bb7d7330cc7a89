#pragma once

#include "platform/clock.h"
#include "platform/sdl_platform.h"

namespace kagami {

// The headless backend: the same window and GPU drawing code on SDL's offscreen video driver
// (OpenGL through EGL, no display needed), a virtual clock advanced by a fixed step at the
// start of every frame, input only from the timeline, a sound mix that is advanced in virtual
// time instead of an audio device, and no pacing.
class HeadlessPlatform : public SdlPlatform {
public:
    explicit HeadlessPlatform(const PlatformOptions& options) : SdlPlatform(options) {}

    bool headless() const override { return true; }
    Clock& clock() override { return virtualClock_; }
    void beginFrame(uint32_t frameNumber) override;
    bool present() override;
    bool pacedByDisplay() const override { return false; }
    void waitForEvents(uint32_t) override {}
    AudioDevice* openAudio(std::string& error) override;

protected:
    const char* videoDriver() const override { return "offscreen"; }
    bool wantVsync() const override { return false; }

private:
    VirtualClock virtualClock_;
};

} // namespace kagami
