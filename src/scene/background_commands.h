#pragma once

#include "script/variable_statements.h"

#include <string>

namespace kagami {

class CADV;

// The background commands of the script ("@bg_load", "@bg_change", "@bg_scroll", "@bg_sync",
// "@bg_wipe3", "@bg_raster"): they read their one comma-separated argument token and drive the
// game object's background layer. A command that waits for its transition sets the scene-busy
// flag and wait state 4.
ScriptFlow cmdBgLoad(CADV& game, const std::string& token);
ScriptFlow cmdBgChange(CADV& game, const std::string& token);
ScriptFlow cmdBgScroll(CADV& game, const std::string& token);
ScriptFlow cmdBgSync(CADV& game, const std::string& token);
ScriptFlow cmdBgWipe3(CADV& game, const std::string& token);
ScriptFlow cmdBgRaster(CADV& game, const std::string& token);

} // namespace kagami
