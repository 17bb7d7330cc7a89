#pragma once

#include <cstdint>
#include <vector>

namespace kagami {

// A rectangle of whole pixels on the 800 x 600 screen: x, y inclusive, right, bottom exclusive.
struct PixelRect {
    int x = 0;
    int y = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= x || bottom <= y; }
    int width() const { return right - x; }
    int height() const { return bottom - y; }
    bool intersects(const PixelRect& other) const {
        return x < other.right && other.x < right && y < other.bottom && other.y < bottom;
    }
    bool operator==(const PixelRect&) const = default;
};

// The part of the screen that has to be drawn again, kept as a grid of 16 x 16 cells (the tile
// size, so a changed tile marks exactly its cell). Owned by the renderer, refilled every frame
// from the difference between the picture shown and the one asked for.
class DamageRegion {
public:
    static constexpr int kCell = 16;
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    static constexpr int kColumns = (kWidth + kCell - 1) / kCell;
    static constexpr int kRows = (kHeight + kCell - 1) / kCell;

    // Marks every cell the rectangle touches; the part outside the screen is dropped.
    void add(const PixelRect& rect);
    // Marks the whole screen.
    void addAll();
    // Marks every cell the other region marks.
    void add(const DamageRegion& other);
    void clear();

    bool empty() const { return marked_ == 0; }
    // The share of the screen marked, 0 to 1.
    double coverage() const { return static_cast<double>(marked_) / (kColumns * kRows); }
    bool full() const { return marked_ == kColumns * kRows; }

    // The marked cells as few rectangles (runs of cells in a row, joined with the rows below
    // that have the same run), clipped to the screen, top to bottom.
    void rectangles(std::vector<PixelRect>& out) const;

private:
    bool cells_[kRows][kColumns] = {};
    int marked_ = 0;
};

} // namespace kagami
