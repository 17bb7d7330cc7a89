#pragma once

#include "core/frame_input.h"
#include "render/rounded_panels.h"

#include <cstdint>

namespace kagami {

class InputDevices;
class QuadBatch;
class Renderer;
class SystemFont;

// The yes/no box that asks before the game returns to the title or quits. While it is open
// (FrameInput::confirmOpen) every other screen refuses decide and cancel; the frame procedure
// runs it after the mode's procedures and acts on the answer. Owned by the game object; main
// thread only.
class ConfirmBox {
public:
    static constexpr int kSelectYes = 0;
    static constexpr int kSelectNo = 1;
    // The panel and the two buttons, edges in screen pixels.
    static constexpr ScreenRect kPanel{240, 236, 560, 364};
    static constexpr ScreenRect kYesButton{256, 332, 384, 364};
    static constexpr ScreenRect kNoButton{416, 332, 544, 364};
    // Where the question is centred.
    static constexpr ScreenRect kQuestion{240, 268, 560, 300};

    enum class Outcome {
        None,   // still open, nothing decided this frame
        Closed, // closed without action (no, Esc, the right button)
        Yes,    // the player said yes; the box is closed
    };

    // Sets up the drawing; font draws the question and the button captions (may be null: the
    // box then shows its panels only). Without a batch the box runs its logic only.
    void init(QuadBatch* batch, Renderer* renderer, SystemFont* font);
    void release() { panels_.release(); }

    // Opens the box with "no" selected: the return-to-title question when returnToTitle is set,
    // the quit question otherwise.
    void open(FrameInput& frame, bool returnToTitle);
    // Closes it without an answer.
    void close(FrameInput& frame) { frame.confirmOpen = false; }

    // One frame while the box is open: pointer and Left/Right pick a button, Esc or the right
    // button held closes, a decide (a click inside a button, Space, Return, keypad Enter) acts
    // on the selection. Draws the box. Does nothing while the box is closed.
    Outcome run(InputDevices& input, FrameInput& frame);

    bool returnToTitle() const { return returnToTitle_; }
    int selection() const { return selection_; }

private:
    void pickByPointer(const FrameInput& frame);
    void draw();

    RoundedPanels panels_;
    SystemFont* font_ = nullptr;
    bool returnToTitle_ = false;
    int selection_ = kSelectNo;
    int lastMouseX_ = -1;
    int lastMouseY_ = -1;
};

} // namespace kagami
