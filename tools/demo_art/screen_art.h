#pragma once

#include <filesystem>

namespace kagami::demo_art {

// Draws the system screens' sheets of the demo game (the configuration screen's
// "CONFIG\OPTION.png", the extra modes' screens and the locked-thumbnail placeholder) under
// outDir/system/CONFIG/. False when a file cannot be written.
bool writeScreenArt(const std::filesystem::path& outDir);

} // namespace kagami::demo_art
