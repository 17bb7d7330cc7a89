#pragma once

#include "render/ctextbox.h"
#include "render/sprite_quad.h"
#include "resource/managed_texture.h"

#include <cstdint>

namespace kagami {

class InputDevices;
class PkdArchive;
class QuadBatch;
class Renderer;
class RollbackHistory;
class TextHistory;
struct FrameInput;

// The message history (game mode 5): earlier pages of the text history shown in the message
// window over the frozen scene, paged with Page Up / Page Down, keypad 9 / 3, the wheel, two
// arrows and a scroll bar, with a close button and a return-to-page button that slide in from
// the right. The screen draws and reads input only; what leaving and returning do to the game
// is up to its owner, told by the result of run(). Owned by the game object; open() once per
// visit, run() once per frame while the mode is 5, main thread only.
class HistoryScreen {
public:
    // Button images: the return-to-page button (128 x 16) and the close button (64 x 16), each
    // normal and highlighted, the arrow and the thumb (16 x 16), from "SYSTEM\history.png".
    static constexpr const char* kImageName = "SYSTEM\\history.png";
    // Geometry on screen.
    static constexpr float kButtonTop = 572;
    static constexpr float kReturnButtonLeft = 576;
    static constexpr float kReturnButtonWidth = 128;
    static constexpr float kCloseButtonLeft = 704;
    static constexpr float kCloseButtonWidth = 64;
    static constexpr float kButtonHeight = 16;
    static constexpr float kSlideStartReturn = 800;
    static constexpr float kSlideStartClose = 1056;
    static constexpr float kSlidePerMs = 0.896f;
    static constexpr int kArrowLeft = 760;
    static constexpr int kUpArrowTop = 446;
    static constexpr int kDownArrowTop = 533;
    static constexpr int kArrowSize = 16;
    static constexpr int kTrackTop = 464;
    static constexpr int kTrackHeight = 67;
    static constexpr int32_t kTrackAlpha = 64;
    static constexpr uint32_t kHighlight = 0xFFB060;

    // What is selected (0: nothing yet).
    static constexpr int32_t kReturnButton = 1;
    static constexpr int32_t kCloseButton = 2;
    static constexpr int32_t kUpArrow = 3;
    static constexpr int32_t kDownArrow = 4;
    static constexpr int32_t kScrollBar = 5;

    // What a frame of the screen asks of its owner.
    enum class Outcome {
        Stay,         // the screen goes on
        Leave,        // put the page back (leave()) and go back to returnMode()
        ReturnToPage, // return the game to the page of entry index(); the screen has ended
    };

    // What one frame works on.
    struct Frame {
        CTEXTBOX& box;
        const TextHistory& history;
        const RollbackHistory& rollback;
        InputDevices& input;
        const FrameInput& frame;
    };

    // Loads the button sheet from the system archive and builds the quads. A missing sheet is
    // logged; the screen then draws its buttons and arrows as plain shapes. Without a batch the
    // screen still runs its logic and draws nothing.
    void init(QuadBatch* batch, Renderer* renderer, const PkdArchive& system);
    void release();

    // Opens the screen over the game in mode currentMode: keeps the message window's page (and
    // opacity) to put back, shows the page before the one on screen and starts the buttons'
    // slide. False, with nothing changed, when the history holds fewer than two pages.
    bool open(CTEXTBOX& box, const TextHistory& history, int32_t currentMode);

    // One frame after the scene has been drawn: slides the buttons, reads the pointer and the
    // keys, pages, and draws the buttons, the message window with the entry, the arrows and the
    // scroll bar. On Leave and ReturnToPage the message window is not drawn.
    Outcome run(const Frame& f);

    // Puts back the page the message window showed when the screen opened and draws the window
    // once. The owner sets the mode to returnMode().
    void leave(CTEXTBOX& box, int32_t frameMs);

    // Shows history entry i in the message window, typed out whole: the name plate as it was
    // recorded, the name and the three lines. An index outside the history shows nothing.
    static void showEntry(CTEXTBOX& box, const TextHistory& history, int i);

    // The entry a drag on the scroll bar at cursor y shows in a history of count pages: the
    // track is cut into steps of 63 div (count - 1) pixels; the result lies in 0..count - 2.
    static int dragIndex(int cursorY, int count);
    // The thumb's top for entry index of count pages (count >= 3).
    static float thumbTop(int index, int count);

    bool sliding() const { return slideState_ == 1; }
    int32_t returnMode() const { return returnMode_; }
    int32_t index() const { return index_; }
    int32_t selected() const { return selected_; }
    float returnButtonX() const { return returnButtonX_; }
    float closeButtonX() const { return closeButtonX_; }
    // Whether the return-to-page button was shown in the last frame.
    bool returnShown() const { return returnShown_; }

private:
    void pageBack(const Frame& f);
    // False when paging forward from the last entry asks to leave.
    bool pageForward(const Frame& f, bool mayLeave);
    void drawButtons();
    void drawBar(int count, bool thumbLit);

    QuadBatch* batch_ = nullptr;
    ManagedTexture sheet_;
    bool sheetLoaded_ = false;
    SpriteQuad returnButton_[2];
    SpriteQuad closeButton_[2];
    SpriteQuad arrow_;
    SpriteQuad thumb_;
    SpriteQuad track_;

    CTEXTBOX::Snapshot saved_;
    int32_t savedAlpha_ = 255;
    int32_t returnMode_ = 2;
    int32_t index_ = 0;
    int32_t slideState_ = 0;
    float returnButtonX_ = kReturnButtonLeft;
    float closeButtonX_ = kCloseButtonLeft;
    int32_t selected_ = kCloseButton;
    int32_t lastDragIndex_ = -1;
    float thumbY_ = 0;
    bool returnShown_ = false;
};

} // namespace kagami
