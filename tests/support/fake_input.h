/*
 * Replays whatever a test puts in its public fields: keyboard and mouse reads copy them out and
 * report readable, and the cursor is a stored position that warping overwrites.
 */
#pragma once

#include "platform/input_source.h"

#include <algorithm>
#include <iterator>

namespace kagami::test {

// An input source the test sets by hand.
class FakeInput : public InputSource {
public:
    bool readKeyboard(uint8_t state[256]) override {
        std::copy(std::begin(keys), std::end(keys), state);
        return readable;
    }
    bool readMouse(MouseState& state) override {
        state = mouse;
        // A wheel turn is seen by one read only.
        mouse.wheel = 0;
        return readable;
    }
    void cursorPosition(int& x, int& y) const override {
        x = cx;
        y = cy;
    }
    void warpCursor(int x, int y) override {
        cx = x;
        cy = y;
    }
    uint8_t keys[256] = {};
    MouseState mouse;
    bool readable = true;
    int cx = 0;
    int cy = 0;
};

} // namespace kagami::test
