#pragma once

#include "screens/config_screen.h"

namespace kagami {

class CADV;

// What the configuration screen reaches of the game object: the frame's input, the settings,
// the display state and its switch request, the message window's style, the sound channels,
// the background layer and the mode. Owned by the game object; main thread only.
class ConfigScreenHost : public ConfigScreen::Host {
public:
    explicit ConfigScreenHost(CADV& game) : game_(game) {}

    const FrameInput& frame() const override;
    bool Triggered(int kind, const ScreenRect* area) override;
    SystemData& systemData() override;
    bool windowed() const override;
    void requestDisplaySwitch() override;
    void applyTextStyle(int32_t style) override;
    void applyVolumes() override;
    void playSystemSound(int slot) override;
    void drawBackground() override;
    void setMode(int32_t mode) override;
    void saveSystemData() override;

private:
    CADV& game_;
};

} // namespace kagami
