/*
 * Runs the desktop platform on SDL. It starts video and owns the window, the renderer, optional
 * audio and the game controllers. SDL events, plus scripted timeline events replayed per frame,
 * become one keyboard, mouse and cursor state that the game polls. Window, focus and device
 * changes go out as PlatformEvents through pumpEvents, with queued events ahead of SDL's own.
 * Setup runs init, createWindow, createRenderer, then showWindow; shutdown tears down in reverse
 * and also runs from the destructor.
 */
#include "platform/sdl_platform.h"

#include "platform/headless_platform.h"
#include "platform/key_codes.h"
#include "platform/message_box.h"
#include "platform/sdl_audio_device.h"
#include "platform/text_encoding.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <dlfcn.h>
#include <link.h>
#include <string>

namespace kagami {
namespace {

struct KeyMapping {
    SDL_Scancode scancode;
    uint8_t code;
};

// Desktop scancodes to the engine's key codes (PC set-1 scan codes, extended keys | 0x80).
constexpr KeyMapping kKeyMap[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
};

#if defined(__SANITIZE_ADDRESS__)
// The GL driver libraries are unloaded when the last window goes, taking the names of their
// own allocations with them; kept resident, the leak check at exit can tell them from ours.
void keepGraphicsLibrariesLoaded() {
    // Walks every loaded object; returning 0 from the callback keeps the walk going. For a
    // matching name, RTLD_NOLOAD only takes another reference to an already loaded library, and
    // RTLD_NODELETE keeps it mapped after its last close.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // A null name becomes empty, which matches none of the patterns.
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string::npos || name.find("mesa") != std::string::npos ||
                name.find("glapi") != std::string::npos) {
                dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}
#endif

} // namespace

uint32_t SdlPlatform::RealClock::now() const {
    return SDL_GetTicks();
}

void SdlPlatform::RealClock::sleep(uint32_t ms) {
    SDL_Delay(ms);
}

SdlPlatform::SdlPlatform(const PlatformOptions& options) : options_(options) {}

SdlPlatform::~SdlPlatform() {
    shutdown();
}

uint8_t SdlPlatform::keyCodeOf(int scancode) {
    // Linear search over the table. A scancode missing from it gives 0, which setKey ignores.
    for (const KeyMapping& m : kKeyMap) {
        if (m.scancode == scancode) {
            return m.code;
        }
    }
    return 0;
}

bool SdlPlatform::init(std::string& error) {
    // The timeline loads before SDL starts, so a bad timeline file fails init without touching
    // video.
    if (!options_.inputTimelinePath.empty() && !timeline_.load(options_.inputTimelinePath, error)) {
        return false;
    }
    // The driver hint only takes effect when set before SDL_Init. The base class asks for none,
    // which leaves SDL's default.
    if (const char* driver = videoDriver()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    }
    // Lets the click that focuses the window also reach the game as a button press.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    if (!headless()) {
        // Controllers are a convenience: a game without them runs the same.
        controllers_.open();
        // Message boxes go to the desktop once video runs.
        setMessageBoxHandler(
            [this](const std::string& caption, const std::string& text, MessageIcon icon) {
                // Error icons become SDL error boxes, and every other icon becomes an information
                // box. Caption and text pass through sjisToUtf8 because SDL takes UTF-8, and the
                // text is also printed to stderr.
                Uint32 flags =
                    icon == MessageIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
                std::string utf8Caption = sjisToUtf8(caption);
                std::string utf8Text = sjisToUtf8(text);
                std::fprintf(stderr, "%s\n", utf8Text.c_str());
                SDL_ShowSimpleMessageBox(flags, utf8Caption.c_str(), utf8Text.c_str(), nullptr);
            });
    }
    return true;
}

bool SdlPlatform::createWindow(const std::string& caption) {
    std::string title = sjisToUtf8(caption);
    // The window is created hidden, at the renderer's screen size; showWindow reveals it later.
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               Renderer::kScreenWidth, Renderer::kScreenHeight,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
#if defined(__SANITIZE_ADDRESS__)
    keepGraphicsLibrariesLoaded();
#endif
    return window_ != nullptr;
}

bool SdlPlatform::createRenderer(bool windowed) {
    if (!window_) {
        return false;
    }
    // Fullscreen is switched on before the renderer exists. The invalidate that setWindowed
    // triggers only sets flags, so it is harmless here.
    if (!windowed) {
        setWindowed(false);
    }
    return renderer_.create(window_, wantVsync());
}

