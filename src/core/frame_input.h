#pragma once

#include <cstdint>

namespace kagami {

// A screen rectangle for the decide/cancel test. right and bottom both -1: mouse only;
// left and top both -1: keys only.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // Whether a point lies strictly inside (the edges belong to no button).
    bool containsStrictly(int x, int y) const {
        return left < x && x < right && top < y && y < bottom;
    }
};

// What every mode reads of the current frame: the time since the previous one, the one-frame
// click flags, the cursor, whether the window is active and whether the confirmation box is
// open. Filled by the frame procedure before the mode's procedures run.
struct FrameInput {
    int32_t frameDelta = 0; // milliseconds since the previous frame
    bool leftClicked = false;
    bool rightClicked = false;
    int cursorX = 0;
    int cursorY = 0;
    // False when the cursor is outside the 800 x 600 screen (and the check is on).
    bool cursorInside = true;
    bool active = false;
    bool confirmOpen = false;
    // The system menu is open over the scenario: the scenario takes no input meanwhile.
    bool menuOpen = false;
};

} // namespace kagami
