#pragma once

#include "core/frame_input.h"
#include "render/sprite_quad.h"
#include "screens/extra_mode_frame.h"
#include "screens/image_sheet.h"

#include <array>
#include <string>

namespace kagami {

class ExtraModeHost;
class PkdArchive;
class QuadBatch;
class Renderer;
class SystemFonts;
class UnlockData;

// The movie room (game mode 11): the nine movies "f1add" to "f9add" as cards in three rows of
// three, each playable once its unlock flag is set. Clicking an unlocked card plays the movie
// full screen from the quality directory of the settings; its end, Esc or a right click comes
// back to the cards. The exit button or a cancel goes back to the title. Owned by the game
// object; main thread only.
class MovieRoomScreen {
public:
    static constexpr int kMovieCount = 9;
    static constexpr const char* kSheetName = "CONFIG\\MOVIEMODE.png";
    static constexpr int kSheetWidth = 512;
    static constexpr int kSheetHeight = 256;
    static constexpr int kColumns = 3;
    static constexpr int kCardWidth = 224;
    static constexpr int kCardHeight = 120;
    static constexpr int kCardLeft = 40;
    static constexpr int kCardTop = 112;
    static constexpr int kCardPitchX = 248;
    static constexpr int kCardPitchY = 132;
    static constexpr ScreenRect kExitRect = ExtraModeFrame::kExitRect;
    static constexpr int kOkSound = 0;
    static constexpr int kCancelSound = ExtraModeFrame::kCancelSound;
    // The log source of a movie file that is not there.
    static constexpr const char* kProcSource = "CADV::MOVIEMODE_Proc";

    enum class Card {
        kLocked,  // its flag is not set: it cannot be chosen
        kReady,   // unlocked; plays when chosen
        kMissing, // unlocked, but its file was not found when chosen
        kBroken,  // unlocked, but the player refused its file
    };

    static ScreenRect cardRect(int index);
    // "f1add" … "f9add".
    static std::string movieName(int index);
    // The display title of movie index (Shift-JIS).
    static const char* title(int index);

    // Keeps the drawing device and the fonts and loads the room's sheet; without a batch the
    // room runs its logic and draws nothing.
    void init(QuadBatch* batch, Renderer* renderer, const PkdArchive* systemArchive,
              SystemFonts* fonts);
    void release();

    // Entering the room: every card as unlocked now, nothing hovered.
    void MOVIEMODE_Init(const UnlockData& unlock);
    // While a movie plays the room takes no input (the movie takes its own skip keys).
    void MOVIEMODE_Proc(ExtraModeHost& host);
    // Plays the movie while there is one; otherwise (and in the frame it ends) the cards.
    void MOVIEMODE_Draw(ExtraModeHost& host);

    Card card(int index) const { return cards_[static_cast<size_t>(index)]; }
    int hovered() const { return hovered_; }

private:
    void choose(int index, ExtraModeHost& host);
    void drawCards();

    QuadBatch* batch_ = nullptr;
    SystemFonts* fonts_ = nullptr;
    ImageSheet sheet_;
    ExtraModeFrame frame_;
    SpriteQuad cardQuad_[2]; // unlocked, locked
    std::array<Card, kMovieCount> cards_{};
    int hovered_ = -1;
};

} // namespace kagami
