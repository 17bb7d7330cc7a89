#pragma once

#include "core/frame_input.h"
#include "render/rounded_panels.h"

#include <cstdint>

namespace kagami {

class QuadBatch;
class Renderer;
class SystemFont;

// The button bar beside the message window: save, load, skip, auto and the system menu, five
// small buttons in a row above the window's right end. The scenario draws it with the window
// and asks it which button the pointer is on; skip and auto are lit while their mode is on.
// Owned by the scenario mode; main thread only.
class ButtonBar {
public:
    enum Button { kSave, kLoad, kSkip, kAuto, kMenu, kButtonCount };
    static constexpr int kButtonSize = 32;
    static constexpr int kPitch = 40;
    // The menu button, the last one, at (752, 412) - (784, 444); the others to its left.
    static constexpr int kMenuLeft = 752;
    static constexpr int kTop = 412;

    // font draws the captions (may be null). Without a batch the bar draws nothing.
    void init(QuadBatch* batch, Renderer* renderer, SystemFont* font);
    void release() { panels_.release(); }

    static constexpr ScreenRect rect(int button) {
        const int left = kMenuLeft - kPitch * (kMenu - button);
        return {left, kTop, left + kButtonSize, kTop + kButtonSize};
    }
    // The button strictly under the pointer, -1 for none (or the pointer outside the window).
    static int hit(const FrameInput& frame);

    // Draws the bar at alpha (the window's) with the button under the pointer highlighted.
    void draw(const FrameInput& frame, bool skipOn, bool autoOn, int32_t alpha);

private:
    RoundedPanels panels_;
    SystemFont* font_ = nullptr;
};

} // namespace kagami
