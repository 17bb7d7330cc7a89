#pragma once

#include "platform/game_controllers.h"
#include "platform/audio_device.h"
#include "platform/input_timeline.h"
#include "platform/platform.h"
#include "platform/sdl_renderer.h"

#include <cstdint>
#include <deque>
#include <memory>

struct SDL_Window;
union SDL_Event;

namespace kagami {

// The desktop backend: one SDL window, the GPU renderer, the real millisecond clock, and the
// keyboard and mouse state built from the window's events (and from an input timeline when
// one is given).
class SdlPlatform : public Platform, public InputSource {
public:
    explicit SdlPlatform(const PlatformOptions& options);
    ~SdlPlatform() override;

    bool init(std::string& error) override;
    bool createWindow(const std::string& caption) override;
    bool createRenderer(bool windowed) override;
    void showWindow() override;
    void raiseWindow() override;
    bool setWindowed(bool windowed) override;
    bool headless() const override { return false; }

    Clock& clock() override { return clock_; }
    Renderer& renderer() override { return renderer_; }
    InputSource& input() override { return *this; }
    AudioDevice* openAudio(std::string& error) override;

    void beginFrame(uint32_t frameNumber) override;
    void pumpEvents(std::vector<PlatformEvent>& events) override;
    bool present() override;
    uint64_t presentCount() const override { return presents_; }
    bool pacedByDisplay() const override { return renderer_.lastPresentWaited(); }
    void waitForEvents(uint32_t timeoutMs) override;
    void shutdown() override;

    bool readKeyboard(uint8_t state[256]) override;
    bool readMouse(MouseState& state) override;
    void cursorPosition(int& x, int& y) const override;
    void warpCursor(int x, int y) override;

    // The engine key code (key_codes.h) of a desktop scancode, 0 when it has none.
    static uint8_t keyCodeOf(int scancode);

protected:
    // The video driver to ask for (empty: the desktop's own).
    virtual const char* videoDriver() const { return nullptr; }
    virtual bool wantVsync() const { return true; }
    // Applies one timeline event through the same handlers as the desktop's events.
    void applyTimelineEvent(const InputTimeline::Event& event);

    PlatformOptions options_;
    SDL_Window* window_ = nullptr;
    SdlRenderer renderer_;
    InputTimeline timeline_;
    std::deque<PlatformEvent> pending_;
    bool focused_ = false;
    std::unique_ptr<AudioDevice> audio_;
    bool audioTried_ = false;
    uint64_t presents_ = 0;
    uint64_t presentsAtTrim_ = 0;

private:
    class RealClock : public Clock {
    public:
        uint32_t now() const override;
        void sleep(uint32_t ms) override;
    };

    void handleEvent(const SDL_Event& event, std::vector<PlatformEvent>& events);
    void setKey(int scancode, bool down);
    void setButton(int button, bool down);
    void moveTo(int x, int y);

    RealClock clock_;
    uint8_t keys_[256] = {};
    GameControllers controllers_;
    uint8_t buttons_[4] = {};
    int cursorX_ = 0;
    int cursorY_ = 0;
    int32_t motionX_ = 0;
    int32_t motionY_ = 0;
    int32_t wheel_ = 0;
    bool sdlStarted_ = false;
};

} // namespace kagami
