/*
 * Turns game controller buttons into held keys of the engine's 256-entry key state. open starts
 * the SDL controller subsystem and opens the devices already attached. From then on handleEvent
 * opens added devices, closes removed ones and keeps a per-key count in held_ of the buttons
 * holding it, and mergeInto marks every key with a count above zero. Counting lets two controllers
 * hold the same key, which stays down until both let go. close undoes open and zeroes the counts,
 * and the destructor calls it too.
 */
#include "platform/game_controllers.h"

#include "platform/key_codes.h"

#include <SDL.h>

#include <algorithm>

namespace kagami {

// Buttons outside this table return 0, which every caller reads as no key.
uint8_t GameControllers::keyFor(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return key::kReturn;
    case SDL_CONTROLLER_BUTTON_B:
        return key::kEscape;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return key::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return key::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return key::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return key::kRight;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return key::kRightCtrl;
    case SDL_CONTROLLER_BUTTON_START:
        return key::kBackspace;
    default:
        return 0;
    }
}

bool GameControllers::open() {
    // SDL_InitSubSystem returns 0 on success; on failure started_ stays false, so handleEvent
    // ignores every event.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        return false;
    }
    // started_ tells close to quit the subsystem, and lets handleEvent act, only after a
    // successful start.
    started_ = true;
    // Devices attached at start arrive as "added" events too; opening them twice is harmless
    // because an already open instance is skipped.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        openDevice(i);
    }
    return true;
}

void GameControllers::close() {
    for (SDL_GameController* controller : controllers_) {
        SDL_GameControllerClose(controller);
    }
    controllers_.clear();
    // Zeroing the counts keeps a later mergeInto from reporting keys of closed controllers.
    std::fill(std::begin(held_), std::end(held_), 0);
    // The guard matches each successful init with exactly one quit, so a close without an open (or
    // a second close from the destructor) quits nothing.
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        started_ = false;
    }
}

// deviceIndex is a device index, not an instance ID; the added event carries an index, while
// removal carries an instance ID.
void GameControllers::openDevice(int deviceIndex) {
    // Joysticks the library has no controller mapping for are never opened.
    if (!SDL_IsGameController(deviceIndex)) {
        return;
    }
    // Comparing instance IDs finds a device already opened, by open or by an earlier added event.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* open : controllers_) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == id) {
            return;
        }
    }
    // A device that fails to open is left out and is only tried again on a later added event.
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) {
        controllers_.push_back(controller);
    }
}

void GameControllers::recount() {
    // After an unplug the buttons of the remaining controllers are read afresh, so a key held
    // by the one that left is let go.
    std::fill(std::begin(held_), std::end(held_), 0);
    // Counts are rebuilt from each remaining controller's current buttons, not from past events.
    for (SDL_GameController* controller : controllers_) {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            const uint8_t code = keyFor(b);
            if (code != 0 &&
                SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b))) {
                ++held_[code];
            }
        }
    }
}

void GameControllers::handleEvent(const SDL_Event& event) {
    if (!started_) {
        return;
    }
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        openDevice(event.cdevice.which);
        break;
    // For removal, cdevice.which is the instance ID of the controller that left.
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto gone = std::find_if(controllers_.begin(), controllers_.end(), [&](auto* c) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == event.cdevice.which;
        });
        if (gone != controllers_.end()) {
            SDL_GameControllerClose(*gone);
            controllers_.erase(gone);
            recount();
        }
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const uint8_t code = keyFor(event.cbutton.button);
        if (code == 0) {
            break;
        }
        if (event.type == SDL_CONTROLLERBUTTONDOWN) {
            // The count stops at 255, so a wrapping uint8_t can never drop to 0 and let go of a
            // key still held.
            held_[code] = static_cast<uint8_t>(std::min(held_[code] + 1, 255));
        } else if (held_[code] > 0) {
            --held_[code];
        }
        break;
    }
    default:
        break;
    }
}

// Only sets keys; keys no button holds keep what the keyboard put there.
void GameControllers::mergeInto(uint8_t state[256]) const {
    for (int code = 0; code < 256; ++code) {
        if (held_[code] > 0) {
            state[code] = 0x80;
        }
    }
}

} // namespace kagami
