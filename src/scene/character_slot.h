#pragma once

#include "render/tile_grid.h"

#include <cstdint>
#include <string>

namespace kagami {

// One of the three character slots "A", "B" and "C": two 512 x 600 image channels (one shown,
// one that the next image is loaded into) with their shadows, where the slot stands, and the
// clocks of the transitions that run on it. Plain state: CharacterLayers owns the three slots,
// runs their commands and advances and draws them once per frame.
struct CharacterSlot {
    static constexpr int kChannels = 2;

    // "@chr_change": the new picture fades in over the old one, then the old one fades out
    // beneath it. rate is 0 once the change of this slot has ended.
    struct Change {
        int32_t remaining = 0; // ms until the new picture is opaque
        float rate = 0;        // alpha per ms of the new picture
        float newAlpha = 0;
        float oldAlpha = 0;
        int32_t halfRemaining = 0; // ms until the old picture is gone
        float rate2 = 0;           // alpha per ms of the old picture
    };
    // "@chr_fade_in" / "@chr_fade_out": rate is positive while fading in, negative while fading
    // out. active marks the slots a fade command named, until their fade has ended.
    struct Fade {
        bool active = false;
        int32_t elapsed = 0;
        int32_t remaining = 0;
        float rate = 0;
        float alpha = 0;
    };
    // "@chr_slide_in", "@chr_slide_out", "@chr_move". duration is 0 once the slot stands at its
    // end; x, y is where it is drawn this frame.
    struct Slide {
        bool active = false;
        int32_t startX = 0;
        int32_t startY = 0;
        int32_t endX = 0;
        int32_t endY = 0;
        int32_t elapsed = 0; // ms since the start, on the scene clock
        int32_t duration = 0;
        bool slideOut = false;
        int32_t x = 0;
        int32_t y = 0;
    };
    // "@chr_turn": the slot turns about its vertical axis from the shown picture to the hidden
    // one.
    struct Turn {
        bool active = false;
        int32_t elapsed = 0;
        int32_t duration = 0;
    };

    TileGrid grids[kChannels];
    TileGrid shadows[kChannels];
    int32_t current = 0;
    bool visible = false;
    bool shadowFlag = true;
    int32_t position = 0;
    // The load cache key ("CHR\" + name) and the name for the save data, per channel.
    std::string fileName[kChannels];
    std::string savedName[kChannels];
    Change change;
    Fade fade;
    Slide slide;
    Turn turn;

    int32_t hidden() const { return 1 - current; }
    // The alpha of a channel as the save data records it: that of its first tile.
    int32_t channelAlpha(int channel) const {
        return grids[channel].tileCount() > 0 ? grids[channel].tile(0).alpha[0] : 255;
    }
};

} // namespace kagami
