#pragma once

#include <filesystem>

namespace kagami {

// Draws the save/load screen's pictures into OUTDIR/system/CONFIG: "save.png" and "load.png"
// (800 x 600 backgrounds) and "saveload_parts.png" (the 256 x 256 sheet of page buttons, the
// back button, the overwrite switch and the yes/no buttons). False when a file cannot be
// written.
bool writeSaveLoadArt(const std::filesystem::path& outDir);

} // namespace kagami
