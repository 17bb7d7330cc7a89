#pragma once

#include "platform/input_source.h"

#include <cstdint>

namespace kagami {

// The keyboard and mouse as the game sees them: polled once per frame (keyboard, then mouse),
// with held state and press/release edges per key and button, and the wheel counted at most
// once every five frames. One object, owned by the device object, main thread only.
class InputDevices {
public:
    static constexpr int kWheelHoldFrames = 5;

    // Remembers the platform's input source. False without one (the game runs without input).
    bool Init(InputSource* source);
    // After the window becomes active again (nothing to re-acquire here, kept for the order).
    void Reacquire() {}

    void PollKeyboard();
    void PollMouse();
    void PollControllers() {}

    bool KeyHeld(uint8_t code) const { return keyDown_[code] != 0; }
    // True once per press: the first asker in a frame takes it.
    bool KeyPressed(uint8_t code);
    bool ButtonHeld(int button) const;
    // True once per press of a mouse button (0 left, 1 right, 2 middle).
    bool ButtonPressed(int button);
    // +1 for a notch away from the player, -1 towards, 0 none.
    int Wheel();
    void ClearWheel();
    void Release() { source_ = nullptr; }

private:
    InputSource* source_ = nullptr;
    MouseState mouseState_;
    uint8_t buttonDown_[3] = {};
    uint8_t keyState_[256] = {};
    uint8_t keyDown_[256] = {};
    bool buttonPressed_[3] = {};
    bool buttonReleased_[3] = {};
    bool wheelDown_ = false;
    bool wheelUp_ = false;
    int wheelHold_ = 0;
    bool keyPressed_[256] = {};
    bool keyReleased_[256] = {};
};

} // namespace kagami
