#pragma once

#include "core/frame_input.h"
#include "render/rounded_panels.h"
#include "render/sprite_quad.h"
#include "render/tile_grid.h"
#include "resource/managed_texture.h"

#include <cstdint>

namespace kagami {

class InputDevices;
class PkdArchive;
class QuadBatch;
class Renderer;
class SoundChannels;
class SystemFont;

// The title screen (game mode 6): the title picture, the title music and a vertical menu of
// items that start a new game, open the load screen, the extra modes, the configuration or the
// quit question; a fade to black before a new game. Also the menu of special scripts, offered
// once one of them is unlocked. Run once per frame as the title's drawing procedure; it reports
// what the player chose and the game object carries it out. Owned by the game object.
class TitleScreen {
public:
    // The title states.
    static constexpr int32_t kStartMusic = 20;
    static constexpr int32_t kMenu = 21;
    static constexpr int32_t kFadeToNewGame = 22;
    static constexpr int32_t kFadeToSpecial = 23;
    static constexpr int32_t kEnterGallery = 30;
    static constexpr int32_t kEnterMemories = 40;
    static constexpr int32_t kEnterMovieRoom = 50;
    static constexpr int32_t kEnterSoundRoom = 60;

    // The menu: nine slots the pointer can hover, 256 x 32 from (32, 224), 36 apart; the first
    // seven are the standing items, 7 the special scripts and 8 the movie room.
    enum Item {
        kNewGame,
        kLoad,
        kGallery,
        kMemories,
        kSoundRoom,
        kConfig,
        kQuit,
        kSpecial,
        kMovieRoom,
        kSlotCount
    };
    static constexpr int kStandingItems = 7;
    static constexpr int kSlotLeft = 32;
    static constexpr int kSlotRight = 288;
    static constexpr int kSlotTop = 224;
    static constexpr int kSlotPitch = 36;
    static constexpr int kSlotHeight = 32;
    // An item picture: 16 x 3 tiles of 16 pixels.
    static constexpr int kItemWidth = 256;
    static constexpr int kItemHeight = 48;
    static constexpr uint32_t kItemColor = 0xCCCC55;
    static constexpr uint32_t kHoverColor = 0xFFFFFF;
    // The special scripts' menu: three slots 256 x 32 from (228, 272), 36 apart.
    static constexpr int kSpecialCount = 3;
    static constexpr int kSpecialLeft = 228;
    static constexpr int kSpecialRight = 484;
    static constexpr int kSpecialTop = 272;
    // The fade to a new game: the darkness grows by this much a millisecond up to 256.
    static constexpr float kFadePerMs = 0.512f;
    static constexpr float kFadeEnd = 256.0f;

    // What the game has to offer this frame. An item not offered is drawn dimmed (the standing
    // items) or not at all (the special scripts and the movie room) and does nothing.
    struct Offers {
        bool item[kSlotCount] = {true, true, true, true, true, true, true, false, false};
        // Each special script is usable once its unlock flag is set.
        bool special[kSpecialCount] = {};
    };

    enum class Action {
        None,
        StartNewGame, // the fade has ended: start "SCP\startup.scp"
        StartSpecial, // the fade has ended: start special script `value`
        Load,         // the load screen, returning to the title
        Config,       // the configuration, returning to the title
        Quit,         // the quit question
        EnterMode,    // the extra mode `value`
    };
    struct Outcome {
        Action action = Action::None;
        int32_t value = 0;
    };

    // Loads the title picture and the item pictures ("SYSTEM\TITLE\title.png",
    // "SYSTEM\TITLE\%d.png"); a missing one is logged and left out (an item without a picture
    // shows its caption in font). Without a batch the screen runs its logic only.
    void init(QuadBatch* batch, Renderer* renderer, const PkdArchive* system, SystemFont* font);
    void release();

    // (Re)entering the title: state 20, no fade, the special menu closed.
    void enter();

    // One frame: picture, music, menu, input and fade.
    Outcome run(InputDevices& input, const FrameInput& frame, const Offers& offers,
                SoundChannels& sound);

    int32_t state() const { return state_; }
    int hovered() const { return hovered_; }
    float fade() const { return fade_; }
    bool specialMenuOpen() const { return specialOpen_; }
    // True while the picture changes by itself (the fades, the state steps).
    bool animating() const { return state_ != kMenu; }

    static ScreenRect slotRect(int slot);
    static ScreenRect specialRect(int slot);

private:
    void playTitleMusic(SoundChannels& sound);
    Outcome runMenu(InputDevices& input, const FrameInput& frame, const Offers& offers,
                    SoundChannels& sound);
    Outcome runSpecialMenu(InputDevices& input, const FrameInput& frame, const Offers& offers,
                           SoundChannels& sound);
    Outcome decide(int item, SoundChannels& sound);
    void drawMenu(const Offers& offers);
    void drawSpecialMenu(const Offers& offers);
    void drawFade();
    bool drawn(int item, const Offers& offers) const;

    QuadBatch* batch_ = nullptr;
    SystemFont* font_ = nullptr;
    TileGrid picture_;
    bool pictureLoaded_ = false;
    ManagedTexture itemTextures_[kSlotCount];
    SpriteQuad itemQuads_[kSlotCount];
    bool itemLoaded_[kSlotCount] = {};
    SpriteQuad black_;
    RoundedPanels panels_;

    int32_t state_ = kStartMusic;
    int hovered_ = 0;
    float fade_ = 0;
    bool specialOpen_ = false;
    int specialHovered_ = 0;
    int32_t specialNumber_ = 1;
};

} // namespace kagami
