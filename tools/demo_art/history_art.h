#pragma once

#include <filesystem>

namespace kagami {

// The message history's button sheet, "SYSTEM\history.png" (256 x 32, RGBA): the
// return-to-page button (128 x 16) at (0, 0) and highlighted at (0, 16), the close button
// (64 x 16) at (128, 0) and highlighted at (128, 16), the scroll arrow pointing up at (192, 0)
// and the scroll thumb at (208, 0), both white so the game can tint them. False when the file
// cannot be written.
bool writeHistoryButtons(const std::filesystem::path& path);

} // namespace kagami
