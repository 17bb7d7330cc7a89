#pragma once

#include "core/frame_input.h"
#include "render/sprite_quad.h"
#include "render/tile_grid.h"
#include "resource/managed_texture.h"
#include "save/save_slots.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kagami {

class CDirectLine;
class InputDevices;
class PkdArchive;
class QuadBatch;
class Renderer;
class SystemData;
class SystemFonts;

// The save/load screen (game mode 3): one screen in two variants over the 20 save slots, five
// slots a page with thumbnail, date and comment, page buttons, the overwrite question, and the
// back button. The save itself is made in the drawing step (`SaveLoad_Flip`), so that the game
// picture can be drawn and captured first. Owned by the game object; logic then drawing once
// per frame while the mode is 3, on the main thread.
class SaveLoadScreen {
public:
    static constexpr int kCells = 5;
    static constexpr int kPages = SaveSlots::kCount / kCells; // 4 pages of slots
    static constexpr int kPageButtons = 5;
    // saveLoadCursor values besides the cells 0..4.
    static constexpr int32_t kBackButton = -1;
    static constexpr int32_t kPageButton = -2;
    static constexpr int32_t kConfirmSwitch = -3;

    // What the screen asks of the game.
    struct Actions {
        // Loads slot and, when that works, returns the game to the scenario at the saved text.
        std::function<bool(int slot)> load;
        // Draws the game picture when the screen was entered from the scenario, captures it and
        // writes slot; true when the slot was written.
        std::function<bool(int slot)> save;
        // Leaves for the mode given.
        std::function<void(int32_t mode)> leave;
        // The cancel sound (system sound 1).
        std::function<void()> cancelSound;
    };

    // The interface images ("CONFIG\save.png", "CONFIG\load.png" and the parts sheet
    // "CONFIG\saveload_parts.png") and the 20 thumbnail textures. Without a renderer the screen
    // still runs its logic. slots and settings must outlive the screen.
    void init(QuadBatch* batch, Renderer* renderer, const PkdArchive* system, SaveSlots* slots,
              SystemData* settings, SystemFonts* fonts, CDirectLine* line);
    void release();
    void setActions(Actions actions) { actions_ = std::move(actions); }

    // `enterSaveLoad`: the variant and the mode a cancel returns to; the summaries are read
    // again. The page is kept between visits.
    void enter(bool isSave, int32_t returnMode);
    // The input step of one frame.
    void logic(InputDevices& input, const FrameInput& frame);
    // `SaveLoad_Flip`: the requested save first, then the screen. True while something on it
    // still moves (the hint fades), so the next frame is wanted.
    bool draw(int32_t frameDelta);

    // The slot summaries were changed from outside: read them again.
    void refreshSlots();

    // The state, for the game and tests.
    bool isSave() const { return isSave_; }
    int32_t returnMode() const { return returnMode_; }
    int32_t page() const { return page_; }
    int32_t cursor() const { return cursor_; }
    bool overwriteDialogOpen() const { return overwriteDialogOpen_; }
    int32_t overwriteChoice() const { return overwriteChoice_; }
    bool saveRequested() const { return saveRequested_; }
    bool saveFailed() const { return saveFailed_; }
    float hintOpacity() const { return hintOpacity_; }

    // Cell k's frame: column k mod 2, row k div 2.
    static int cellLeft(int cell) { return 52 + 354 * (cell % 2); }
    static int cellTop(int cell) { return 144 + 135 * (cell / 2); }

private:
    struct Box {
        int left, top, right, bottom;
        bool contains(int x, int y) const {
            return left <= x && x < right && top <= y && y < bottom;
        }
    };
    static Box cellBox(int cell);
    static Box pageBox(int index);
    static constexpr Box kBackBox{728, 528, 792, 592};
    static constexpr Box kSwitchBox{53, 560, 85, 592};
    static constexpr Box kYesBox{256, 332, 384, 364};
    static constexpr Box kNoBox{416, 332, 544, 364};

    void dialogLogic(InputDevices& input, const FrameInput& frame);
    void decideSlot(int cell);
    void leave(int32_t mode);
    void uploadThumbnails();
    void drawPart(int u, int v, int w, int h, float x, float y, uint32_t rgb);
    void drawCell(int cell);
    void drawFrame(float left, float top, float right, float bottom, uint32_t argb);

    QuadBatch* batch_ = nullptr;
    SaveSlots* slots_ = nullptr;
    SystemData* settings_ = nullptr;
    SystemFonts* fonts_ = nullptr;
    CDirectLine* line_ = nullptr;
    bool canDraw_ = false;
    TileGrid backgrounds_[2]; // 0 load, 1 save
    ManagedTexture parts_;
    ManagedTexture thumbnails_[SaveSlots::kCount];
    SpriteQuad quad_;
    SpriteQuad fill_;
    Actions actions_;

    bool isSave_ = false;
    int32_t returnMode_ = 0;
    int32_t page_ = 0;
    int32_t cursor_ = 0;
    int32_t hoveredPage_ = -1;
    bool saveRequested_ = false;
    int32_t saveSlot_ = -1;
    bool overwriteDialogOpen_ = false;
    int32_t overwriteChoice_ = 0;
    bool hintHovered_ = false;
    float hintOpacity_ = 0;
    bool saveFailed_ = false;
};

} // namespace kagami
