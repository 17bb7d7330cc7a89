#pragma once

#include "script/variable_statements.h"

#include <string>

namespace kagami {

class CommandContext;

// The character commands of the script ("@chr_*", "@shadow", and the character and whole-scene
// raster waves): each reads its one comma-separated argument token, checks it (a wrong slot
// word, direction or position, or a missing field, logs the argument error and the command does
// nothing more) and drives the character layer. The commands that wait for their animation
// set sceneBusy and wait state 4.
ScriptFlow cmdChrLoad(CommandContext& context, const std::string& token);
ScriptFlow cmdChrChange(CommandContext& context, const std::string& token);
ScriptFlow cmdChrSlideIn(CommandContext& context, const std::string& token);
ScriptFlow cmdChrSlideOut(CommandContext& context, const std::string& token);
ScriptFlow cmdChrTurn(CommandContext& context, const std::string& token);
ScriptFlow cmdChrMove(CommandContext& context, const std::string& token);
ScriptFlow cmdChrSetPos(CommandContext& context, const std::string& token);
ScriptFlow cmdChrShow(CommandContext& context, const std::string& token);
ScriptFlow cmdChrHide(CommandContext& context, const std::string& token);
ScriptFlow cmdChrFadeIn(CommandContext& context, const std::string& token);
ScriptFlow cmdChrFadeOut(CommandContext& context, const std::string& token);
ScriptFlow cmdChrSwapScreen(CommandContext& context, const std::string& token);
ScriptFlow cmdChrShadow(CommandContext& context, const std::string& token);
ScriptFlow cmdShadow(CommandContext& context, const std::string& token);
ScriptFlow cmdChrRaster(CommandContext& context, const std::string& token);
ScriptFlow cmdAllRaster(CommandContext& context, const std::string& token);

} // namespace kagami
