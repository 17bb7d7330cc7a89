#pragma once

#include <filesystem>

namespace kagami::demo_art {

// Draws the movie room's sheet "CONFIG\MOVIEMODE.png" (512 x 256) under outDir/system/CONFIG/:
// the exit button and its hovered look (64 x 64) at (0, 0) and (64, 0), the card of an unlocked
// movie, a strip of film with an empty frame for its title (224 x 120), at (0, 64), and the card
// of a locked one, greyed with a padlock, at (224, 64). False when the file cannot be written.
bool writeMovieRoomArt(const std::filesystem::path& outDir);

} // namespace kagami::demo_art
