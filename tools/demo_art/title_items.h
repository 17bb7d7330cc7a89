#pragma once

#include <filesystem>

namespace kagami {

// Writes the title menu's item pictures, OUTDIR/system/SYSTEM/TITLE/0.png to 8.png: 256 x 48
// plates, white on transparent (the title tints them), each a diamond, the caption and a
// fading rule beneath it. The captions are drawn with an installed Japanese font; without one
// no plate is written and the engine shows the captions in its own font. False when a file
// cannot be written.
bool writeTitleItems(const std::filesystem::path& outDir);

} // namespace kagami
