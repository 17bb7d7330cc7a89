#pragma once

#include "script/variable_statements.h"

#include <string>

namespace kagami {

class CommandContext;

// The sprite animation commands of the script ("@anime_*"). None of them waits; "@anime_set"
// lets the script go on in the same frame, the others end the frame. A buffer number outside
// 0..3, an entry number outside 0..31 or a pattern above 3 logs the argument error and changes
// nothing.
ScriptFlow cmdAnimeInit(CommandContext& context, const std::string& token);
ScriptFlow cmdAnimeSet(CommandContext& context, const std::string& token);
ScriptFlow cmdAnimeStart(CommandContext& context, const std::string& token);
ScriptFlow cmdAnimePause(CommandContext& context, const std::string& token);
ScriptFlow cmdAnimePlay(CommandContext& context, const std::string& token);
ScriptFlow cmdAnimeStop(CommandContext& context, const std::string& token);
ScriptFlow cmdAnimeLoad(CommandContext& context, const std::string& token);

} // namespace kagami
