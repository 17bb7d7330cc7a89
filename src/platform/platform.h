#pragma once

#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/input_source.h"
#include "platform/renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace kagami {

// Window and system events the game reacts to.
enum class PlatformEvent {
    FocusGained,
    FocusLost,
    CloseRequested, // the window's close button
    DeviceLost,     // the drawing device lost its render targets or textures
    DeviceRestored, // ... and has them back
};

struct PlatformOptions {
    bool headless = false;
    uint32_t frameMs = 16;         // the virtual clock's step per frame when headless
    std::string inputTimelinePath; // events to inject by frame number (empty: none)
};

// The seam between the game and the desktop: window, drawing device, input, clock and sound.
// Two backends: a window on the desktop, and a headless one (same drawing code on an offscreen
// video driver, a virtual clock, injected input, a sound mix advanced in virtual time) that
// tests drive.
class Platform {
public:
    virtual ~Platform() = default;

    // Starts the video and event subsystems. False with a message when they cannot start.
    virtual bool init(std::string& error) = 0;
    // Creates the hidden main window with an 800 x 600 client area; the caption is Shift-JIS.
    virtual bool createWindow(const std::string& caption) = 0;
    // Creates the drawing device on the window, windowed or (borderless) full screen.
    virtual bool createRenderer(bool windowed) = 0;
    virtual void showWindow() = 0;
    virtual void raiseWindow() = 0;
    virtual bool setWindowed(bool windowed) = 0;
    virtual bool headless() const = 0;

    virtual Clock& clock() = 0;
    virtual Renderer& renderer() = 0; // valid after createRenderer
    virtual InputSource& input() = 0;
    // Opens the sound device (once; later calls return the same one): the desktop's audio
    // output, or headless a mix that the frame loop advances in virtual time. Null when there
    // is no output: the game then runs silent. Owned by the platform until shutdown.
    virtual AudioDevice* openAudio(std::string& error) = 0;

    // Starts frame number frameNumber (counted from 1): the headless clock advances by the
    // frame time and timeline events due at this frame are queued.
    virtual void beginFrame(uint32_t frameNumber) = 0;
    // Takes every waiting window event (non-blocking); input events update the input state.
    virtual void pumpEvents(std::vector<PlatformEvent>& events) = 0;
    // Ends the frame: draws what differs from the picture shown and, when anything did, shows
    // the back buffer scaled to the window (waiting for the display's retrace when it can).
    // True when a picture was shown. Headless, the frame's drawing is completed instead, so
    // that no work piles up in the driver over a long run.
    virtual bool present() = 0;
    // Pictures shown by present since start-up.
    virtual uint64_t presentCount() const = 0;
    // True when present waits for the display's retrace (which then paces the loop).
    virtual bool pacedByDisplay() const = 0;
    // Sleeps until a window or input event is waiting or timeoutMs have passed, taking no
    // event. Headless runs have nothing to wait for and return at once.
    virtual void waitForEvents(uint32_t timeoutMs) = 0;
    // Frees the device and the window.
    virtual void shutdown() = 0;
};

// The desktop backend (a real window) and the headless one.
std::unique_ptr<Platform> createPlatform(const PlatformOptions& options);

} // namespace kagami
