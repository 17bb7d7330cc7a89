/*
 * Decides whether the player decided or cancelled in this frame, using the frame's click flags and
 * the keyboard's press edges. The blocking conditions are checked first. The test is then chosen
 * by whether the cursor is on the screen and by the area's sentinel values.
 */
#include "core/triggered.h"

#include "platform/key_codes.h"

namespace kagami {

bool Triggered(InputDevices& input, const FrameInput& frame, int kind, const ScreenRect* area) {
    if ((input.KeyHeld(key::kLeftAlt) || input.KeyHeld(key::kRightAlt)) &&
        input.KeyHeld(key::kReturn)) {
        return false;
    }
    if (!frame.active) {
        return false;
    }
    using namespace TriggerKind;
    if (kind != kDecide && kind != kCancel && kind != kDecideEvenUnderConfirm) {
        return false;
    }
    if (frame.confirmOpen && kind != kDecideEvenUnderConfirm) {
        return false;
    }
    const bool decide = kind != kCancel;
    // Asking takes the press, so the keys are asked in order and only until one answers.
    auto decideKeys = [&input] {
        return input.KeyPressed(key::kSpace) || input.KeyPressed(key::kReturn) ||
               input.KeyPressed(key::kKeypadEnter);
    };
    // With the cursor off the screen, clicks are ignored and only keys count, whatever the area.
    if (!frame.cursorInside) {
        return decide ? decideKeys() : input.KeyPressed(key::kEscape);
    }
    if (area && area->right == -1 && area->bottom == -1) {
        return decide ? frame.leftClicked : frame.rightClicked;
    }
    if (area && area->left == -1 && area->top == -1) {
        if (decide) {
            return decideKeys();
        }
        return input.KeyPressed(key::kEscape) || input.KeyPressed(key::kBackspace);
    }
    const int x = frame.cursorX;
    const int y = frame.cursorY;
    // A null area counts the whole screen as inside.
    const bool inside =
        !area || (area->left < x && x < area->right && area->top < y && y < area->bottom);
    if (decide) {
        // The click is tested first; when it answers, the keys are not asked, so their presses
        // stay for a later asker.
        return (frame.leftClicked && inside) || decideKeys();
    }
    return (frame.rightClicked && inside) || input.KeyPressed(key::kEscape);
}

} // namespace kagami
