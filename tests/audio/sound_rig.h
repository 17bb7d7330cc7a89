#pragma once

// The sound engine on the headless device, driven in virtual time by the test, with files in a
// temporary folder.
#include "audio/sound_scheduler.h"
#include "platform/clock.h"
#include "platform/headless_audio_device.h"
#include "support/game_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace kagami::test {

struct SoundRig {
    SoundRig() { device.startRecording(); }

    // Advances the clock and the mix one millisecond at a time, calling each(ms) after each.
    template <typename Each> void runFor(uint32_t ms, Each each) {
        for (uint32_t i = 0; i < ms; ++i) {
            clock.advance(1);
            if (advance) {
                advance();
            } else {
                scheduler.advance();
            }
            if (!each()) {
                return;
            }
        }
    }
    void runFor(uint32_t ms) {
        runFor(ms, [] { return true; });
    }
    std::string path(const std::string& name) const { return (files.dir() / name).string(); }

    // What catches the sound up with the clock (by default the rig's own scheduler).
    std::function<void()> advance;
    HeadlessAudioDevice device;
    VirtualClock clock;
    SoundScheduler scheduler{&device, &clock};
    GameFixture files{"sound"};
};

} // namespace kagami::test
