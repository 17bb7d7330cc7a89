#pragma once

#include <cstdint>

namespace kagami {

// What the mouse did since the previous read.
struct MouseState {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0; // +120 per notch away from the player, -120 per notch towards
    uint8_t buttons[4] = {0, 0, 0, 0}; // 0x80 while held: left, right, middle, fourth
};

// The raw keyboard and mouse state the engine polls once per frame. Real and injected
// (timeline) events both arrive here through the platform's event pump.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills 256 bytes, 0x80 for each key (see key_codes.h) that is held. False when the
    // keyboard cannot be read (the window has no focus).
    virtual bool readKeyboard(uint8_t state[256]) = 0;
    // The buttons held now and the motion since the last read. False when it cannot be read.
    virtual bool readMouse(MouseState& state) = 0;
    // The pointer in logical screen coordinates (800 x 600, may lie outside).
    virtual void cursorPosition(int& x, int& y) const = 0;
    // Moves the pointer to a logical position.
    virtual void warpCursor(int x, int y) = 0;
};

} // namespace kagami
