#pragma once

#include "script/variable_statements.h"

#include <string>

namespace kagami {

class CommandContext;

// The music and sound-effect commands of the script ("@se_load", "@se_play", "@se_loop",
// "@se_stop", "@se_volume", "@se_fade_out", "@bgm_play", "@bgm_stop"). Each reads its one
// comma-separated argument token and drives the sound channels of the context. An effect slot
// outside 0..7 logs the argument error and touches nothing. Main thread.
ScriptFlow cmdSeLoad(CommandContext& context, const std::string& token);
ScriptFlow cmdSePlay(CommandContext& context, const std::string& token);
ScriptFlow cmdSeLoop(CommandContext& context, const std::string& token);
ScriptFlow cmdSeStop(CommandContext& context, const std::string& token);
ScriptFlow cmdSeVolume(CommandContext& context, const std::string& token);
ScriptFlow cmdSeFadeOut(CommandContext& context, const std::string& token);
ScriptFlow cmdBgmPlay(CommandContext& context, const std::string& token);
ScriptFlow cmdBgmStop(CommandContext& context, const std::string& token);

} // namespace kagami
