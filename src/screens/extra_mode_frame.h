#pragma once

#include "core/frame_input.h"
#include "render/sprite_quad.h"

#include <cstdint>

namespace kagami {

class ExtraModeHost;
class ImageSheet;
class QuadBatch;

// What the title's extra rooms (the thumbnail pages, the sound room, the movie room) share: a
// plain colour box for backdrops and for pictures a sheet lacks, and the exit button in the
// bottom right corner with its hover state. The button is cut from the top left of the room's
// sheet: its normal and its hovered look, 64 x 64 each, side by side. Owned by each room; main
// thread only.
class ExtraModeFrame {
public:
    static constexpr ScreenRect kExitRect{720, 520, 784, 584};
    static constexpr int kCancelSound = 1;

    // Sets up the box on the drawing device.
    void init(QuadBatch* batch);
    // Cuts the exit button from a loaded sheet.
    void cutExitButton(ImageSheet& sheet, QuadBatch* batch);

    // Hovers the exit button when the cursor lies strictly inside it; returns whether it does.
    bool hoverExit(int x, int y);
    void clearHover() { exitHovered_ = false; }
    bool exitHovered() const { return exitHovered_; }
    // Leaves the room for the title with the cancel sound.
    static void leave(ExtraModeHost& host);

    void drawBox(const ScreenRect& rect, uint32_t rgb, int32_t alpha = 255);
    // The exit button: the sheet's picture when the sheet is ready, else a box of fallbackRgb.
    void drawExitButton(bool sheetReady, uint32_t fallbackRgb);

private:
    SpriteQuad box_;
    SpriteQuad exitQuad_[2]; // normal, hovered
    bool exitHovered_ = false;
};

} // namespace kagami
