#pragma once

#include <cstdint>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace kagami {

// Game controllers as keys: every attached controller is opened (also when plugged in while the
// game runs) and its buttons are held as the keys they stand for: A decides (Return), B
// cancels (Esc), the d-pad is the arrow keys, the right shoulder holds skip (right Ctrl) and
// Start opens the menu (Backspace). The platform merges this state into the keyboard's, so the
// game sees controllers only as keys. Main thread only.
class GameControllers {
public:
    GameControllers() = default;
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;
    ~GameControllers() { close(); }

    // Starts the controller subsystem and opens what is attached. False (and nothing opened)
    // when the subsystem cannot start; the game then runs without controllers.
    bool open();
    void close();

    // Takes the controller events (plugging, unplugging, buttons); other events are ignored.
    void handleEvent(const SDL_Event& event);

    // Sets the keys the held buttons stand for in a 256-byte key state (0x80 = held).
    void mergeInto(uint8_t state[256]) const;

    // The key a controller button stands for, 0 for none. button is an SDL controller button.
    static uint8_t keyFor(int button);

    int count() const { return static_cast<int>(controllers_.size()); }

private:
    void openDevice(int deviceIndex);
    void recount();

    bool started_ = false;
    std::vector<_SDL_GameController*> controllers_;
    // Per key: how many controller buttons hold it down.
    uint8_t held_[256] = {};
};

} // namespace kagami
