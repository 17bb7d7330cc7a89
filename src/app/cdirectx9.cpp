/*
 * Runs the one drawing device and drives the game object frame by frame. Create opens the renderer
 * and makes the game's device resources. FrameTick then polls input, clears, runs the game's frame
 * procedure, flushes, presents, and afterwards carries out a display switch or a quit the frame
 * asked for. ToggleDisplayMode and Reset clear game.ready around releasing and re-creating the
 * device resources, so no game frame runs on a half-built device.
 */
#include "app/cdirectx9.h"

#include "app/frame_pacer.h"
#include "core/engine_log.h"
#include "platform/message_box.h"
#include "platform/text_encoding.h"

namespace kagami {

// The single device object; the entry code reaches the game only through it.
CDirectX9 gDirectX9;

// On failure, initialized stays false and windowed keeps its old value. Both clocks start at
// creation time, so the first tick's elapsed time counts from here.
bool CDirectX9::Create(Platform* platform, InputDevices* input, bool windowedMode) {
    platform_ = platform;
    input_ = input;
    if (!platform_->createRenderer(windowedMode)) {
        showMessageBox("", sjis("DirectXデバイスの作成に失敗しました"));
        return false;
    }
    windowed = windowedMode;
    initialized = true;
    lastTickTime = tickStartTime = platform_->clock().now();
    game.CreateDeviceResources();
    return true;
}

bool CDirectX9::ToggleDisplayMode() {
    game.ready = false;
    game.ReleaseDeviceResources();
    const bool wantWindowed = !windowed;
    // The switch spoils the window's picture either way: the next frame is drawn whole.
    platform_->renderer().invalidate();
    // When setWindowed fails, windowed keeps the old mode; the resources are made again either
    // way.
    if (platform_->setWindowed(wantWindowed)) {
        windowed = wantWindowed;
    }
    game.CreateDeviceResources();
    game.ready = true;
    return true;
}

// Does nothing before Create has succeeded.
void CDirectX9::Reset() {
    if (!initialized) {
        return;
    }
    game.ready = false;
    game.ReleaseDeviceResources();
    game.CreateDeviceResources();
    platform_->renderer().invalidate();
    game.ready = true;
}

// Device resources go before the textures. A second call returns false and does nothing, so the
// several shutdown paths can each call it.
bool CDirectX9::Shutdown() {
    if (!initialized) {
        return false;
    }
    game.ReleaseDeviceResources();
    game.ReleaseTextures();
    initialized = false;
    return true;
}

void CDirectX9::Initialize() {
    if (!firstInitPending) {
        return;
    }
    firstInitPending = false;
    game.Initialize();
}

int CDirectX9::FrameTick() {
    if (!initialized) {
        return -1;
    }
    const uint32_t now = platform_->clock().now();
    // Unsigned subtraction stays correct when the clock wraps: last 0xFFFFFFFB and now 5 give 10.
    const uint32_t elapsed = now - lastTickTime;
    tickStartTime = lastTickTime = now;
    // Cleared before polling and logic, so only what this frame asks for decides when the next one
    // is needed.
    game.schedule.clear();
    framePresented = false;

    input_->PollKeyboard();
    input_->PollMouse();
    input_->PollControllers();

    if (deviceLost) {
        // Nothing is drawn and no game logic runs; the next frame gets the whole elapsed time.
        game.schedule.animating();
        return 0;
    }
    Renderer& renderer = platform_->renderer();
    int frameResult = 0;
    insideFrame = true;
    // The game runs only when the clear succeeds and no reset is under way, but flushing and
    // presenting still happen.
    if (renderer.clear(0xFF000000u) && !resetting) {
        frameResult = game.FrameProcedure(static_cast<int32_t>(elapsed), windowed);
    }
    game.FlushDrawing();
    ScheduleGameState(game, platform_->clock().now(), game.schedule);
    if (afterDraw) {
        afterDraw(renderer);
    }
    // Draws only what differs from the picture shown, and presents only when anything did.
    framePresented = platform_->present();
    insideFrame = false;

    // The switch happens only after the present, once insideFrame is false again.
    if (frameResult == 1) {
        ToggleDisplayMode();
    }
    if (game.quitRequested) {
        quitRequested = true;
    }
    if (quitRequested) {
        Shutdown();
    }
    return 0;
}

} // namespace kagami
