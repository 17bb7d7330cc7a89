/*
 * Keeps damage as a boolean grid of cells plus a count of marked cells. The count rises only when
 * a cell turns from clear to marked, so empty, full and coverage are exact without scanning.
 * rectangles() rebuilds rectangles from the grid row by row.
 */
#include "platform/damage_region.h"

#include <algorithm>

namespace kagami {

void DamageRegion::add(const PixelRect& rect) {
    // Example: rect (-5, 10, 40, 20) clips to x 0..40, y 10..20. That marks columns 0 to 2 (39 /
    // 16) in rows 0 and 1 (19 / 16).
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.right, kWidth);
    const int y1 = std::min(rect.bottom, kHeight);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    // Because right and bottom are exclusive, the last pixel inside is one less. A rect ending at
    // y 32 stops at row 1, not row 2.
    for (int row = y0 / kCell; row <= (y1 - 1) / kCell; ++row) {
        for (int column = x0 / kCell; column <= (x1 - 1) / kCell; ++column) {
            if (!cells_[row][column]) {
                cells_[row][column] = true;
                ++marked_;
            }
        }
    }
}

void DamageRegion::addAll() {
    for (auto& row : cells_) {
        std::fill(std::begin(row), std::end(row), true);
    }
    marked_ = kColumns * kRows;
}

void DamageRegion::add(const DamageRegion& other) {
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (other.cells_[row][column] && !cells_[row][column]) {
                cells_[row][column] = true;
                ++marked_;
            }
        }
    }
}

void DamageRegion::clear() {
    for (auto& row : cells_) {
        std::fill(std::begin(row), std::end(row), false);
    }
    marked_ = 0;
}

void DamageRegion::rectangles(std::vector<PixelRect>& out) const {
    out.clear();
    if (marked_ == 0) {
        return;
    }
    // Rectangles still growing downwards: the ones that ended on the previous row.
    std::vector<size_t> open;
    std::vector<size_t> stillOpen;
    for (int row = 0; row < kRows; ++row) {
        const int top = row * kCell;
        // The last row of cells reaches past the screen (600 / 16 = 37.5), so its bottom is
        // clipped to kHeight.
        const int bottom = std::min(top + kCell, kHeight);
        stillOpen.clear();
        int column = 0;
        while (column < kColumns) {
            if (!cells_[row][column]) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < kColumns && cells_[row][column]) {
                ++column;
            }
            const int left = start * kCell;
            const int right = std::min(column * kCell, kWidth);
            auto same = std::find_if(open.begin(), open.end(), [&](size_t i) {
                return out[i].x == left && out[i].right == right && out[i].bottom == top;
            });
            if (same != open.end()) {
                out[*same].bottom = bottom;
                stillOpen.push_back(*same);
            } else {
                out.push_back({left, top, right, bottom});
                stillOpen.push_back(out.size() - 1);
            }
        }
        // A rectangle not continued on this row drops out of open and is never extended again.
        open.swap(stillOpen);
    }
}

} // namespace kagami
