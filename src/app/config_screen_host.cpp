/*
 * Adapts the configuration screen's Host interface to the game object. Each call reads or writes
 * one part of CADV directly, with no state of its own.
 */
#include "app/config_screen_host.h"

#include "app/cadv.h"

namespace kagami {

const FrameInput& ConfigScreenHost::frame() const {
    return game_.frame;
}

bool ConfigScreenHost::Triggered(int kind, const ScreenRect* area) {
    return game_.Triggered(kind, area);
}

SystemData& ConfigScreenHost::systemData() {
    return game_.systemData;
}

bool ConfigScreenHost::windowed() const {
    return game_.displayWindowed;
}

// Only raises the flag; nothing switches here.
void ConfigScreenHost::requestDisplaySwitch() {
    game_.displaySwitchRequested = true;
}

void ConfigScreenHost::applyTextStyle(int32_t style) {
    game_.textBox.setStyle(style);
}

void ConfigScreenHost::applyVolumes() {
    game_.sound.applySettings();
}

// The interface sound plays once, without looping.
void ConfigScreenHost::playSystemSound(int slot) {
    game_.sound.systemSound(slot).play(/*loop=*/false);
}

void ConfigScreenHost::drawBackground() {
    game_.background.draw(0, 0);
}

void ConfigScreenHost::setMode(int32_t mode) {
    game_.mode = mode;
}

void ConfigScreenHost::saveSystemData() {
    game_.SaveSystemData();
}

} // namespace kagami
