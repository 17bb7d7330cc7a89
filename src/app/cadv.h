#pragma once

#include "app/archives.h"
#include "app/game_mode.h"
#include "app/input_devices.h"
#include "platform/platform.h"
#include "save/system_data.h"
#include "save/unlock_data.h"
#include "script/read_position_map.h"

#include <cstdint>
#include <string>

namespace kagami {

// A screen rectangle for the decide/cancel test. right and bottom both -1: mouse only;
// left and top both -1: keys only.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The game object: everything the game is (mode, scenario state, scene, text box, sound
// channels, save record, system data). It composes the subsystem objects and dispatches each
// frame to the procedures of the current mode. Owned by the device object for the whole run;
// runs on the main thread only.
class CADV {
public:
    // Decide/cancel kinds of Triggered.
    static constexpr int kDecide = 0;
    static constexpr int kCancel = 1;
    static constexpr int kDecideEvenUnderConfirm = -1;

    // Hands over what start-up made: the platform, the input devices and the archives.
    void Attach(Platform* platform, InputDevices* input, Archives* archives);

    // The one-time initialisation: shared textures, every screen, the unlock data, the
    // read-text flags, the extra-mode lists. Sets mode 1 and ready.
    void Initialize();

    // One frame: logic then drawing of the current mode. Returns 1 when a display-mode switch
    // is wanted, -1 when the game is not ready (nothing done), 0 otherwise.
    int FrameProcedure(int32_t elapsedMs, bool windowed);

    // The shared decide/cancel test (kind 0 decide, 1 cancel, -1 decide even while the
    // confirmation box is open); area may be null.
    bool Triggered(int kind, const ScreenRect* area);

    // Device-bound resources, released before and created after a reset or display switch.
    void ReleaseDeviceResources() {}
    void CreateDeviceResources() {}

    // What the quit confirmation does: save the read-text flags and ask the program to end.
    void QuitGame();
    // Saves the read-text flags ("text.dat").
    bool SaveReadText();

    // Starts the scenario at SCP\<name>.scp (and *label when not empty), skipping the opening
    // and the title. For authors and tests.
    bool StartScript(const std::string& name, const std::string& label);

    // Shared state read by many parts of the game.
    int32_t frameDelta = 0;
    bool fullInstall = false;
    bool displaySwitchRequested = false;
    bool ready = false;
    bool cursorInside = true;
    bool leftClicked = false;
    bool rightClicked = false;
    bool active = false;
    uint32_t logicEndTime = 0;
    uint32_t previousFrameTime = 0;
    bool cursorCheck = false;
    int cursorX = 0;
    int cursorY = 0;
    bool confirmOpen = false;
    bool quitRequested = false;
    int32_t mode = GameMode::kConstructed;

    SystemData systemData;
    UnlockData unlockData;
    ReadPositionMap readPositions;

    Platform* platform() const { return platform_; }
    InputDevices* input() const { return input_; }
    Archives* archives() const { return archives_; }

private:
    using Procedure = void (CADV::*)();
    struct ModeProcedures {
        Procedure logic;
        Procedure draw;
    };
    static const ModeProcedures kModeTable[GameMode::kCount];

    void OpeningMovieLogic();
    void ScenarioLogic();
    void ScenarioDraw();
    void UpdateCursor(bool windowed);

    Platform* platform_ = nullptr;
    InputDevices* input_ = nullptr;
    Archives* archives_ = nullptr;
};

} // namespace kagami
