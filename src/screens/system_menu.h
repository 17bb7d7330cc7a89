#pragma once

#include "core/frame_input.h"
#include "render/rounded_panels.h"

#include <cstdint>

namespace kagami {

class InputDevices;
class QuadBatch;
class Renderer;
class SystemFont;

// The in-game system menu: a row of five items (save, load, configuration, return to title,
// close) on a panel that slides down from the top edge over the scenario. Opened with Backspace
// or the menu button beside the message window; run from the scenario's drawing procedure while
// it is open (the scenario takes no input meanwhile). Owned by the game object; main thread
// only.
class SystemMenu {
public:
    enum Item { kSave, kLoad, kConfig, kTitle, kClose, kItemCount };

    // The panel when it is fully in, and the items on it.
    static constexpr int kItemWidth = 96;
    static constexpr int kItemHeight = 36;
    static constexpr int kItemPitch = 104;
    static constexpr int kLeft = 400 - (kItemCount * kItemPitch - (kItemPitch - kItemWidth)) / 2;
    static constexpr int kTop = 24;
    // How long the panel takes to slide in or out, in milliseconds.
    static constexpr int32_t kSlideMs = 160;

    // What the player chose this frame; the game object carries it out.
    enum class Action { None, Save, Load, Config, ReturnToTitle };

    // font draws the captions (may be null). Without a batch the menu runs its logic only.
    void init(QuadBatch* batch, Renderer* renderer, SystemFont* font);
    void release() { panels_.release(); }

    // Opens the menu with the first item highlighted; the panel slides in.
    void open(const FrameInput& frame);
    // Slides the panel out; the menu closes when it is out.
    void startClosing() { closing_ = true; }
    // Closes at once (a screen opened from it, the return to the title).
    void reset();

    // Items the game cannot offer (their screen is not there) are shown dimmed and do nothing.
    void setAvailable(int item, bool on) { available_[item] = on; }

    // One frame: slides the panel, takes the input (none while the confirmation box is open or
    // the panel moves out), draws. Left and Right move the highlight (wrapping); the pointer
    // highlights the item under it; Esc, the right button or Backspace choose "close"; a decide
    // acts on the highlighted item.
    Action run(InputDevices& input, const FrameInput& frame);

    bool isOpen() const { return open_; }
    // True while the panel slides (the frame loop must keep drawing).
    bool sliding() const { return open_ && (closing_ || slide_ < kSlideMs); }
    int highlighted() const { return highlighted_; }
    // The item's rectangle when the panel is fully in.
    static ScreenRect itemRect(int item);

private:
    void step(int direction);
    void draw(float offsetY);

    RoundedPanels panels_;
    SystemFont* font_ = nullptr;
    bool open_ = false;
    bool closing_ = false;
    int highlighted_ = 0;
    // Milliseconds of slide done: 0 out of sight, kSlideMs fully in.
    int32_t slide_ = 0;
    bool available_[kItemCount] = {true, true, true, true, true};
    int lastMouseX_ = -1;
    int lastMouseY_ = -1;
};

} // namespace kagami
