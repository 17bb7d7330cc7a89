#pragma once

#include "core/frame_input.h"
#include "scene/scene_timing.h"
#include "script/command_context.h"

namespace kagami {

class ChoiceScreen;
class InputDevices;

// What the scenario mode's per-frame procedures reach of the game: everything a command handler
// may touch, and the frame's input, the settings and the scene clocks. The game object
// implements it (app/).
class ScenarioContext : public CommandContext {
public:
    virtual InputDevices& input() = 0;
    virtual const FrameInput& frame() const = 0;
    // The clocks of the scene for this frame.
    virtual SceneTiming sceneTiming() const = 0;
    virtual ChoiceScreen& choiceScreen() = 0;
    // Whether the script's current line lies below the read mark of its file (the text has been
    // passed before).
    virtual bool currentLineRead() const = 0;
    // The decide/cancel test on this frame's input (TriggerKind); area may be null.
    virtual bool Triggered(int kind, const ScreenRect* area) = 0;

    // The system screens the scenario opens: the save or load screen (keys 1 and 2, the
    // window's buttons), the system menu (Backspace, the menu button) and the message history
    // (Page Up, the wheel). Each changes the game mode; the scenario frame returns after it.
    virtual void enterSaveLoad(bool isSave) = 0;
    virtual void openSystemMenu() = 0;
    virtual void enterHistory() = 0;
};

} // namespace kagami