void SdlPlatform::showWindow() {
    if (!window_) {
        return;
    }
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // The window starts active; later focus changes arrive as events.
    focused_ = true;
    // The event is queued rather than returned, so the next pumpEvents reports the focus ahead of
    // any SDL event.
    pending_.push_back(PlatformEvent::FocusGained);
}

void SdlPlatform::raiseWindow() {
    if (window_) {
        SDL_ShowWindow(window_);
        // Show covers a hidden window and restore undoes a minimize before the raise.
        SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
    }
}

bool SdlPlatform::setWindowed(bool windowed) {
    if (!window_) {
        return false;
    }
    // Fullscreen takes the desktop's own mode, so no display mode switch happens; the renderer
    // letterboxes the picture.
    if (SDL_SetWindowFullscreen(window_, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return false;
    }
    if (windowed) {
        SDL_SetWindowSize(window_, Renderer::kScreenWidth, Renderer::kScreenHeight);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    // Either way the window contents are no longer valid, so the next frame is drawn and presented
    // whole.
    renderer_.invalidate();
    return true;
}

void SdlPlatform::beginFrame(uint32_t frameNumber) {
    // Replays the timeline's events for this frame number before the frame reads input, so
    // scripted input always lands on the frame it names.
    for (const InputTimeline::Event& e : timeline_.eventsAt(frameNumber)) {
        applyTimelineEvent(e);
    }
}

void SdlPlatform::applyTimelineEvent(const InputTimeline::Event& e) {
    using Type = InputTimeline::Event::Type;
    switch (e.type) {
    case Type::KeyDown:
    case Type::KeyUp:
        setKey(e.scancode, e.type == Type::KeyDown);
        break;
    case Type::Move:
        // Timeline positions are already logical screen coordinates, so unlike desktop events they
        // skip windowToLogical.
        moveTo(e.x, e.y);
        break;
    case Type::ButtonDown:
    case Type::ButtonUp:
        if (e.hasPosition) {
            moveTo(e.x, e.y);
        }
        setButton(e.button, e.type == Type::ButtonDown);
        break;
    case Type::Wheel:
        // Timeline wheel steps use the same scale as desktop notches, 120 per step.
        wheel_ += e.wheel * 120;
        break;
    case Type::Close:
        pending_.push_back(PlatformEvent::CloseRequested);
        break;
    }
}

void SdlPlatform::setKey(int scancode, bool down) {
    // Keys without an engine code are dropped. A pressed key reads 0x80 and a released one reads 0
    // in the 256-entry state.
    uint8_t code = keyCodeOf(scancode);
    if (code != 0) {
        keys_[code] = down ? 0x80 : 0;
    }
}

void SdlPlatform::setButton(int button, bool down) {
    // Only buttons 0 to 3 exist; any other index is ignored.
    if (button >= 0 && button < 4) {
        buttons_[button] = down ? 0x80 : 0;
    }
}

void SdlPlatform::moveTo(int x, int y) {
    // Motion accumulates until readMouse takes it: from (10,10), moveTo(15,8) adds 5 and -2.
    motionX_ += x - cursorX_;
    motionY_ += y - cursorY_;
    cursorX_ = x;
    cursorY_ = y;
}

void SdlPlatform::handleEvent(const SDL_Event& event, std::vector<PlatformEvent>& events) {
    switch (event.type) {
    case SDL_QUIT:
        events.push_back(PlatformEvent::CloseRequested);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            focused_ = true;
            events.push_back(PlatformEvent::FocusGained);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            focused_ = false;
            events.push_back(PlatformEvent::FocusLost);
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            events.push_back(PlatformEvent::CloseRequested);
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
            // The window's contents are gone or scaled anew: draw and show it all again.
            renderer_.invalidate();
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeat events are skipped, so a held key stays at 0x80 without toggling.
        if (!event.key.repeat) {
            setKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
        }
        break;
    case SDL_MOUSEMOTION: {
        int lx = 0, ly = 0;
        // SDL reports window points; they are mapped to logical screen pixels before the cursor
        // and motion change.
        renderer_.windowToLogical(event.motion.x, event.motion.y, lx, ly);
        moveTo(lx, ly);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int lx = 0, ly = 0;
        renderer_.windowToLogical(event.button.x, event.button.y, lx, ly);
        moveTo(lx, ly);
        // Left, right and middle map to 0, 1 and 2; every other button, such as the side buttons,
        // shares 3.
        int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                     : event.button.button == SDL_BUTTON_RIGHT  ? 1
                     : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : 3;
        setButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL:
        // Each wheel notch adds 120, and the total stays until the next readMouse.
        wheel_ += event.wheel.y * 120;
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        controllers_.handleEvent(event);
        break;
    case SDL_RENDER_TARGETS_RESET:
        // The back buffer's contents are gone; the next frame draws it anew.
        renderer_.invalidate();
        break;
    case SDL_RENDER_DEVICE_RESET:
        // The loss and the recovery are both reported in the same pump, after restore has rebuilt
        // the target and the textures.
        events.push_back(PlatformEvent::DeviceLost);
        renderer_.restore();
        events.push_back(PlatformEvent::DeviceRestored);
        break;
    default:
        break;
    }
}

void SdlPlatform::pumpEvents(std::vector<PlatformEvent>& events) {
    // Queued events come first, in order: focus from showWindow and close requests from the
    // timeline.
    while (!pending_.empty()) {
        events.push_back(pending_.front());
        pending_.pop_front();
    }
    // Before init or after shutdown, only queued events come out.
    if (!sdlStarted_) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(event, events);
    }
}

bool SdlPlatform::present() {
    if (!renderer_.present()) {
        return false;
    }
    // Only a present that actually showed something counts, and the count gates the heap trim in
    // waitForEvents.
    ++presents_;
    return true;
}

void SdlPlatform::waitForEvents(uint32_t timeoutMs) {
    // Returns at once when SDL is not running, when a queued event is waiting, or for a zero
    // timeout.
    if (!sdlStarted_ || !pending_.empty() || timeoutMs == 0) {
        return;
    }
    // A long wait means the picture stands still: the heap pages freed since the last one (the
    // driver's shader compiles, decoded images) go back to the system instead of idling with us.
    constexpr uint32_t kIdleWaitMs = 100;
    // Trims at most once per new present. A 150 ms wait after present 42 trims; later waits still
    // at 42 do not trim again.
    if (timeoutMs >= kIdleWaitMs && presents_ != presentsAtTrim_) {
        presentsAtTrim_ = presents_;
        malloc_trim(0);
    }
    // A null event leaves the event that woke us in the queue for pumpEvents.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(timeoutMs, 1000)));
}

AudioDevice* SdlPlatform::openAudio(std::string& error) {
    // Opening is tried only once. After a failure every later call returns null, and error is
    // filled only on that first call.
    if (!audioTried_) {
        audioTried_ = true;
        auto device = std::make_unique<SdlAudioDevice>();
        if (device->open(error)) {
            audio_ = std::move(device);
        }
    }
    return audio_.get();
}

void SdlPlatform::shutdown() {
    // The audio thread stops before SDL goes; buffers still held by the game stay valid.
    audio_.reset();
    // The renderer goes before the window it draws into. The message box handler is removed before
    // SDL_Quit, so later messages no longer reach SDL. Every step is guarded, so the destructor's
    // second call does nothing.
    renderer_.destroy();
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    controllers_.close();
    if (sdlStarted_) {
        setMessageBoxHandler(nullptr);
        SDL_Quit();
        sdlStarted_ = false;
    }
}

bool SdlPlatform::readKeyboard(uint8_t state[256]) {
    // Without focus the game gets false and state is left untouched.
    if (!focused_) {
        return false;
    }
    std::copy(std::begin(keys_), std::end(keys_), state);
    // Controller input is merged into the copy only; keys_ itself keeps the keyboard alone.
    controllers_.mergeInto(state);
    return true;
}

bool SdlPlatform::readMouse(MouseState& state) {
    if (!focused_) {
        return false;
    }
    state.dx = motionX_;
    state.dy = motionY_;
    state.wheel = wheel_;
    std::copy(std::begin(buttons_), std::end(buttons_), state.buttons);
    // Deltas and wheel reset only on a read, so while unfocused they keep accumulating until focus
    // returns.
    motionX_ = motionY_ = wheel_ = 0;
    return true;
}

void SdlPlatform::cursorPosition(int& x, int& y) const {
    x = cursorX_;
    y = cursorY_;
}

void SdlPlatform::warpCursor(int x, int y) {
    // The warp counts as motion for the next readMouse like any other move. The real pointer then
    // moves to the matching window point.
    moveTo(x, y);
    if (window_ && !headless()) {
        int wx = 0, wy = 0;
        renderer_.logicalToWindow(x, y, wx, wy);
        SDL_WarpMouseInWindow(window_, wx, wy);
    }
}

std::unique_ptr<Platform> createPlatform(const PlatformOptions& options) {
    // The headless option selects HeadlessPlatform instead of SDL.
    if (options.headless) {
        return std::make_unique<HeadlessPlatform>(options);
    }
    return std::make_unique<SdlPlatform>(options);
}

} // namespace kagami
