#pragma once

#include "screens/button_bar.h"

#include <cstdint>
#include <span>

namespace kagami {

class ScenarioContext;

// The scenario mode (game mode 2): its per-frame logic procedure `ScenarioFrame`, which runs the
// interpreter when nothing is waited for and otherwise handles what the wait state is waiting
// for, and its drawing procedure, which draws the layers the wait state calls for, in order.
// Owned by the game object; both run once per frame on the main thread while the mode is 2.
class ScenarioMode {
public:
    // What the drawing procedure can draw, in the order a row lists them.
    enum class Layer : uint8_t {
        QuakeOffsets, // apply the quake's offsets to what follows (when a quake runs)
        Background,
        Movie, // the movie layer, while a movie plays in the scene
        Characters,
        Choice,      // the choice screen
        TimedChoice, // the timed choice screen
        Controls,    // the message window with its button bar
        Clickable,   // the clickable areas of a script
        QuakeBorder, // the black bands a quake uncovers
        BlackFade,   // the black overlay of a broken-off ending
    };

    // The layers one range of wait states draws, in order.
    struct DrawRow {
        int32_t firstWait;
        int32_t lastWait;
        std::span<const Layer> layers;
    };

    // The drawing table: wait state -> layers, in order. A wait state no row names draws the
    // first row's layers.
    static std::span<const DrawRow> drawTable();
    // The layers the drawing procedure draws for a wait state.
    static std::span<const Layer> layersFor(int32_t scriptWait);

    explicit ScenarioMode(ScenarioContext& context) : context_(context) {}

    // The logic procedure: once per frame before drawing.
    void ScenarioFrame();
    // The drawing procedure: advances the scene's animations by the frame time, draws the
    // layers of the current wait state and ends the waits that the animations end.
    void ScenarioDraw();

    // The save, load, skip, auto and menu buttons beside the message window.
    ButtonBar& buttonBar() { return buttonBar_; }

private:
    // The advance and cancel inputs of this frame, asked once (asking takes a key press).
    struct Inputs {
        bool advanceAsked = false;
        bool advance = false;
        bool cancelAsked = false;
        bool cancel = false;
    };

    void drawLayer(Layer layer);
    bool advanceInput();
    bool cancelInput();
    bool pointerOnMenuButton() const;
    // Whether the button bar beside the window is shown and takes clicks and Backspace.
    bool buttonBarUsable() const;
    // Backspace and clicks on the button bar; true when the frame's input ends here.
    bool handleButtonBar();
    // Keys 3 (skip mode) and 4 (auto mode) of the button bar.
    void handleModeKeys();
    // Page Up, keypad 9 or the wheel turned away, where the message history may open (asked
    // first by handleModeKeys, also at choices).
    bool historyAsked();
    void handOverVoices();
    // The message window: typing a page (wait state 1), waiting at a stop marker or the page
    // end (2, 3), the player hiding and showing it, and the window animations and fades.
    void typeText();
    void showPageAtOnce();
    void settleTyping();
    // Hide/show by the player; true when the frame's text handling ends here.
    bool handleHideShow(int32_t resumeState);
    void showWindowAgain(int32_t resumeState);
    void waitAtPageEnd();
    void advancePage(bool byAuto);
    void checkSkipAndAuto();
    void updateTextWindow();
    void updateWaitTimer();
    void updateEndingBreak();

    ScenarioContext& context_;
    ButtonBar buttonBar_;
    // The quake's offsets for this frame's background and characters.
    float quakeX_ = 0;
    float quakeY_ = 0;
    Inputs input_;
    bool skipKey_ = false;
    // Milliseconds waited at the end of a page in auto mode.
    int32_t autoTimer_ = 0;
    // Whether the name plate showed when the player hid the window.
    bool savedNameVisible_ = false;
    // The black over a broken-off ending.
    int32_t endingFade_ = 0;
};

} // namespace kagami
