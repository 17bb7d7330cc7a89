#pragma once

#include "app/cadv.h"
#include "platform/platform.h"

#include <cstdint>
#include <functional>

namespace kagami {

// The device object: owns the drawing device for the one window, runs each frame (input
// poll, clear, the game's frame procedure, present) and holds the game object. One global
// instance, gDirectX9, lives for the whole run.
class CDirectX9 {
public:
    // Creates the device on the platform's window, windowed or full screen. False after the
    // device's own message box when it cannot be created.
    bool Create(Platform* platform, InputDevices* input, bool windowedMode);
    // Switches between window and full screen (Alt+Enter, the configuration screen).
    bool ToggleDisplayMode();
    // Brings the device back after it was lost.
    void Reset();
    // Releases the game's device resources and the device. False when not initialised.
    bool Shutdown();
    // The one-time initialisation of the game object; does nothing after the first call.
    void Initialize();
    // One frame. -1 when not initialised, otherwise 0. Afterwards game.schedule says when the
    // next frame is needed and framePresented whether this one showed a new picture.
    int FrameTick();

    // Called after a frame is drawn, before it is presented (screenshots).
    std::function<void(Renderer&)> afterDraw;

    bool initialized = false;
    bool windowed = true;
    bool resetting = false;
    CADV game;
    bool firstInitPending = true;
    uint32_t lastTickTime = 0;
    uint32_t tickStartTime = 0;
    bool quitRequested = false;
    bool insideFrame = false;
    bool deviceLost = false;
    bool framePresented = false;

private:
    Platform* platform_ = nullptr;
    InputDevices* input_ = nullptr;
};

extern CDirectX9 gDirectX9;

} // namespace kagami
