/*
 * Turns the platform's raw keyboard and mouse snapshots into held state plus press edges that stay
 * set until asked for. Each poll compares the new snapshot with the held arrays. A press edge is
 * cleared only by the query that reads it. The wheel's direction flag likewise waits for Wheel(),
 * which also starts a hold that the following mouse polls count down.
 */
#include "core/input_devices.h"

namespace kagami {
namespace {

// A wheel movement counts as a notch only past this many units (one notch is 120).
constexpr int32_t kWheelThreshold = 15;

} // namespace

bool InputDevices::Init(InputSource* source) {
    source_ = source;
    return source_ != nullptr;
}

void InputDevices::PollKeyboard() {
    if (!source_ || !source_->readKeyboard(keyState_)) {
        // Unreadable (no focus): every flag stays as it was.
        return;
    }
    for (int code = 0; code < 256; ++code) {
        const bool down = (keyState_[code] & 0x80) != 0;
        // An edge is recorded only on a change: a key held across many frames sets keyPressed_
        // once, on the first poll that sees it down.
        if (down && keyDown_[code] == 0) {
            keyDown_[code] = 0x80;
            keyPressed_[code] = true;
            keyReleased_[code] = false;
        } else if (!down && keyDown_[code] != 0) {
            keyPressed_[code] = false;
            keyReleased_[code] = true;
        }
        if (!down) {
            keyDown_[code] = 0;
        }
    }
}

void InputDevices::PollMouse() {
    // The hold counts down even when the mouse cannot be read. After Wheel() sets it to 5, the
    // next four polls ignore the wheel; the fifth brings it to 0 and counts the wheel again.
    if (wheelHold_ > 0) {
        --wheelHold_;
    }
    if (!source_ || !source_->readMouse(mouseState_)) {
        return;
    }
    for (int b = 0; b < 3; ++b) {
        const bool down = (mouseState_.buttons[b] & 0x80) != 0;
        if (down && buttonDown_[b] == 0) {
            buttonDown_[b] = 0x80;
            buttonPressed_[b] = true;
            buttonReleased_[b] = false;
        } else if (!down && buttonDown_[b] != 0) {
            buttonPressed_[b] = false;
            buttonReleased_[b] = true;
        }
        if (!down) {
            buttonDown_[b] = 0;
        }
    }
    // A reading within ±15 leaves both flags as they were, so an unread notch survives quiet
    // frames. A notch of 120 in either direction sets one flag and clears the other.
    if (mouseState_.wheel > kWheelThreshold && wheelHold_ == 0) {
        wheelUp_ = true;
        wheelDown_ = false;
    } else if (mouseState_.wheel < -kWheelThreshold && wheelHold_ == 0) {
        wheelDown_ = true;
        wheelUp_ = false;
    }
}

bool InputDevices::KeyPressed(uint8_t code) {
    const bool pressed = keyPressed_[code];
    keyPressed_[code] = false;
    return pressed;
}

bool InputDevices::ButtonHeld(int button) const {
    return button >= 0 && button < 4 && (mouseState_.buttons[button] & 0x80) != 0;
}

bool InputDevices::ButtonPressed(int button) {
    if (button < 0 || button >= 3) {
        return false;
    }
    const bool pressed = buttonPressed_[button];
    buttonPressed_[button] = false;
    return pressed;
}

int InputDevices::Wheel() {
    if (wheelUp_) {
        wheelUp_ = wheelDown_ = false;
        wheelHold_ = kWheelHoldFrames;
        return 1;
    }
    if (wheelDown_) {
        wheelUp_ = wheelDown_ = false;
        wheelHold_ = kWheelHoldFrames;
        return -1;
    }
    return 0;
}

void InputDevices::ClearWheel() {
    wheelUp_ = wheelDown_ = false;
}

} // namespace kagami
