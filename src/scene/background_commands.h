#pragma once

#include "script/variable_statements.h"

#include <string>

namespace kagami {

class CommandContext;

// The background commands of the script ("@bg_load", "@bg_change", "@bg_scroll", "@bg_sync",
// "@bg_wipe3", "@bg_raster"): they read their one comma-separated argument token and drive the
// background layer. A command that waits for its transition sets the scene-busy
// flag and wait state 4.
ScriptFlow cmdBgLoad(CommandContext& context, const std::string& token);
ScriptFlow cmdBgChange(CommandContext& context, const std::string& token);
ScriptFlow cmdBgScroll(CommandContext& context, const std::string& token);
ScriptFlow cmdBgSync(CommandContext& context, const std::string& token);
ScriptFlow cmdBgWipe3(CommandContext& context, const std::string& token);
ScriptFlow cmdBgRaster(CommandContext& context, const std::string& token);

} // namespace kagami
